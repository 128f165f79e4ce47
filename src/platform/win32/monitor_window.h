// The window the saver shows on each monitor but the primary.
#pragma once

#include "platform/win32/windows_api.h"

#include <memory>
#include <vector>

#include "platform/win32/dib_image.h"
#include "platform/win32/saver_input.h"
#include "program/monitors.h"

namespace nagiroo::win32 {

class Win32Session;
class Win32MonitorWindows;

// A borderless, always-on-top tool window over one monitor that never takes the activation;
// its keys and clicks reach the saver's handlers through the session.
class Win32MonitorWindow final : public MonitorWindow, private ScreenCapture, private FrameSink {
 public:
  Win32MonitorWindow(Win32MonitorWindows& windows, const Monitor& monitor);
  ~Win32MonitorWindow() override;
  Win32MonitorWindow(const Win32MonitorWindow&) = delete;
  Win32MonitorWindow& operator=(const Win32MonitorWindow&) = delete;

  void show_on_top() override;
  ScreenCapture& screen() override { return *this; }
  FrameSink& image() override { return *this; }
  void hide();

 private:
  friend class Win32MonitorWindows;  // registers the class with window_proc
  Surface capture_surface(int width, int height) override;
  void capture_screen(Surface& into) override;
  Surface frame_surface(int width, int height) override;
  void present(const Surface& frame, const Rect& changed) override;
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  Win32MonitorWindows& windows_;
  Rect area_;
  HWND window_ = nullptr;
  HDC own_dc_ = nullptr;
  WindowImage image_;  // made again when the size changes
  SaverInput input_;
};

// Opens the monitor windows, and keeps the list of those open, so that the end hides them too.
class Win32MonitorWindows final : public MonitorWindows {
 public:
  // Their pointer is `cursor`, the saver window's invisible one.
  Win32MonitorWindows(HINSTANCE instance, Win32Session& session, HCURSOR cursor);
  std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) override;
  void hide_all();

 private:
  friend class Win32MonitorWindow;
  HINSTANCE instance_;
  Win32Session& session_;
  HCURSOR cursor_;
  std::vector<Win32MonitorWindow*> open_;
};

}  // namespace nagiroo::win32
