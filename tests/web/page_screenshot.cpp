// Takes the picture of the page that the README shows: the settings form over the saver's
// canvas, its preview with the bear in sight, then a run's frame in the window; in the browser's
// languages LANGUAGES (such as "de-DE,de"), by default Chromium's own; or the page as someone who
// unpacked the zip and opened index.html sees it, with its words on installing it.
//   nagiroo_web_screenshot FORM.png RUN.png [LANGUAGES]
//   nagiroo_web_screenshot --from-file PAGE.png
#include <cstdio>
#include <exception>
#include <fstream>
#include <string_view>

#include "web/chromium_session.h"

int main(int argc, char** argv) {
  using namespace nagiroo::webtest;
  const bool from_file = argc == 3 && std::string_view(argv[1]) == "--from-file";
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr,
                 "usage: nagiroo_web_screenshot FORM.png RUN.png [LANGUAGES]\n"
                 "       nagiroo_web_screenshot --from-file PAGE.png\n");
    return 2;
  }
  try {
    if (from_file) {
      Chromium browser(960, 743);
      browser.open_page("file://" + (web_site_folder() / "index.html").string() + "?seed=1");
      browser.evaluate("nagiroo.stepPreview(530)");
      std::ofstream(argv[2], std::ios::binary) << browser.screenshot_png();
      return 0;
    }
    StaticServer server(web_site_folder());
    Chromium browser = argc == 4 ? Chromium(960, 743, argv[3]) : Chromium(960, 743);
    browser.open_page(server.origin() + "/index.html?seed=1&ticks=manual");
    browser.evaluate("nagiroo.stepPreview(530)");
    std::ofstream(argv[1], std::ios::binary) << browser.screenshot_png();
    browser.evaluate("localStorage.setItem('kage mode', '0'), nagiroo.start()");
    browser.evaluate("nagiroo.step(462)");
    std::ofstream(argv[2], std::ios::binary) << browser.screenshot_png();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nagiroo_web_screenshot: %s\n", error.what());
    return 1;
  }
}
