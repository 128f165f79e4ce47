#include "platform/win32/win32_host.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/win32/monitor_window.h"
#include "platform/win32/password_services.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/saver_input.h"
#include "platform/win32/saver_window_timers.h"
#include "platform/win32/settings_dialog_view.h"
#include "platform/win32/text.h"
#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::win32 {
namespace {

constexpr wchar_t kSaverWindowClass[] = L"NagirooSaverWindow";
constexpr wchar_t kFocusHolderClass[] = L"NagirooFocusHolder";

HWND to_hwnd(std::int32_t handle) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
}

// A 32 x 32 cursor with no visible pixel, for when the picture resource is missing.
HCURSOR make_blank_cursor(HINSTANCE instance) {
  std::vector<BYTE> and_mask(32 * 32 / 8, 0xFF);
  std::vector<BYTE> xor_mask(32 * 32 / 8, 0x00);
  return CreateCursor(instance, 0, 0, 32, 32, and_mask.data(), xor_mask.data());
}

}  // namespace

Win32Host::Win32Host(HINSTANCE instance) : instance_(instance) {
  register_classes();
  invisible_cursor_ = LoadCursorW(instance_, MAKEINTRESOURCEW(IDC_IMGCUR));
  if (invisible_cursor_ == nullptr) invisible_cursor_ = make_blank_cursor(instance_);
}

Win32Host::~Win32Host() {
  dialog_.reset();
  if (saver_window_ != nullptr && IsWindow(saver_window_)) {
    destroying_saver_window_ = true;
    DestroyWindow(saver_window_);
  }
  if (instance_claim_ != nullptr) CloseHandle(instance_claim_);
}

void Win32Host::register_classes() {
  WNDCLASSEXW saver{};
  saver.cbSize = sizeof saver;
  // A DC of its own: every frame is painted through GetDC, and a DC from the shared cache is
  // set up anew each time (under Wine with calls into the X server).
  saver.style = CS_OWNDC;
  saver.lpfnWndProc = saver_window_proc;
  saver.hInstance = instance_;
  saver.hCursor = nullptr;  // chosen in WM_SETCURSOR by the mouse pointer setting
  saver.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_NAGIROO));
  saver.hbrBackground = nullptr;
  saver.lpszClassName = kSaverWindowClass;
  RegisterClassExW(&saver);

  WNDCLASSEXW focus{};
  focus.cbSize = sizeof focus;
  focus.lpfnWndProc = focus_holder_proc;
  focus.hInstance = instance_;
  focus.hCursor = nullptr;
  focus.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  focus.lpszClassName = kFocusHolderClass;
  RegisterClassExW(&focus);

  Win32MonitorWindow::register_class(instance_);
}

int Win32Host::serve_events() {
  MSG message;
  while (!ending_ && !program_ended() && any_window_open()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (dialog_ != nullptr && dialog_->translate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Every way out releases what the program holds; it does nothing a second time.
  if (program_ != nullptr) shutdown(*program_);
  dialog_.reset();
  if (saver_window_ != nullptr && IsWindow(saver_window_)) {
    destroying_saver_window_ = true;
    DestroyWindow(saver_window_);
  }
  saver_window_ = nullptr;
  program_ = nullptr;
  return exit_code_;
}

bool Win32Host::program_ended() const {
  return program_ != nullptr && program_->ended;
}

bool Win32Host::any_window_open() const {
  const bool saver_window_open = saver_window_ != nullptr && IsWindow(saver_window_);
  const bool dialog_open = dialog_ != nullptr && dialog_->is_open();
  return saver_window_open || dialog_open;
}

void Win32Host::check_end() {
  if (ending_) return;
  if (program_ended() || !any_window_open()) finish(exit_code_);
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
  if (saver_window_ != nullptr && IsWindow(saver_window_)) ShowWindow(saver_window_, SW_HIDE);
  for (Win32MonitorWindow* window : monitor_windows_) window->hide();
  PostQuitMessage(exit_code);
}

void Win32Host::saver_window_went_away() {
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

namespace {

// Only this program makes a mutex of this name; one per logon session.
constexpr wchar_t kInstanceMutex[] = L"Local\\Nagiroo screen saver, one copy";

}  // namespace

bool Win32Host::claim_single_instance() {
  if (instance_claim_ != nullptr) return true;
  // Creating the mutex and learning that it existed are one step of the system.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  if (mutex == nullptr) return !other_instance_running();
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  instance_claim_ = mutex;  // held until the process ends
  return true;
}

bool Win32Host::other_instance_running() {
  if (instance_claim_ != nullptr) return false;
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMutex);
  if (mutex == nullptr) return false;
  CloseHandle(mutex);
  return true;
}

Size Win32Host::screen_size() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

double Win32Host::twips_per_pixel_x() {
  return 1440.0 / dpi_x();
}
double Win32Host::twips_per_pixel_y() {
  return 1440.0 / dpi_y();
}

bool Win32Host::window_bounds(std::int32_t window, Rect& rect) {
  RECT area{};
  if (!GetWindowRect(to_hwnd(window), &area)) return false;
  rect = rect_of(area);
  return true;
}

void Win32Host::change_password(std::int32_t owner) {
  change_screen_save_password(to_hwnd(owner));
}

void Win32Host::serve_pending_events() {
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
  if (dialog_ != nullptr) dialog_->close();
  if (saver_window_ != nullptr && IsWindow(saver_window_)) {
    destroying_saver_window_ = true;
    DestroyWindow(saver_window_);
  }
  finish(exit_code_);
}

// --- The cursor and the caret ---

void Win32Host::set_cursor_position(std::int32_t x, std::int32_t y) {
  SetCursorPos(x, y);
}

Point Win32Host::caret_position() {
  POINT point{};
  GetCaretPos(&point);
  return {point.x, point.y};
}

Point Win32Host::cursor_position() {
  // A tick's first look takes the position its timer message carries; any later one (after
  // a password check, say) asks the system.
  if (tick_pointer_) {
    const Point at = *tick_pointer_;
    tick_pointer_.reset();
    return at;
  }
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

// --- The saver window ---

void Win32Host::create_saver_window() {
  if (saver_window_ != nullptr) return;
  const std::wstring caption = widen(kSaverCaption);
  // Borderless, no title bar, no taskbar button; hidden until shown.
  saver_window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kSaverWindowClass, caption.c_str(),
                                  WS_POPUP | WS_CLIPCHILDREN, 0, 0, 320, 240, nullptr, nullptr,
                                  instance_, this);
  // The focus holder: 30 x 30 pixels at (-50, 0), outside the visible area.
  focus_holder_ = CreateWindowExW(0, kFocusHolderClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                  -50, 0, 30, 30, saver_window_, nullptr, instance_, this);
  SetTimer(saver_window_, kTickTimer, static_cast<UINT>(kSaverTimerFirstInterval), nullptr);
}

void Win32Host::embed_saver_window(std::int32_t parent) {
  const auto style = static_cast<DWORD>(GetWindowLongA(saver_window_, GWL_STYLE));
  // A child may not keep WS_POPUP: with both bits Windows treats it as a popup.
  SetWindowLongA(saver_window_, GWL_STYLE,
                 static_cast<LONG>((style & ~DWORD{WS_POPUP}) | WS_CHILD));
  preview_parent_ = to_hwnd(parent);
  SetParent(saver_window_, preview_parent_);
  SetTimer(saver_window_, kHostWatchTimer, kHostWatchInterval, nullptr);
}

void Win32Host::resize_saver_window(Size size) {
  SetWindowPos(saver_window_, nullptr, 0, 0, size.w, size.h,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Host::move_saver_window(Point top_left) {
  SetWindowPos(saver_window_, nullptr, top_left.x, top_left.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Host::place_focus_holder(const Rect& area) {
  if (focus_holder_ != nullptr) MoveWindow(focus_holder_, area.x, area.y, area.w, area.h, TRUE);
}

void Win32Host::show_saver_window() {
  ShowWindow(saver_window_, SW_SHOW);
  UpdateWindow(saver_window_);
}

void Win32Host::hide_saver_window() {
  ShowWindow(saver_window_, SW_HIDE);
}

HCURSOR Win32Host::current_saver_cursor() const {
  return pointer_ == MousePointer::invisible ? invisible_cursor_ : LoadCursorW(nullptr, IDC_ARROW);
}

void Win32Host::set_saver_pointer(MousePointer pointer) {
  pointer_ = pointer;
  POINT at{};
  GetCursorPos(&at);
  HWND under = WindowFromPoint(at);
  if (under == saver_window_ || (under != nullptr && IsChild(saver_window_, under))) {
    SetCursor(current_saver_cursor());
  }
}

void Win32Host::focus_saver_window() {
  SetFocus(focus_holder_);
}

void Win32Host::set_tick_interval(std::int16_t milliseconds) {
  SetTimer(saver_window_, kTickTimer, static_cast<UINT>(milliseconds > 0 ? milliseconds : 1),
           nullptr);
}

void Win32Host::show_saver_window_on_top() {
  SetWindowPos(saver_window_, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  keep_confinement();
  // Covering every monitor: besides WM_DISPLAYCHANGE, a look every half second, so that no
  // change goes unnoticed for longer than a second. Wine sends the saver no WM_DISPLAYCHANGE
  // when the X screen's monitors change.
  if (preview_parent_ == nullptr) {
    SetTimer(saver_window_, kMonitorWatchTimer, kMonitorWatchInterval, nullptr);
  }
}

std::vector<Monitor> Win32Host::monitors() {
  return display_monitors();
}

std::unique_ptr<MonitorWindow> Win32Host::open_monitor_window(const Monitor& monitor) {
  return std::make_unique<Win32MonitorWindow>(*this, monitor, invisible_cursor_);
}

void Win32Host::add_monitor_window(Win32MonitorWindow* window) {
  monitor_windows_.push_back(window);
}

void Win32Host::remove_monitor_window(Win32MonitorWindow* window) {
  std::erase(monitor_windows_, window);
}

Surface Win32Host::capture_surface(int width, int height) {
  return surface_over(std::make_shared<DibImage>(width, height));
}

void Win32Host::capture_screen(Surface& into) {
  capture_screen_into(into);
}

Surface Win32Host::frame_surface(int width, int height) {
  return saver_window_image_.frame_surface(width, height);
}

void Win32Host::present(const Surface& frame, const Rect& changed) {
  saver_window_image_.present(saver_window_, frame, changed);
}

void Win32Host::present_still_picture(const Surface& picture) {
  saver_window_image_.of_size(picture.width(), picture.height()).assign(picture, picture.bounds());
  repaint_saver_window(nullptr);
}

void Win32Host::repaint_saver_window(const RECT* area) {
  if (saver_window_ == nullptr) return;
  InvalidateRect(saver_window_, area, FALSE);
  UpdateWindow(saver_window_);
}

bool Win32Host::verify_password() {
  const bool consent = verify_screen_save_password(saver_window_);
  // The check's own windows may have taken the foreground, and the confinement with it.
  confinement_in_doubt_ = true;
  return consent;
}

SettingsDialogView& Win32Host::create_settings_dialog(SettingsDialog& dialog) {
  if (dialog_ == nullptr || !dialog_->is_open()) {
    dialog_.reset();
    dialog_ = std::make_unique<Win32SettingsDialog>(*this, dialog);
  }
  return *dialog_;
}

}  // namespace nagiroo::win32
