// Debian's Chromium, headless, driven over its DevTools protocol (--remote-debugging-pipe: JSON
// messages ended by a NUL byte on file descriptors 3 and 4), and a static server for the page.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/surface.h"

namespace nagiroo::webtest {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// A folder of its own under the system's temporary folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// `python3 -m http.server` over `folder` on a free loopback port, as a user serves the page.
class StaticServer {
 public:
  // On `port`, or on a free one when it is 0.
  explicit StaticServer(const std::filesystem::path& folder, int port = 0);
  ~StaticServer();
  StaticServer(const StaticServer&) = delete;
  StaticServer& operator=(const StaticServer&) = delete;
  // http://127.0.0.1:PORT
  const std::string& origin() const { return origin_; }
  // One line per request: "127.0.0.1 - - [date] "GET /path HTTP/1.1" 200 -".
  std::string request_log() const;

 private:
  ScratchFolder log_folder_;
  std::filesystem::path log_;
  int said_ = -1;
  pid_t pid_ = -1;
  std::string origin_;
};

// One Chromium with one page open in a window of width x height CSS pixels at density 1, whose
// user's languages (navigator.languages, and the requests' Accept-Language) are `languages`,
// most wanted first; by default Chromium's own.
class Chromium {
 public:
  Chromium(int width, int height, const std::string& languages = "en-US,en");
  ~Chromium();
  Chromium(const Chromium&) = delete;
  Chromium& operator=(const Chromium&) = delete;

  // A command to the page; throws std::runtime_error with the protocol's message when it fails.
  Json call(const std::string& method, const Json& params = Json::object());
  // Every event of the page so far, oldest first.
  const std::vector<Json>& events() const { return events_; }
  void clear_events() { events_.clear(); }
  // Waits until an event named `method` comes (or has come since the last clear_events).
  Json wait_for_event(const std::string& method, std::chrono::milliseconds timeout = 20s);

  // Loads `url` and waits until window.nagiroo is ready.
  void open_page(const std::string& url);
  // Loads `url` and waits only for its load event (a page that may never become ready).
  void load(const std::string& url);
  // The value of a JavaScript expression, promises awaited; throws when it throws.
  Json evaluate(const std::string& expression);
  // Polls `expression` every 20 ms until it is true (a promise: until it resolves to true).
  bool wait_until(const std::string& expression, std::chrono::milliseconds timeout = 10s);

  // Input as the user gives it, at CSS pixel (x, y) of the window.
  // `text` is what the key types ("\r" for Enter), which activates a button the key is on.
  void press_key(const std::string& key, const std::string& code, int key_code,
                 const std::string& text = "");
  void click(double x, double y);
  void move_pointer(double x, double y);
  // One notch of the mouse wheel, down.
  void turn_wheel(double x, double y);
  // Puts `file` into the file input `selector`, as choosing it in the file dialog does.
  void choose_file(const std::string& selector, const std::filesystem::path& file);
  // The page as it looks, PNG.
  std::string screenshot_png();
  // The CPU time Chromium's processes have used so far, in seconds.
  double cpu_seconds() const;
  // The canvas's pixels, read through getImageData (alpha dropped; an alpha other than 255
  // reads as a pixel of 0xFF000000 so it differs from every pixel of a frame).
  Surface canvas_pixels();
  // The canvas's size and the hash of its getImageData, computed in the page as
  // wine_test::pixel_hash (wine/expected_frames.h) computes it.
  struct CanvasHash {
    int width = 0;
    int height = 0;
    std::uint64_t hash = 0;
  };
  // `canvas` names the canvas: the run's by default.
  CanvasHash canvas_hash(const std::string& canvas = "nagiroo.canvas");

 private:
  Json receive(int id, std::chrono::milliseconds timeout);
  void send(const Json& message);
  // Reads one message; false when `timeout` passed first.
  bool read_message(Json& message, std::chrono::milliseconds timeout);

  ScratchFolder profile_;
  pid_t pid_ = -1;
  int to_browser_ = -1;
  int from_browser_ = -1;
  std::string pending_;
  int next_id_ = 1;
  std::string session_;
  std::vector<Json> events_;
};

// The page's folder: index.html, texts.js, nagiroo.js and the icon.
std::filesystem::path web_site_folder();

}  // namespace nagiroo::webtest
