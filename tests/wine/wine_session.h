// One Windows desktop for a test: its own Xvfb, its own copy of the Wine prefix, and the
// programs under test in a folder of their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/surface.h"

namespace nagiroo::wine_test {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// A Unix process started by the session; killed when it goes out of scope.
class Process {
 public:
  Process() = default;
  Process(int pid, std::filesystem::path output) : pid_(pid), output_(std::move(output)) {}
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  // The exit code, or nothing if it still runs after `timeout`.
  std::optional<int> wait_for_exit(Milliseconds timeout);
  bool running();
  std::string output() const;  // stdout and stderr so far

 private:
  int pid_ = -1;
  std::optional<int> exit_code_;
  std::filesystem::path output_;
};

struct XWindow {
  unsigned long id = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The monitors of a two-monitor session: side by side, the primary first.
inline constexpr Rect kTwoMonitors[] = {{0, 0, 1920, 1080}, {1920, 0, 800, 600}};

class WineSession {
 public:
  // One Xvfb of width x height, or the two monitors of kTwoMonitors (the Xinerama heads of a
  // Xephyr nested in an Xvfb of 3000 x 1300), which Wine lists as two monitors, or one screen
  // of width x height that can change its size (a resizable Xephyr with RandR, nested in an
  // Xvfb of 1600 x 1200).
  enum class Layout { one_screen, two_monitors, resizable_screen };
  explicit WineSession(const std::string& name, int width = 800, int height = 600,
                       Layout layout = Layout::one_screen);
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;
  ~WineSession();

  int width() const { return width_; }
  int height() const { return height_; }
  // The session's own folder: logs, screenshots, and the test password.cpl.
  const std::filesystem::path& dir() const { return dir_; }
  // The folder with nagiroo.scr and the helper programs.
  const std::filesystem::path& run_dir() const { return run_dir_; }
  // C:\windows of the session's prefix.
  std::filesystem::path windows_folder() const { return prefix_ / "drive_c" / "windows"; }
  // Drive Z: of Wine is the Unix root.
  static std::string windows_path(const std::filesystem::path& path);

  // What `wine --version` says, e.g. "wine-10.0 (Debian 10.0~repack-6)".
  std::string wine_version();

  // The locale (e.g. "de_DE.UTF-8") every program started from now on runs in, and so the
  // language Wine gives as the user's interface language; empty: the test's own.
  void set_language(const std::string& locale) { language_ = locale; }

  // Starts `<Wine's loader of the build's kind> <program in run_dir> args...`.
  Process start(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& extra_env = {});
  // Runs it to its end; the exit code, or -1 after the timeout.
  int run(const std::string& program, const std::vector<std::string>& args,
          std::string* output = nullptr, Milliseconds timeout = 30s);

  // A mapped top-level X window whose name is `title`.
  std::optional<XWindow> find_window(const std::string& title);
  std::optional<XWindow> wait_for_window(const std::string& title, Milliseconds timeout = 20s);
  bool wait_for_no_window(const std::string& title, Milliseconds timeout);
  // A mapped top-level X window of exactly this place and size, whatever its title.
  std::optional<XWindow> window_at(int x, int y, int width, int height);

  Surface screenshot();
  Surface screenshot(int x, int y, int width, int height);
  // Paints `picture` as the background of the root window: the desktop Wine shows.
  void set_desktop_picture(const Surface& picture);
  // True when the pointer the X server shows has no visible pixel.
  bool pointer_hidden();

  // xdotool with these arguments (e.g. {"mousemove", "10", "20"}).
  void input(const std::vector<std::string>& args);

  // Copies a file into C:\windows\system32 of the session's prefix.
  void install_system_file(const std::filesystem::path& file);

  // The screen's DPI as the user sets it (HKCU\Control Panel\Desktop\LogPixels). Windows
  // takes a new value at the next sign-in, and so does Wine from version 10 on (its monitors
  // keep the DPI of the session's start), so the Wine session ends here and the next program
  // starts a new one. False when the value could not be written.
  bool set_log_pixels(int dpi);

  // HKCU\Software\Mopeton\Option.
  void store_setting(const std::string& key, const std::string& text);
  // The REG_SZ values under HKCU\Software\Mopeton\Option; empty when the key is absent.
  std::map<std::string, std::string> stored_settings();

  // "clip L T R B" as the helper reads GetClipCursor.
  std::string cursor_clip();

  // Resizes the screen of a resizable_screen session, as a monitor changing its mode would:
  // the X server tells its clients through RandR. Returns once the screen has the new size.
  bool resize_screen(int width, int height);

 private:
  std::map<std::string, std::string> environment(
      const std::map<std::string, std::string>& extra) const;
  Process spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                const std::filesystem::path& output);
  // The first mapped top-level X window `wanted` takes (given also its X id).
  std::optional<XWindow> first_window(
      const std::function<bool(const XWindow&, unsigned long)>& wanted);
  // Ends every Wine program of the session and the Wine server.
  void end_wine();
  // Starts an X server (on `on_display` when it is nested) and returns its display name.
  std::string start_server(const std::vector<std::string>& command, const std::string& on_display);

  std::string name_;
  std::string language_;
  int width_;
  int height_;
  std::filesystem::path dir_;
  std::filesystem::path prefix_;
  std::filesystem::path run_dir_;
  std::vector<int> server_pids_;
  std::string display_;
  std::string outer_display_;  // the Xvfb a nested Xephyr runs in
  void* x_ = nullptr;          // Display*
  unsigned long desktop_pixmap_ = 0;
  int spawned_ = 0;
};

// A picture that shows through anywhere it is used: bands of colour with a fine grid.
Surface test_desktop_picture(int width, int height);

// Writes a surface as PNG (through ImageMagick's convert).
void save_png(const Surface& picture, const std::filesystem::path& path);

// Where the Windows build put nagiroo.scr and the helpers.
std::filesystem::path windows_build_dir();

}  // namespace nagiroo::wine_test
