// text_size_hook.dll: measures the captions of a window's controls in their own fonts, from
// inside the process that owns the window (win_probe text-sizes hooks it into the window's
// thread). For each child window with a caption, one line: class, position and size in the
// window's client area, style, "extent W H" (GetTextExtentPoint32W of the caption), the font's
// em height (its height less the internal leading), half the width of its digit 0, how many
// of the caption's characters have no glyph in the face, the face GDI chose, the dpi, the
// caption (UTF-8, a line break as \n). The lines go back to the window named by the message's
// wParam, as WM_COPYDATA.
// It also plays Windows moving a window to a monitor of another density: "NagirooSuggestRect"
// (wParam: left and top, lParam: right and bottom) keeps the rectangle to suggest, and
// "NagirooDpiChange" (wParam: the DPI) sends the window WM_DPICHANGED with it.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

struct Report {
  HWND parent;
  std::string lines;
};

BOOL CALLBACK measure_control(HWND control, LPARAM data) {
  auto* report = reinterpret_cast<Report*>(data);
  wchar_t text[512] = {};
  GetWindowTextW(control, text, 512);
  const std::wstring caption = text;
  if (GetParent(control) != report->parent || caption.empty()) return TRUE;
  wchar_t class_name[64] = {};
  GetClassNameW(control, class_name, 64);
  RECT area{};
  GetWindowRect(control, &area);
  MapWindowPoints(nullptr, report->parent, reinterpret_cast<POINT*>(&area), 2);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  INT digit = 0;
  GetCharWidth32W(dc, L'0', L'0', &digit);
  std::wstring glyphs(caption.size(), L'\0');
  GetGlyphIndicesW(dc, caption.c_str(), static_cast<int>(caption.size()),
                   reinterpret_cast<WORD*>(glyphs.data()), GGI_MARK_NONEXISTING_GLYPHS);
  int missing = 0;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // A line break is no character to draw.
    if (glyphs[i] == 0xFFFF && caption[i] != L'\n' && caption[i] != L'\r') ++missing;
  }
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  char line[1024];
  std::snprintf(
      line, sizeof line,
      "%s|%ld %ld %ld %ld|style %08lx|extent %ld %ld|em %ld|half-digit %d|missing %d|"
      "face %s|dpi %d|",
      utf8(class_name).c_str(), area.left, area.top, area.right - area.left, area.bottom - area.top,
      static_cast<unsigned long>(GetWindowLongW(control, GWL_STYLE)), extent.cx, extent.cy,
      metrics.tmHeight - metrics.tmInternalLeading, digit / 2, missing, utf8(face).c_str(), dpi);
  std::string shown = utf8(caption);
  for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at)) {
    shown.replace(at, 1, "\\n");
  }
  report->lines += line + shown + "\n";
  return TRUE;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    text_size_hook(int code, WPARAM wparam, LPARAM lparam) {
  static const UINT kAsk = RegisterWindowMessageW(L"NagirooTextSizes");
  static const UINT kSuggestRect = RegisterWindowMessageW(L"NagirooSuggestRect");
  static const UINT kDpiChange = RegisterWindowMessageW(L"NagirooDpiChange");
  static RECT suggested{};
  auto* message = reinterpret_cast<MSG*>(lparam);
  if (code == HC_ACTION && wparam == PM_REMOVE && message->message == kSuggestRect) {
    suggested = {
        static_cast<SHORT>(LOWORD(message->wParam)), static_cast<SHORT>(HIWORD(message->wParam)),
        static_cast<SHORT>(LOWORD(message->lParam)), static_cast<SHORT>(HIWORD(message->lParam))};
    message->message = WM_NULL;
  }
  if (code == HC_ACTION && wparam == PM_REMOVE && message->message == kDpiChange) {
    const auto dpi = static_cast<WORD>(message->wParam);
    SendMessageW(message->hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    message->message = WM_NULL;
  }
  if (code == HC_ACTION && wparam == PM_REMOVE && message->message == kAsk) {
    Report report{message->hwnd, {}};
    EnumChildWindows(message->hwnd, measure_control, reinterpret_cast<LPARAM>(&report));
    COPYDATASTRUCT data{};
    data.cbData = static_cast<DWORD>(report.lines.size());
    data.lpData = report.lines.data();
    SendMessageW(reinterpret_cast<HWND>(message->wParam), WM_COPYDATA,
                 reinterpret_cast<WPARAM>(message->hwnd), reinterpret_cast<LPARAM>(&data));
    message->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
