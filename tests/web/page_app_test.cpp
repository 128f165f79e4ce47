// The page as an app, served as a user serves it: its manifest and icons make it installable,
// and its service worker keeps its files, so that it shows and runs with the server stopped and
// takes the files of an update. Each test has a browser, a server and a copy of the page of its
// own: the worker stays with its origin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "web/chromium_session.h"
#include "web/rendered_frames.h"
#include "wine/expected_frames.h"

namespace nagiroo::webtest {
namespace {

using wine_test::pixel_hash;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class PageApp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(web_site_folder() / "service-worker.js"))
        << "the page is not built: run `make web` first";
    std::filesystem::copy(web_site_folder(), site_.path(),
                          std::filesystem::copy_options::recursive);
    browser_ = std::make_unique<Chromium>(800, 600);
  }

  // Opens the page and waits until its service worker has kept its files and serves it.
  void open_and_keep(const std::string& url) {
    browser_->open_page(url);
    ASSERT_TRUE(browser_->wait_until(
        "navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller !== null)"))
        << "no service worker serves the page";
  }

  ScratchFolder site_;
  std::unique_ptr<Chromium> browser_;
};

// The manifest names the app, its icons at 192 and 512 pixels, full screen and the start
// address, and Chromium finds nothing that keeps it from being installed.
TEST_F(PageApp, IsInstallable) {
  StaticServer server(site_.path());
  open_and_keep(server.origin() + "/index.html");
  const Json manifest = browser_->call("Page.getAppManifest");
  EXPECT_EQ(manifest["errors"], Json::array()) << manifest.dump();
  const Json data = Json::parse(manifest["data"].get<std::string>());
  EXPECT_EQ(data["name"], "Nagiroo");
  EXPECT_EQ(data["display"], "fullscreen");
  EXPECT_EQ(data["start_url"], "./index.html");
  const Json icons = browser_->evaluate(R"JS(Promise.all(
      ["nagiroo-192.png", "nagiroo-512.png"].map((name) =>
        fetch(name).then((answer) => answer.blob()).then((blob) => createImageBitmap(blob))
          .then((picture) => [picture.width, picture.height]))))JS");
  EXPECT_EQ(icons, Json::parse("[[192, 192], [512, 512]]"));
  EXPECT_EQ(data["icons"][0]["sizes"], "192x192");
  EXPECT_EQ(data["icons"][1]["sizes"], "512x512");
  const Json installable = browser_->call("Page.getInstallabilityErrors");
  EXPECT_EQ(installable["installabilityErrors"], Json::array()) << installable.dump();
}

// With the server stopped (not the browser's network emulation, which a worker's own fetches do
// not see) a reload shows the page and runs the saver; started again with changed files, the
// next visits get them, and the copy kept before is gone.
TEST_F(PageApp, RunsOfflineAndTakesAnUpdate) {
  int port = 0;
  std::string page;
  {
    StaticServer server(site_.path());
    port = std::stoi(server.origin().substr(server.origin().rfind(':') + 1));
    page = server.origin() + "/index.html?seed=1&size=640x480&ticks=manual";
    open_and_keep(page);
  }

  browser_->open_page(page);
  ASSERT_EQ(browser_->evaluate("nagiroo.start()"), true);
  ASSERT_EQ(browser_->evaluate("nagiroo.step(340)"), true);
  const auto expected = rendered_frames(640, 480, 0, 1, Surface(), {340});
  EXPECT_EQ(browser_->canvas_hash().hash, pixel_hash(expected.at(340).frame));
  browser_->evaluate("nagiroo.stop(), true");
  const std::string kept_before = browser_->evaluate("caches.keys().then((names) => names.join())");
  EXPECT_TRUE(kept_before.starts_with("nagiroo-")) << kept_before;

  // An update: a changed page, and so a changed worker.
  const std::filesystem::path index = site_.path() / "index.html";
  std::string html = read_text(index);
  html.replace(html.find("</body>"), 7, "<p id=\"updated\"></p>\n</body>");
  write_text(index, html);
  const std::filesystem::path worker = site_.path() / "service-worker.js";
  std::string script = read_text(worker);
  script.replace(script.find(kept_before), kept_before.size(), "nagiroo-updated");
  write_text(worker, script);
  // Changed later than the copy kept (the server's Last-Modified counts whole seconds).
  for (const auto& changed : {index, worker}) {
    std::filesystem::last_write_time(changed, std::filesystem::last_write_time(changed) + 1h);
  }
  StaticServer again(site_.path(), port);
  browser_->open_page(page);
  EXPECT_TRUE(
      browser_->wait_until("caches.keys().then((names) => names.join() === 'nagiroo-updated')"))
      << browser_->evaluate("caches.keys().then((names) => names.join())");
  browser_->open_page(page);
  EXPECT_EQ(browser_->evaluate("document.getElementById('updated') !== null"), true);
}

// Opened as a file the page cannot be installed (browsers allow it only from a server): it says
// how to.
TEST_F(PageApp, OpenedAsAFileSaysHowToInstall) {
  browser_->open_page("file://" + (site_.path() / "index.html").string());
  EXPECT_EQ(browser_->evaluate("document.getElementById('install-hint').hidden"), false);
  const std::string hint =
      browser_->evaluate("document.getElementById('install-hint').textContent");
  EXPECT_NE(hint.find("python3 -m http.server"), std::string::npos) << hint;
}

}  // namespace
}  // namespace nagiroo::webtest
