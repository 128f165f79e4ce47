#include "platform/x11/fltk_fonts.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <fontconfig/fontconfig.h>

#include <array>
#include <cmath>

#include "platform/x11/fltk_widgets.h"
#include "settings_dialog/dialog_layout.h"

namespace nagiroo::x11 {
namespace {

constexpr double kDefaultFontPoints = 9;  // the dialog's own font, where a control sets none

bool fontconfig_has_family(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// The FLTK fonts of the Japanese face: plain, bold, italic, bold italic.
struct JapaneseFonts {
  std::array<Fl_Font, 4> font{FL_HELVETICA, FL_HELVETICA_BOLD, FL_HELVETICA_ITALIC,
                              FL_HELVETICA_BOLD_ITALIC};
  std::array<std::string, 4> names;  // FLTK keeps pointers to these

  JapaneseFonts() {
    const std::string face = japanese_face_available();
    if (face.empty()) return;
    // FLTK reads the first character of the name as the style: ' ' plain, 'B' bold,
    // 'I' italic, 'P' bold italic.
    constexpr std::array<char, 4> styles{' ', 'B', 'I', 'P'};
    for (std::size_t i = 0; i < 4; ++i) {
      names[i] = styles[i] + face;
      font[i] = static_cast<Fl_Font>(FL_FREE_FONT + static_cast<int>(i));
      Fl::set_font(font[i], names[i].c_str());
    }
  }
  Fl_Font pick(const FontSpec& design) const {
    return font[(design.bold ? 1U : 0U) + (design.italic ? 2U : 0U)];
  }
};

const JapaneseFonts& japanese_fonts() {
  static const JapaneseFonts fonts;
  return fonts;
}

}  // namespace

void apply_font(Fl_Widget& widget, const ControlSpec& design) {
  const FontSpec& font = design.font;
  // Every face the table names is the Japanese one; the default font is the same face, at the
  // dialog's size, so the half-width kana of ignore_mouse_check show too.
  widget.labelfont(japanese_fonts().pick(font));
  widget.labelsize(font_pixels(font.is_default() ? kDefaultFontPoints : font.size_pt));
  if (design.text_colour) widget.labelcolor(fl_colour(*design.text_colour));
}

std::string japanese_face_available() {
  for (const std::string_view face : kJapaneseFaces) {
    const std::string name(face);
    if (fontconfig_has_family(name.c_str())) return name;
  }
  return {};
}

int font_pixels(double points) {
  return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

}  // namespace nagiroo::x11
