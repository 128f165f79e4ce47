// Takes the picture of the page that the README shows: the settings form over the saver's
// canvas, its preview with the bear in sight, then a run's frame in the window; in the browser's
// languages LANGUAGES (such as "de-DE,de"), by default Chromium's own.
//   nagiroo_web_screenshot FORM.png RUN.png [LANGUAGES]
#include <cstdio>
#include <exception>
#include <fstream>

#include "web/chromium_session.h"

int main(int argc, char** argv) {
  using namespace nagiroo::webtest;
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: nagiroo_web_screenshot FORM.png RUN.png [LANGUAGES]\n");
    return 2;
  }
  try {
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
