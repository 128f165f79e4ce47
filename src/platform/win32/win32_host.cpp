#include "platform/win32/win32_host.h"

#include <windowsx.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/win32/password_services.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/settings_dialog_view.h"
#include "platform/win32/text.h"
#include "program/program.h"
#include "saver/saver.h"
#include "startup/main_entry.h"

namespace nagiroo::win32 {
namespace {

constexpr wchar_t kForm1Class[] = L"NagirooSaverWindow";
constexpr wchar_t kPicfocusClass[] = L"NagirooFocusHolder";
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT_PTR kHostWatchTimer = 2;  // preview: notices the host window going away
constexpr UINT kHostWatchInterval = 250;

int to_pixels(double twips, double twips_per_pixel) {
  return static_cast<int>(std::lround(twips / twips_per_pixel));
}

HWND to_hwnd(std::int32_t handle) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
}

// A 32 x 32 cursor with no visible pixel, for when the picture resource is missing.
HCURSOR make_blank_cursor(HINSTANCE instance) {
  std::vector<BYTE> and_mask(32 * 32 / 8, 0xFF);
  std::vector<BYTE> xor_mask(32 * 32 / 8, 0x00);
  return CreateCursor(instance, 0, 0, 32, 32, and_mask.data(), xor_mask.data());
}

UINT button_bit(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 2;
    default:
      return 4;
  }
}

std::int16_t shift_state() {
  std::int16_t shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
  if (GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

}  // namespace

Win32Host::Win32Host(HINSTANCE instance) : instance_(instance) {
  register_classes();
  invisible_cursor_ = LoadCursorW(instance_, MAKEINTRESOURCEW(IDC_IMGCUR));
  if (invisible_cursor_ == nullptr) invisible_cursor_ = make_blank_cursor(instance_);
}

Win32Host::~Win32Host() {
  dialog_.reset();
  if (form1_ != nullptr && IsWindow(form1_)) {
    destroying_form1_ = true;
    DestroyWindow(form1_);
  }
}

void Win32Host::register_classes() {
  WNDCLASSEXW form1{};
  form1.cbSize = sizeof form1;
  form1.lpfnWndProc = form1_proc;
  form1.hInstance = instance_;
  form1.hCursor = nullptr;  // chosen in WM_SETCURSOR by the mouse pointer setting
  form1.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_NAGIROO));
  form1.hbrBackground = nullptr;
  form1.lpszClassName = kForm1Class;
  RegisterClassExW(&form1);

  WNDCLASSEXW focus{};
  focus.cbSize = sizeof focus;
  focus.lpfnWndProc = picfocus_proc;
  focus.hInstance = instance_;
  focus.hCursor = nullptr;
  focus.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  focus.lpszClassName = kPicfocusClass;
  RegisterClassExW(&focus);
}

int Win32Host::run(Program& program, SettingsDialog& dialog) {
  program_ = &program;
  deliver([&dialog](Program& p) { Main(p, dialog); });
  MSG message;
  while (!ending_ && !program_ended() && any_form_loaded()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (dialog_ != nullptr && dialog_->translate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Every way out releases what the program holds; it does nothing a second time.
  shutdown(program);
  dialog_.reset();
  if (form1_ != nullptr && IsWindow(form1_)) {
    destroying_form1_ = true;
    DestroyWindow(form1_);
  }
  form1_ = nullptr;
  program_ = nullptr;
  return exit_code_;
}

bool Win32Host::program_ended() const {
  return program_ != nullptr && program_->ended;
}

bool Win32Host::any_form_loaded() const {
  const bool form1_loaded = form1_ != nullptr && IsWindow(form1_);
  const bool dialog_loaded = dialog_ != nullptr && dialog_->loaded();
  return form1_loaded || dialog_loaded;
}

void Win32Host::check_end() {
  if (ending_) return;
  if (program_ended() || !any_form_loaded()) finish(exit_code_);
}

void Win32Host::fail(const char* what) {
  std::fprintf(stderr, "nagiroo: %s\n", what);
  std::fflush(stderr);
  OutputDebugStringA(what);
  if (program_ != nullptr) shutdown(*program_);
  finish(1);
}

void Win32Host::finish(int exit_code) {
  if (ending_) return;
  ending_ = true;
  exit_code_ = exit_code;
  if (form1_ != nullptr && IsWindow(form1_)) ShowWindow(form1_, SW_HIDE);
  PostQuitMessage(exit_code);
}

void Win32Host::form1_went_away() {
  if (program_ != nullptr) shutdown(*program_);
  finish(exit_code_);
}

double Win32Host::dpi_x() const {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96.0;
}

double Win32Host::dpi_y() const {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96.0;
}

// --- Start-up ---

bool Win32Host::top_level_window_exists(std::string_view title) {
  const std::string text(title);
  return FindWindowA(nullptr, text.c_str()) != nullptr;
}

std::string Win32Host::argument_text() {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  return narrow(win32::argument_text(GetCommandLineW(), program));
}

double Win32Host::screen_width_twips() {
  return GetSystemMetrics(SM_CXSCREEN) * twips_per_pixel_x();
}

double Win32Host::screen_height_twips() {
  return GetSystemMetrics(SM_CYSCREEN) * twips_per_pixel_y();
}

double Win32Host::twips_per_pixel_x() {
  return 1440.0 / dpi_x();
}
double Win32Host::twips_per_pixel_y() {
  return 1440.0 / dpi_y();
}

bool Win32Host::get_window_rect(std::int32_t window, ScreenRect& rect) {
  RECT area{};
  if (!GetWindowRect(to_hwnd(window), &area)) return false;
  rect = {area.left, area.top, area.right, area.bottom};
  return true;
}

void Win32Host::change_password(std::int32_t owner) {
  const std::string provider(kPasswordProvider);
  change_screen_save_password(provider.c_str(), to_hwnd(owner));
}

void Win32Host::yield_once() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32Host::end_program() {
  if (dialog_ != nullptr) dialog_->unload();
  if (form1_ != nullptr && IsWindow(form1_)) {
    destroying_form1_ = true;
    DestroyWindow(form1_);
  }
  finish(exit_code_);
}

// --- The cursor and the caret ---

void Win32Host::confine_cursor(const ScreenRect& rect) {
  confinement_ = {rect.left, rect.top, rect.right, rect.bottom};
  confined_ = true;
  ClipCursor(&confinement_);
}

void Win32Host::release_cursor() {
  confined_ = false;
  ClipCursor(nullptr);
}

// The confinement lasts until it is released. Some systems (Wine among them) drop it when
// the foreground window changes, as when the saver window comes up; it is put back then.
void Win32Host::keep_confinement() {
  if (!confined_) return;
  RECT now{};
  GetClipCursor(&now);
  if (!EqualRect(&now, &confinement_)) ClipCursor(&confinement_);
}

void Win32Host::set_cursor_position(std::int32_t x, std::int32_t y) {
  SetCursorPos(x, y);
}

Point32 Win32Host::caret_position() {
  POINT point{};
  GetCaretPos(&point);
  return {point.x, point.y};
}

Point32 Win32Host::cursor_position() {
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

// --- Form1 ---

void Win32Host::load_form1() {
  if (form1_ != nullptr) return;
  const std::wstring caption = widen(kSaverCaption);
  // Borderless, no title bar, no taskbar button; hidden until shown.
  form1_ =
      CreateWindowExW(WS_EX_TOOLWINDOW, kForm1Class, caption.c_str(), WS_POPUP | WS_CLIPCHILDREN, 0,
                      0, 320, 240, nullptr, nullptr, instance_, this);
  // The focus holder: 30 x 30 pixels at (-50, 0), outside the visible area.
  picfocus_ = CreateWindowExW(0, kPicfocusClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, -50, 0,
                              30, 30, form1_, nullptr, instance_, this);
  SetTimer(form1_, kTimer1, static_cast<UINT>(kForm1TimerInterval), nullptr);
}

void Win32Host::make_form1_child_of(std::int32_t parent) {
  const auto style = static_cast<DWORD>(GetWindowLongA(form1_, GWL_STYLE));
  // A child may not keep WS_POPUP: with both bits Windows treats it as a popup.
  SetWindowLongA(form1_, GWL_STYLE, static_cast<LONG>((style & ~DWORD{WS_POPUP}) | WS_CHILD));
  preview_parent_ = to_hwnd(parent);
  SetParent(form1_, preview_parent_);
  SetTimer(form1_, kHostWatchTimer, kHostWatchInterval, nullptr);
}

void Win32Host::set_form1_size(double width_twips, double height_twips) {
  SetWindowPos(form1_, nullptr, 0, 0, to_pixels(width_twips, twips_per_pixel_x()),
               to_pixels(height_twips, twips_per_pixel_y()),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Host::set_form1_position(double left_twips, double top_twips) {
  SetWindowPos(form1_, nullptr, to_pixels(left_twips, twips_per_pixel_x()),
               to_pixels(top_twips, twips_per_pixel_y()), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Host::place_control(Form1Control control, std::int16_t width, std::int16_t height,
                              std::int16_t left, std::int16_t top) {
  // The buffers live in the Show; only the focus holder is a window of its own.
  if (control == Form1Control::picfocus && picfocus_ != nullptr) {
    MoveWindow(picfocus_, left, top, width, height, TRUE);
  }
}

void Win32Host::show_form1() {
  ShowWindow(form1_, SW_SHOW);
  UpdateWindow(form1_);
}

void Win32Host::hide_form1() {
  ShowWindow(form1_, SW_HIDE);
}

HCURSOR Win32Host::current_form1_cursor() const {
  return pointer_ == MousePointer::custom ? invisible_cursor_ : LoadCursorW(nullptr, IDC_ARROW);
}

void Win32Host::set_form1_mouse_pointer(MousePointer pointer) {
  pointer_ = pointer;
  POINT at{};
  GetCursorPos(&at);
  HWND under = WindowFromPoint(at);
  if (under == form1_ || (under != nullptr && IsChild(form1_, under))) {
    SetCursor(current_form1_cursor());
  }
}

void Win32Host::focus_picfocus() {
  SetFocus(picfocus_);
}

void Win32Host::set_timer1_interval(std::int16_t milliseconds) {
  SetTimer(form1_, kTimer1, static_cast<UINT>(milliseconds > 0 ? milliseconds : 1), nullptr);
}

void Win32Host::show_form1_topmost() {
  SetWindowPos(form1_, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  keep_confinement();
}

void Win32Host::capture_screen(Surface& into) {
  capture_screen_into(into);
}

void Win32Host::present(const Surface& frame, const Rect& changed) {
  form1_image_.assign(frame, changed);
  const RECT area{changed.x, changed.y, changed.x + changed.w, changed.y + changed.h};
  repaint_form1(&area);
}

void Win32Host::present_still_picture(const Surface& picture) {
  form1_image_.assign(picture);
  repaint_form1(nullptr);
}

void Win32Host::repaint_form1(const RECT* area) {
  if (form1_ == nullptr) return;
  InvalidateRect(form1_, area, FALSE);
  UpdateWindow(form1_);
}

bool Win32Host::verify_password() {
  return verify_screen_save_password(form1_);
}

SettingsDialogView& Win32Host::load_frmSet(SettingsDialog& dialog) {
  if (dialog_ == nullptr || !dialog_->loaded()) {
    dialog_.reset();
    dialog_ = std::make_unique<Win32SettingsDialog>(*this, dialog);
  }
  return *dialog_;
}

// --- Form1's messages ---

LRESULT CALLBACK Win32Host::form1_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (host == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return host->form1_message(window, message, wparam, lparam);
}

LRESULT Win32Host::form1_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      // The light grey back colour where the image does not reach.
      HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
      const RECT right{form1_image_.width(), 0, client.right, client.bottom};
      const RECT below{0, form1_image_.height(), form1_image_.width(), client.bottom};
      FillRect(dc, &right, grey);
      FillRect(dc, &below, grey);
      DeleteObject(grey);
      form1_image_.paint(dc, paint.rcPaint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(current_form1_cursor());
        return TRUE;
      }
      break;
    case WM_TIMER:
      if (wparam == kTimer1) {
        keep_confinement();
        deliver([](Program& p) { Form1::Timer1_Timer(p); });
      } else if (wparam == kHostWatchTimer) {
        if (preview_parent_ != nullptr && !IsWindow(preview_parent_)) form1_went_away();
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      pressed_buttons_ |= button_bit(message);
      SetCapture(window);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // A click: the button went down and up again over the window.
      if ((pressed_buttons_ & button_bit(message)) != 0) {
        pressed_buttons_ = 0;
        ReleaseCapture();
        deliver([](Program& p) { Form1::Form_Click(p); });
      }
      return 0;
    case WM_SETFOCUS:
      // As a form does, Form1 hands the focus on to its control that had it: picfocus.
      if (picfocus_ != nullptr) SetFocus(picfocus_);
      return 0;
    case WM_CLOSE:
      // Closed by the system: release the cursor and end.
      form1_went_away();
      return 0;
    case WM_ENDSESSION:
      if (wparam != FALSE) form1_went_away();  // the session ends
      return 0;
    case WM_DESTROY:
      if (window == form1_) {
        form1_ = nullptr;
        picfocus_ = nullptr;
        if (!destroying_form1_) form1_went_away();  // the preview's host window went away
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK Win32Host::picfocus_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Every key, Alt combinations included, is a key press for the saver; none reaches the
      // system's own handling (Alt+F4 does not close the window past the password check).
      if (host != nullptr) {
        const auto key = static_cast<std::int16_t>(wparam & 0xFFFF);
        const std::int16_t shift = shift_state();
        host->deliver([key, shift](Program& p) { Form1::picfocus_KeyDown(p, key, shift); });
      }
      return 0;
    case WM_SYSCHAR:
    case WM_SYSKEYUP:
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace nagiroo::win32
