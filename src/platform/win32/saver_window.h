// The saver window on Windows: its class and procedure, its timers, its image, its pointer,
// and the focus holder inside it that takes the keys.
#pragma once

#include "platform/win32/windows_api.h"

#include "platform/win32/dib_image.h"
#include "platform/win32/saver_input.h"
#include "program/saver_window.h"

namespace nagiroo::win32 {

class Win32Session;
class Win32Pointer;

class Win32SaverWindow final : public SaverWindow,
                               public WindowVisibility,
                               public WindowPlacement,
                               public KeyboardFocus,
                               public FocusHolder,
                               public PointerShape,
                               public WindowEmbedding,
                               public PreviewHosting,
                               private ScreenCapture,
                               private FrameSink {
 public:
  // Registers the window classes; the window itself is made by create().
  Win32SaverWindow(HINSTANCE instance, Win32Session& session, Win32Pointer& pointer);
  Win32SaverWindow(const Win32SaverWindow&) = delete;
  Win32SaverWindow& operator=(const Win32SaverWindow&) = delete;
  ~Win32SaverWindow() override;

  HWND handle() const { return window_; }
  bool is_open() const { return window_ != nullptr && IsWindow(window_); }
  // The pointer the saver shows where the setting hides it.
  HCURSOR invisible_cursor() const { return invisible_cursor_; }
  // Destroys the window, as the program does at its end: that is no window going away.
  void destroy();

  // SaverWindow
  void create() override;
  void set_tick_interval(std::int16_t milliseconds) override;
  ScreenCapture& screen() override { return *this; }
  FrameSink& image() override { return *this; }
  // WindowVisibility
  void show() override;
  void hide() override;
  void show_on_top() override;
  // WindowPlacement
  void resize(Size size) override;
  void move(Point top_left) override;
  // KeyboardFocus, FocusHolder
  void focus() override;
  void place_focus_holder(const Rect& area) override;
  // PointerShape
  void set_pointer(MousePointer pointer) override;
  // WindowEmbedding, PreviewHosting
  void embed(std::int32_t parent) override;
  bool window_bounds(std::int32_t window, Rect& rect) override;
  void present_still_picture(const Surface& picture) override;

 private:
  // ScreenCapture
  Surface capture_surface(int width, int height) override;
  void capture_screen(Surface& into) override;
  // FrameSink
  Surface frame_surface(int width, int height) override;
  void present(const Surface& frame, const Rect& changed) override;

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK focus_holder_proc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
  LRESULT message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void paint(HWND window);
  void timer_fired(WPARAM timer);
  void repaint(const RECT* area);
  HCURSOR current_cursor() const;

  HINSTANCE instance_;
  Win32Session& session_;
  Win32Pointer& pointer_;
  HWND window_ = nullptr;
  HDC own_dc_ = nullptr;  // the class's own DC, kept for the window's life
  HWND focus_holder_ = nullptr;
  HWND preview_parent_ = nullptr;
  bool destroying_ = false;
  // The persistent image; the frames are composed in it, made again when the size changes.
  WindowImage image_;
  MousePointer pointer_shape_ = MousePointer::arrow;
  HCURSOR invisible_cursor_ = nullptr;
  SaverInput input_;
};

}  // namespace nagiroo::win32
