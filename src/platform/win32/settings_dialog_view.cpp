/*
 * Builds the settings dialog as Win32 windows from the table kDialogControls and connects them to
 * the shared dialog logic. Keys come in through translate, other input through dialog_proc and
 * message. What the user does is passed on inside session_.deliver, which drops it once the
 * program is over and ends the program on an exception. In the other direction the show_ and set_
 * methods put state into the controls. The arrays controls_, fonts_, brushes_ and pictures_ share
 * one index, the numeric value of DialogControl, and a control without such an object has null
 * there.
 */
#include "platform/win32/settings_dialog_view.h"

#include <cmath>

#include "platform/win32/caption_fonts.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/resource_pictures.h"
#include "platform/win32/screen_density.h"
#include "platform/win32/session.h"
#include "platform/win32/text.h"
#include "platform/win32/user_language.h"
#include "program/program.h"
#include "settings_dialog/dialog_layout.h"
#include "settings_dialog/settings_dialog.h"

namespace nagiroo::win32 {
namespace {

// bring_other_copys_dialog_to_front finds the dialog of another process by this name, so copies
// with different names here would not find each other.
constexpr wchar_t kDialogClass[] = L"NagirooSettingsDialog";
constexpr wchar_t kPictureClass[] = L"NagirooPictureBox";
constexpr UINT_PTR kMascotTimer = 1;
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL
// Fixed single border and a title bar; no system menu, so no close, minimise or maximise box.
constexpr DWORD kDialogStyle = WS_OVERLAPPED | WS_CAPTION;
// An owned window gets no taskbar button by default; this style gives the dialog one even when it
// has an owner.
constexpr DWORD kDialogExStyle = WS_EX_APPWINDOW;

// The table's colours are 0xRRGGBB while a COLORREF is 0x00BBGGRR, so the bytes change places:
// 0xFF8000 becomes RGB(255, 128, 0), which is 0x000080FF.
COLORREF colour_ref(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// WM_COMMAND in message undoes this sum, so both must change together: the control with value 3
// has the id 103.
int control_id(DialogControl id) {
  return kFirstControlId + static_cast<int>(id);
}

// The top-level window `handle` names or lies in; null when it names none.
HWND owner_window(HWND handle) {
  // The handle may be stale by the time it is used, so a value that no longer names a window
  // counts as no owner.
  if (handle == nullptr || !IsWindow(handle)) return nullptr;
  return GetAncestor(handle, GA_ROOT);
}

}  // namespace

// Windows sends messages to dialog_proc while CreateWindowExW is still running, when window_ is
// null and there are no controls. The order of the steps matters: classes first, then the
// background brush that WM_ERASEBKGND uses, then the window, then its children, and only then a
// change of density, which needs the controls in place.
Win32SettingsDialog::Win32SettingsDialog(HINSTANCE instance, Win32Session& session,
                                         SettingsDialog& dialog, HWND owner)
    : instance_(instance),
      session_(session),
      owner_(owner_window(owner)),
      dialog_(dialog),
      twips_per_pixel_x_(1440.0 / system_dpi_x()),
      twips_per_pixel_y_(1440.0 / system_dpi_y()),
      font_dpi_(system_dpi_y()) {
  register_classes();
  back_brush_ = CreateSolidBrush(colour_ref(kDialogBackColour));
  // There are 1440 twips to the inch, so 96 DPI gives 15 twips per pixel and 144 DPI gives 10.
  const Size client = dialog_client_size(twips_per_pixel_x_, twips_per_pixel_y_);
  RECT outer{0, 0, client.w, client.h};
  // The call grows the client rectangle outwards, so left and top become negative; the window's
  // size is therefore the difference of the edges, not right and bottom alone.
  AdjustWindowRectEx(&outer, kDialogStyle, FALSE, kDialogExStyle);
  const std::wstring caption = widen(kDialogCaption);
  window_ = CreateWindowExW(kDialogExStyle, kDialogClass, caption.c_str(), kDialogStyle, 0, 0,
                            outer.right - outer.left, outer.bottom - outer.top, owner_, nullptr,
                            instance_, this);
  create_controls();
  // Made at the system's DPI; on a monitor of another, at the monitor's.
  if (const UINT dpi = window_dpi(window_); dpi != static_cast<UINT>(std::lround(font_dpi_))) {
    apply_dpi(dpi, dpi, nullptr);
  }
  // With no callback given, the ticks arrive as WM_TIMER in message. They start while the dialog
  // is still hidden and go on until close kills the timer.
  SetTimer(window_, kMascotTimer,
           static_cast<UINT>(dialog_control(DialogControl::mascot_timer).interval_ms), nullptr);
}

Win32SettingsDialog::~Win32SettingsDialog() {
  // The windows go first, because they still use the fonts, brushes, pictures and icons deleted
  // below: a control keeps the font handle it was given, and a picture box paints from its bitmap.
  // If the dialog is already closed, this does nothing.
  close();
  for (HFONT font : fonts_) {
    if (font != nullptr) DeleteObject(font);
  }
  for (HBRUSH brush : brushes_) {
    if (brush != nullptr) DeleteObject(brush);
  }
  for (HBITMAP picture : pictures_) {
    if (picture != nullptr) DeleteObject(picture);
  }
  if (back_brush_ != nullptr) DeleteObject(back_brush_);
  if (big_icon_ != nullptr) DestroyIcon(big_icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
}

// Recomputes each place from the table's design and not from the current pixels, so repeated moves
// between monitors add up no rounding errors. The guard turns away calls before the window exists
// or after close, and a density of zero, which would be a division by zero.
void Win32SettingsDialog::apply_dpi(UINT dpi_x, UINT dpi_y, const RECT* suggested) {
  if (window_ == nullptr || dpi_x == 0 || dpi_y == 0) return;
  twips_per_pixel_x_ = 1440.0 / dpi_x;
  twips_per_pixel_y_ = 1440.0 / dpi_y;
  font_dpi_ = dpi_y;
  for (const ControlSpec& design : kDialogControls) {
    HWND window = control(design.id);
    // The timer entry of the table has no window.
    if (window == nullptr) continue;
    const Rect box = control_box(design, twips_per_pixel_x_, twips_per_pixel_y_);
    SetWindowPos(window, nullptr, box.x, box.y, box.w, box.h, SWP_NOZORDER | SWP_NOACTIVATE);
    const auto index = static_cast<std::size_t>(design.id);
    HFONT font = create_caption_font(design, catalogue_language(), font_dpi_);
    // WM_SETFONT hands over the handle without a copy, so the control must have the new font
    // before the old one is deleted.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (fonts_[index] != nullptr) DeleteObject(fonts_[index]);
    fonts_[index] = font;
  }
  // Windows suggests a rectangle that keeps the window in place under the pointer while it is
  // dragged to another monitor. The constructor has no suggestion, so there only the size changes
  // and the position stays.
  if (suggested != nullptr) {
    SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    const Size outer =
        outer_size_for_dpi(dialog_client_size(twips_per_pixel_x_, twips_per_pixel_y_), kDialogStyle,
                           kDialogExStyle, dpi_y);
    SetWindowPos(window_, nullptr, 0, 0, outer.w, outer.h,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  show_icons_for_dpi(dpi_y);
  // Erasing is asked for as well, since WM_ERASEBKGND is what paints the background and the
  // insides of the frames.
  InvalidateRect(window_, nullptr, TRUE);
}

// Gives the window icons of its own at a density other than the system's. Null, be it at the
// system's density or after a failed load, takes the window's own icon away, and the class's icon
// shows again.
void Win32SettingsDialog::show_icons_for_dpi(UINT dpi) {
  HICON big = nullptr;
  HICON small = nullptr;
  // At the system's DPI the class's icons have the sizes the system draws.
  if (dpi != static_cast<UINT>(std::lround(system_dpi_y()))) {
    const auto load = [&](int width_metric, int height_metric) {
      // Loaded without LR_SHARED, so the icons belong to this object and need DestroyIcon.
      return static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_NAGIROO), IMAGE_ICON,
                                           system_metric_for_dpi(width_metric, dpi),
                                           system_metric_for_dpi(height_metric, dpi), 0));
    };
    big = load(SM_CXICON, SM_CYICON);
    small = load(SM_CXSMICON, SM_CYSMICON);
  }
  // The window gets the new icons before the old ones are destroyed, so it never refers to a
  // destroyed handle.
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (big_icon_ != nullptr) DestroyIcon(big_icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
  big_icon_ = big;
  small_icon_ = small;
}

// Classes belong to the process, not to a dialog. For a second dialog in the same process the
// registration fails because the names are taken, and the first one stays in force.
void Win32SettingsDialog::register_classes() {
  WNDCLASSEXW dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.lpfnWndProc = dialog_proc;
  dialog.hInstance = instance_;
  dialog.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  dialog.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_NAGIROO));
  dialog.hIconSm = dialog.hIcon;
  dialog.hbrBackground = nullptr;  // painted with the dialog's own grey
  dialog.lpszClassName = kDialogClass;
  RegisterClassExW(&dialog);

  WNDCLASSEXW picture{};
  picture.cbSize = sizeof picture;
  picture.lpfnWndProc = picture_proc;
  picture.hInstance = instance_;
  picture.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour is given as its index plus one, so that index 0 is not taken for a null brush.
  // It fills whatever part of the box the bitmap leaves uncovered.
  picture.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  picture.lpszClassName = kPictureClass;
  RegisterClassExW(&picture);
}

// Collects the controls from top to bottom, then creates each one and puts it directly below the
// one before. With A, a frame F and its inner X and Y, the order is A, X, Y, F. Only one level of
// nesting is followed: a control whose parent itself has a parent would get no window.
void Win32SettingsDialog::create_controls() {
  // The stacking order of the table, with a frame's own controls lying above the frame.
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& design : kDialogControls) {
    if (design.kind == ControlKind::timer || design.parent) continue;
    for (const ControlSpec& inner : kDialogControls) {
      if (inner.parent == design.id) order.push_back(&inner);
    }
    order.push_back(&design);
  }
  HWND above = HWND_TOP;
  for (const ControlSpec* design : order) {
    HWND created = create_control(*design);
    controls_[static_cast<std::size_t>(design->id)] = created;
    // The second argument is the window that is to lie directly above the placed one; HWND_TOP
    // puts the first control over the rest.
    SetWindowPos(created, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = created;
  }
}

// Makes the window of one table entry, and its font, brush and picture, which are stored under the
// entry's index. The result goes into controls_ only in create_controls, so control(design.id) is
// still null in here.
HWND Win32SettingsDialog::create_control(const ControlSpec& design) {
  const wchar_t* window_class = L"STATIC";
  // Clipping siblings keeps a frame from painting over the controls that lie on it, as they are
  // its siblings and not its children.
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (design.initially_visible) style |= WS_VISIBLE;
  if (!design.initially_enabled) style |= WS_DISABLED;
  // move_focus goes by takes_focus in the table and not by this style.
  if (design.takes_focus) style |= WS_TABSTOP;
  switch (design.kind) {
    case ControlKind::picture_box:
      window_class = kPictureClass;
      break;
    case ControlKind::check_box:
      window_class = L"BUTTON";
      // Not BS_AUTOCHECKBOX: a click only sends BN_CLICKED, and the mark changes when
      // show_check_state sets it. The option buttons work the same way through show_option_value.
      style |= BS_CHECKBOX;
      break;
    case ControlKind::frame:
      window_class = L"BUTTON";
      style |= BS_GROUPBOX;
      break;
    case ControlKind::option_button:
      window_class = L"BUTTON";
      style |= BS_RADIOBUTTON;
      break;
    case ControlKind::scroll_bar:
      window_class = L"SCROLLBAR";
      style |= SBS_HORZ;
      break;
    case ControlKind::label:
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;  // clipped at its width, not wrapped
      break;
    case ControlKind::push_button:
      window_class = L"BUTTON";
      style |= BS_PUSHBUTTON;
      break;
    case ControlKind::timer:
      return nullptr;
  }
  // A frame's controls sit on the dialog itself, at the frame's place plus their own.
  const Rect box = control_box(design, twips_per_pixel_x_, twips_per_pixel_y_);
  const std::wstring caption = widen(shown_caption(design));
  // For a child window the menu argument carries the control id, which comes back in WM_COMMAND.
  HWND created = CreateWindowExW(
      0, window_class, caption.c_str(), style, box.x, box.y, box.w, box.h, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id(design.id))), instance_, this);
  const auto index = static_cast<std::size_t>(design.id);
  fonts_[index] = create_caption_font(design, catalogue_language(), font_dpi_);
  SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[index]), FALSE);
  // A brush exists only where the table gives a background colour; colour_control relies on this
  // when it reads back_colour.
  if (design.back_colour) brushes_[index] = CreateSolidBrush(colour_ref(*design.back_colour));
  switch (design.kind) {
    case ControlKind::check_box:
    case ControlKind::option_button:
      SendMessageW(created, BM_SETCHECK, design.initial_value != 0 ? BST_CHECKED : BST_UNCHECKED,
                   0);
      break;
    case ControlKind::scroll_bar: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
      info.nMin = kScrollLimits.min;
      info.nMax = kScrollLimits.max;
      // The highest position a scroll bar reaches is nMax less (nPage - 1) once a page size is
      // set; with 0 the thumb reaches nMax itself.
      info.nPage = 0;
      info.nPos = design.initial_value;
      SetScrollInfo(created, SB_CTL, &info, FALSE);
      break;
    }
    case ControlKind::picture_box: {
      // The bytes are laid out as a .bmp file: a BITMAPFILEHEADER, directly after it the
      // BITMAPINFO, and the pixels at bfOffBits from the start. CreateDIBitmap copies the pixels,
      // so the buffer may go at the end of this block. With no bytes the box stays empty.
      const std::vector<std::uint8_t> file = bitmap_resource_file(instance_, design.picture);
      if (!file.empty()) {
        const auto* header = reinterpret_cast<const BITMAPFILEHEADER*>(file.data());
        const auto* info =
            reinterpret_cast<const BITMAPINFO*>(file.data() + sizeof(BITMAPFILEHEADER));
        HDC screen = GetDC(nullptr);
        pictures_[index] = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT,
                                          file.data() + header->bfOffBits, info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
      }
      // The user data of a picture box is its bitmap, read by picture_proc; that of the dialog
      // window is the Win32SettingsDialog.
      SetWindowLongPtrW(created, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pictures_[index]));
      break;
    }
    default:
      break;
  }
  return created;
}

const ControlSpec* Win32SettingsDialog::design_of(HWND window) const {
  // The null test matters: the timer's entry in controls_ is null, so a null window, as GetFocus
  // may return, would otherwise match the timer.
  for (const ControlSpec& design : kDialogControls) {
    if (control(design.id) == window && window != nullptr) return &design;
  }
  return nullptr;
}

Size Win32SettingsDialog::outer_size() {
  RECT outer{};
  GetWindowRect(window_, &outer);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

void Win32SettingsDialog::move_to(Point top_left) {
  SetWindowPos(window_, nullptr, top_left.x, top_left.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Any state other than 0 shows as checked, 1 and -1 alike. BM_SETCHECK sends no BN_CLICKED, so
// showing a state does not come back as a click by the user.
void Win32SettingsDialog::show_check_state(DialogControl check_box, std::int16_t state) {
  SendMessageW(control(check_box), BM_SETCHECK, state != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32SettingsDialog::show_option_value(DialogControl option_button, bool selected) {
  SendMessageW(control(option_button), BM_SETCHECK, selected ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Sends no WM_HSCROLL, so the value shown here does not return as a move by the user.
void Win32SettingsDialog::show_scroll_value(std::int16_t value) {
  SetScrollPos(control(DialogControl::speed_bar), SB_CTL, value, TRUE);
}

void Win32SettingsDialog::set_enabled(DialogControl id, bool enabled) {
  EnableWindow(control(id), enabled ? TRUE : FALSE);
}

void Win32SettingsDialog::set_visible(DialogControl id, bool visible) {
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(control(id), visible ? SW_SHOWNA : SW_HIDE);
}

bool Win32SettingsDialog::can_take_focus(DialogControl id) const {
  // IsWindowVisible is also false while the dialog itself is hidden, so before show_modeless shows
  // the window no control can take the focus.
  HWND window = control(id);
  return dialog_control(id).takes_focus && window != nullptr && IsWindowVisible(window) &&
         IsWindowEnabled(window);
}

bool Win32SettingsDialog::selected(DialogControl id) const {
  return SendMessageW(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32SettingsDialog::show_modeless() {
  // Modal to its owner, as a dialog box is: the owner takes no input until the dialog goes.
  if (owner_ != nullptr && !owner_disabled_ && IsWindowEnabled(owner_)) {
    EnableWindow(owner_, FALSE);
    owner_disabled_ = true;
  }
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  // Must come after ShowWindow, since can_take_focus rejects every control of a hidden dialog.
  const std::optional<DialogControl> first =
      first_focus([this](DialogControl id) { return can_take_focus(id); });
  if (first) SetFocus(control(*first));
  UpdateWindow(window_);
}

void Win32SettingsDialog::tell_save_failed(const std::string& message) {
  // Modal over the dialog: the dialog takes no input until the user closes it.
  MessageBoxW(window_, widen(message).c_str(), widen(tr(kSaveFailedTitle)).c_str(),
              MB_OK | MB_ICONWARNING);
}

void Win32SettingsDialog::give_back_owner() {
  if (!owner_disabled_) return;
  owner_disabled_ = false;
  // The owner may have gone while the dialog was open; then there is nothing to enable or
  // activate.
  if (!IsWindow(owner_)) return;
  EnableWindow(owner_, TRUE);
  SetForegroundWindow(owner_);
}

void Win32SettingsDialog::close() {
  if (window_ == nullptr) return;
  // window_ is cleared first, so a second call during the teardown returns at once and is_open,
  // translate and apply_dpi already treat the dialog as closed. controls_ is cleared only after
  // DestroyWindow, because messages sent until then still look controls up.
  HWND window = window_;
  window_ = nullptr;
  KillTimer(window, kMascotTimer);
  // Before the dialog goes, so that the activation passes to the owner and not elsewhere.
  give_back_owner();
  DestroyWindow(window);
  controls_.fill(nullptr);
}

void bring_other_copys_dialog_to_front() {
  // Looks among the top-level windows of all processes, so a dialog of this copy would match too.
  HWND dialog = FindWindowW(kDialogClass, nullptr);
  if (dialog == nullptr) return;
  // A message box over it (a refused save) is what takes the input.
  HWND front = GetLastActivePopup(dialog);
  SetForegroundWindow(front != nullptr ? front : dialog);
}

void Win32SettingsDialog::move_focus(bool backwards) {
  // No current control is passed on when the focus is on the dialog window itself or nowhere in
  // the dialog.
  const ControlSpec* current = design_of(GetFocus());
  const std::optional<DialogControl> next = next_focus(
      current != nullptr ? std::optional<DialogControl>(current->id) : std::nullopt, backwards,
      [this](DialogControl id) { return can_take_focus(id); },
      [this](DialogControl id) { return selected(id); });
  if (next) SetFocus(control(*next));
}

// Sees key presses before they are dispatched. False means that the message must still go its
// normal way, as for keys meant for a control, such as the arrows on the scroll bar.
bool Win32SettingsDialog::translate(const MSG& msg) {
  if (window_ == nullptr || msg.message != WM_KEYDOWN) return false;
  if (msg.hwnd != window_ && !IsChild(window_, msg.hwnd)) return false;
  if (msg.wParam == VK_TAB) {
    // GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the
    // value negative.
    move_focus(GetKeyState(VK_SHIFT) < 0);
    return true;
  }
  if (msg.wParam == VK_ESCAPE) {
    session_.deliver([this](Program&) { user_closes_dialog(dialog_); });
    return true;
  }
  if (msg.wParam == VK_RETURN) {
    // The focused push button, or else OK, the dialog's default.
    const ControlSpec* focused = design_of(GetFocus());
    const DialogControl button = focused != nullptr && focused->kind == ControlKind::push_button
                                     ? focused->id
                                     : DialogControl::ok_button;
    // A disabled button must not be pressed by Enter; the key then takes its normal way.
    if (!IsWindowEnabled(control(button))) return false;
    session_.deliver([this, button](Program&) { user_presses_button(dialog_, button); });
    return true;
  }
  return false;
}

// Translates the scroll bar's requests into moves of the dialog logic. The bar does not move its
// thumb by itself; the new position appears through show_scroll_value. Codes without a case, such
// as SB_ENDSCROLL, change nothing.
void Win32SettingsDialog::scrolled(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case SB_LINELEFT:
      session_.deliver([this](Program&) { user_scrolls(dialog_, ScrollMove::line_left); });
      break;
    case SB_LINERIGHT:
      session_.deliver([this](Program&) { user_scrolls(dialog_, ScrollMove::line_right); });
      break;
    case SB_PAGELEFT:
      session_.deliver([this](Program&) { user_scrolls(dialog_, ScrollMove::page_left); });
      break;
    case SB_PAGERIGHT:
      session_.deliver([this](Program&) { user_scrolls(dialog_, ScrollMove::page_right); });
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      // The position is read from the bar because the message carries only its low 16 bits, while
      // nTrackPos has all 32.
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(control(DialogControl::speed_bar), SB_CTL, &info);
      const int value = info.nTrackPos;
      session_.deliver([this, value](Program&) { user_drags_thumb(dialog_, value); });
      break;
    }
    case SB_LEFT:
      session_.deliver([this](Program&) { user_drags_thumb(dialog_, kScrollLimits.min); });
      break;
    case SB_RIGHT:
      session_.deliver([this](Program&) { user_drags_thumb(dialog_, kScrollLimits.max); });
      break;
    default:
      break;
  }
}

// Sets the text and background colours in the control's DC and returns the brush for its
// background. The caller does not own the brush: it belongs to brushes_ or to the system. Zero,
// for a window not in the table, makes message fall back to DefWindowProcW.
LRESULT Win32SettingsDialog::colour_control(HDC dc, HWND window) {
  const ControlSpec* design = design_of(window);
  if (design == nullptr) return 0;
  const auto index = static_cast<std::size_t>(design->id);
  SetTextColor(dc,
               design->text_colour ? colour_ref(*design->text_colour) : GetSysColor(COLOR_BTNTEXT));
  if (brushes_[index] != nullptr) {
    SetBkColor(dc, colour_ref(*design->back_colour));
    return reinterpret_cast<LRESULT>(brushes_[index]);
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CALLBACK Win32SettingsDialog::dialog_proc(HWND window, UINT msg, WPARAM wparam,
                                                  LPARAM lparam) {
  // The object arrives as the last argument of CreateWindowExW and is kept in the window's user
  // data. Messages sent before WM_NCCREATE find null there and get the default handling.
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* dialog = reinterpret_cast<Win32SettingsDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (dialog == nullptr) return DefWindowProcW(window, msg, wparam, lparam);
  return dialog->message(window, msg, wparam, lparam);
}

LRESULT CALLBACK Win32SettingsDialog::picture_proc(HWND window, UINT msg, WPARAM wparam,
                                                   LPARAM lparam) {
  if (msg == WM_PAINT) {
    // BeginPaint marks the area as painted, so it must run even without a picture; otherwise
    // WM_PAINT would keep coming.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    auto* picture = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* dialog =
        reinterpret_cast<Win32SettingsDialog*>(GetWindowLongPtrW(GetParent(window), GWLP_USERDATA));
    const double scale = dialog != nullptr ? dialog->picture_scale() : 1.0;
    if (picture != nullptr) {
      BITMAP size{};
      GetObjectW(picture, sizeof size, &size);
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, picture);
      if (scale == 1.0) {
        BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, gdi_rop(Rop::SRCCOPY));
      } else {
        // Each pixel of the picture becomes pixels of its own colours, none blended.
        SetStretchBltMode(dc, COLORONCOLOR);
        // At 144 DPI the scale is 1.5, so a picture 32 pixels wide is drawn 48 wide.
        StretchBlt(dc, 0, 0, static_cast<int>(std::lround(size.bmWidth * scale)),
                   static_cast<int>(std::lround(size.bmHeight * scale)), source, 0, 0, size.bmWidth,
                   size.bmHeight, gdi_rop(Rop::SRCCOPY));
      }
      // A bitmap can be selected into only one memory DC at a time, so it is released before the
      // DC goes.
      SelectObject(source, old);
      DeleteDC(source);
    }
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, msg, wparam, lparam);
}

// Works on the window passed in and not on window_, which is null while the window is being
// created and while close destroys it. A break leads to DefWindowProcW, a return ends the
// handling.
LRESULT Win32SettingsDialog::message(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, back_brush_);
      // A frame is a container with the button-face colour inside; the group box draws only
      // its edge and caption.
      for (const ControlSpec& design : kDialogControls) {
        if (design.kind != ControlKind::frame) continue;
        RECT frame;
        GetWindowRect(control(design.id), &frame);
        // GetWindowRect gives screen coordinates, FillRect needs client ones; the rectangle is
        // converted as its two corner points.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&frame), 2);
        FillRect(dc, &frame, GetSysColorBrush(COLOR_BTNFACE));
      }
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (LRESULT brush =
              colour_control(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
          brush != 0) {
        return brush;
      }
      break;
    case WM_COMMAND: {
      if (HIWORD(wparam) != BN_CLICKED) break;
      // Undoes control_id: 103 gives 3, while IDOK, which is 1, gives -99 and is dropped. The
      // number then indexes the table, so each entry of kDialogControls must stand at the place of
      // its DialogControl value.
      const int id = LOWORD(wparam) - kFirstControlId;
      if (id < 0 || id >= static_cast<int>(kDialogControlCount)) break;
      const ControlSpec& design = kDialogControls[static_cast<std::size_t>(id)];
      const DialogControl which = design.id;
      switch (design.kind) {
        case ControlKind::push_button:
          session_.deliver([this, which](Program&) { user_presses_button(dialog_, which); });
          break;
        case ControlKind::check_box:
          session_.deliver([this, which](Program&) { user_clicks_check(dialog_, which); });
          break;
        case ControlKind::option_button:
          session_.deliver([this, which](Program&) { user_clicks_option(dialog_, which); });
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_DPICHANGED:
      // Moved to a monitor of another density, or its density changed.
      apply_dpi(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lparam) == control(DialogControl::speed_bar)) scrolled(wparam);
      return 0;
    case WM_TIMER:
      if (wparam == kMascotTimer)
        session_.deliver([this](Program&) { mascot_timer_ticked(dialog_); });
      return 0;
    case WM_CLOSE:
      // Closed by the system (there is no close box): as CANCEL, nothing is written.
      session_.deliver([this](Program&) { user_closes_dialog(dialog_); });
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, msg, wparam, lparam);
}

}  // namespace nagiroo::win32
