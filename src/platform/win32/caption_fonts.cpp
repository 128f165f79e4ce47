#include "platform/win32/caption_fonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "platform/win32/system_library.h"
#include "platform/win32/text.h"
#include "settings_dialog/dialog_layout.h"

namespace nagiroo::win32 {
namespace {

// Faces with the Chinese (GB2312) characters, the system's own interface face first, then
// the stand-ins of systems without it.
constexpr std::array<std::string_view, 7> kChineseFaces{
    "Microsoft YaHei UI", "Microsoft YaHei",    "SimSun", "NSimSun", "WenQuanYi Micro Hei",
    "Noto Sans CJK SC",   "Droid Sans Fallback"};

// The point size of the default font in the designed captions.
constexpr double kDefaultFontPoints = 9.0;

int CALLBACK note_font_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool font_installed(const std::wstring& face, BYTE charset) {
  LOGFONTW query{};
  query.lfCharSet = charset;
  face.copy(query.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &query, note_font_found, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

std::span<const std::string_view> stand_ins(BYTE charset) {
  if (charset == SHIFTJIS_CHARSET) return kJapaneseFaces;
  if (charset == GB2312_CHARSET) return kChineseFaces;
  return {};
}

// The face asked for if it has `charset`, or the first stand-in the system has; the font
// mapper has the last word when none is there.
std::wstring installed_face(const std::wstring& face, BYTE charset) {
  if (font_installed(face, charset)) return face;
  for (const std::string_view stand_in : stand_ins(charset)) {
    const std::wstring name = widen(stand_in);
    if (font_installed(name, charset)) return name;
  }
  return face;
}

void set_face(LOGFONTW& font, const std::wstring& face) {
  const std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  face.copy(font.lfFaceName, length);
  font.lfFaceName[length] = L'\0';
}

// SystemParametersInfoForDpi, where user32.dll has it (Windows 10 version 1607 on).
using ParametersForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

ParametersForDpi parameters_for_dpi() {
  static const ParametersForDpi function =
      system_function<ParametersForDpi>(L"user32.dll", "SystemParametersInfoForDpi");
  return function;
}

// The message font as the system sets it for `dpi`; before Windows 10 the system's own, at the
// system's DPI.
LOGFONTW message_font(double dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  const ParametersForDpi for_dpi = parameters_for_dpi();
  if (for_dpi == nullptr || !for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                     static_cast<UINT>(std::lround(dpi)))) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  }
  return metrics.lfMessageFont;
}

LONG pixel_height(double points, double dpi) {
  return -static_cast<LONG>(std::lround(points * dpi / 72.0));
}

// A font of `font`'s size and style in `face`, with `charset`.
HFONT sized_font(const FontSpec& font, const std::wstring& face, BYTE charset, double dpi) {
  return CreateFontW(pixel_height(font.size_pt, dpi), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL,
                     font.italic ? TRUE : FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     face.c_str());
}

HFONT designed_font(const FontSpec& font, double dpi) {
  if (font.is_default()) {
    // The platform's dialog font, asked for with the Japanese character set so that the
    // font mapper picks a face that has the captions' characters.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW face = metrics.lfMessageFont;
    set_face(face, installed_face(face.lfFaceName, SHIFTJIS_CHARSET));
    face.lfHeight = pixel_height(kDefaultFontPoints, dpi);
    face.lfWidth = 0;
    face.lfWeight = FW_NORMAL;
    face.lfItalic = FALSE;
    face.lfCharSet = SHIFTJIS_CHARSET;
    return CreateFontIndirectW(&face);
  }
  const auto charset = static_cast<BYTE>(font.charset);
  return sized_font(font, installed_face(widen(font.face), charset), charset, dpi);
}

HFONT chinese_font(const FontSpec& font, double dpi) {
  const std::wstring face = installed_face(message_font(dpi).lfFaceName, GB2312_CHARSET);
  FontSpec sized = font;
  if (font.is_default()) sized.size_pt = kDefaultFontPoints;
  return sized_font(sized, face, GB2312_CHARSET, dpi);
}

HFONT latin_font(const FontSpec& font, double dpi) {
  LOGFONTW face = message_font(dpi);
  face.lfWidth = 0;
  if (font.bold) face.lfWeight = FW_BOLD;
  if (font.italic) face.lfItalic = TRUE;
  face.lfCharSet = ANSI_CHARSET;
  return CreateFontIndirectW(&face);
}

}  // namespace

HFONT create_caption_font(const ControlSpec& design, std::optional<LANGID> language, double dpi) {
  const WORD primary = language ? PRIMARYLANGID(*language) : LANG_ENGLISH;
  if (!design.translated || primary == LANG_JAPANESE) return designed_font(design.font, dpi);
  if (primary == LANG_CHINESE) return chinese_font(design.font, dpi);
  return latin_font(design.font, dpi);
}

}  // namespace nagiroo::win32
