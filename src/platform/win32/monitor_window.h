// The monitors as Windows lists them, and the window the saver shows on each but the primary.
#pragma once

#include "platform/win32/windows_api.h"

#include <memory>
#include <vector>

#include "platform/win32/dib_image.h"
#include "platform/win32/saver_input.h"
#include "program/host.h"

namespace nagiroo::win32 {

class Win32Host;

// The monitors of EnumDisplayMonitors, the primary first, each with the scale of its
// effective DPI (the system's DPI where Windows cannot tell a monitor's own).
std::vector<Monitor> display_monitors();

// A borderless, always-on-top tool window over one monitor that never takes the activation;
// its keys and clicks reach the saver's handlers through the host.
class Win32MonitorWindow final : public MonitorWindow, private ScreenCapture, private FrameSink {
 public:
  Win32MonitorWindow(Win32Host& host, const Monitor& monitor, HCURSOR cursor);
  ~Win32MonitorWindow() override;
  Win32MonitorWindow(const Win32MonitorWindow&) = delete;
  Win32MonitorWindow& operator=(const Win32MonitorWindow&) = delete;

  void show_on_top() override;
  ScreenCapture& screen() override { return *this; }
  FrameSink& image() override { return *this; }
  void hide();

  static void register_class(HINSTANCE instance);

 private:
  Surface capture_surface(int width, int height) override;
  void capture_screen(Surface& into) override;
  Surface frame_surface(int width, int height) override;
  void present(const Surface& frame, const Rect& changed) override;
  // The window's image, made again when the size changes.
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  Win32Host& host_;
  Rect area_;
  HCURSOR cursor_;
  HWND window_ = nullptr;
  WindowImage image_;
  SaverInput input_;
};

}  // namespace nagiroo::win32
