#include "platform/x11/fltk_fonts.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <fontconfig/fontconfig.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/user_language.h"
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

struct CharSetDeleter {
  void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

// The characters of a UTF-8 text.
std::unique_ptr<FcCharSet, CharSetDeleter> characters_of(std::string_view text) {
  std::unique_ptr<FcCharSet, CharSetDeleter> set(FcCharSetCreate());
  const auto* at = reinterpret_cast<const FcChar8*>(text.data());
  int left = static_cast<int>(text.size());
  while (left > 0) {
    FcChar32 character = 0;
    const int length = FcUtf8ToUcs4(at, &character, left);
    if (length <= 0) break;
    FcCharSetAddChar(set.get(), character);
    at += length;
    left -= length;
  }
  return set;
}

// One face as FLTK fonts: plain, bold, italic, bold italic, from FLTK's font `first` on; the
// Helvetica FLTK has built in where there is no face.
class FaceFonts {
 public:
  FaceFonts(const std::string& face, Fl_Font first) {
    if (face.empty()) return;
    // FLTK reads the first character of the name as the style: ' ' plain, 'B' bold,
    // 'I' italic, 'P' bold italic.
    constexpr std::array<char, 4> styles{' ', 'B', 'I', 'P'};
    for (std::size_t i = 0; i < 4; ++i) {
      names_[i] = styles[i] + face;
      font_[i] = static_cast<Fl_Font>(first + static_cast<int>(i));
      Fl::set_font(font_[i], names_[i].c_str());
    }
  }
  // FLTK keeps pointers to the names.
  FaceFonts(const FaceFonts&) = delete;
  FaceFonts& operator=(const FaceFonts&) = delete;

  Fl_Font pick(const FontSpec& design) const {
    return font_[(design.bold ? 1U : 0U) + (design.italic ? 2U : 0U)];
  }

 private:
  std::array<Fl_Font, 4> font_{FL_HELVETICA, FL_HELVETICA_BOLD, FL_HELVETICA_ITALIC,
                               FL_HELVETICA_BOLD_ITALIC};
  std::array<std::string, 4> names_;
};

// The family of the face fontconfig draws `text` in for `language` (a catalogue's Language:
// field, "de", "pt_BR"...; empty for English): its sans-serif face for that language,
// preferring one with a glyph for every character of `text`. Empty when it has no face.
std::string sans_face_for(std::string_view language, std::string_view text) {
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  // fontconfig names languages as RFC 3066 does ("pt-br", "zh-cn").
  const std::string name = language.empty() ? std::string("en") : std::string(language);
  if (FcChar8* normal = FcLangNormalize(reinterpret_cast<const FcChar8*>(name.c_str()))) {
    FcPatternAddString(pattern.get(), FC_LANG, normal);
    FcStrFree(normal);
  }
  // The characters weigh more than the family: a face without some of them comes last.
  const auto characters = characters_of(text);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, characters.get());
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* family = nullptr;
  if (match == nullptr || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
    return {};
  }
  return reinterpret_cast<const char*>(family);
}

// The text of every translated caption, in the language of the catalogue in use.
std::string translated_captions() {
  std::string text;
  for (const ControlSpec& design : kDialogControls) {
    if (design.translated) text += shown_caption(design);
  }
  return text;
}

// The face of the translated captions; empty: the designed one.
std::string translated_face() {
  const std::string language = posix::catalogue_language();
  // A Japanese dialog is drawn as it always was.
  if (language == "ja" || language.starts_with("ja_")) return {};
  return sans_face_for(language, translated_captions());
}

// The dialog's fonts for the language of the catalogue in use.
class DialogFonts {
 public:
  DialogFonts() : designed_(japanese_face_available(), FL_FREE_FONT) {
    const std::string face = translated_face();
    if (!face.empty()) translated_.emplace(face, FL_FREE_FONT + 4);
  }
  // The faces the table names, and the dialog's default font.
  const FaceFonts& designed() const { return designed_; }
  const FaceFonts& translated() const { return translated_ ? *translated_ : designed_; }

 private:
  FaceFonts designed_;
  std::optional<FaceFonts> translated_;
};

const DialogFonts& dialog_fonts() {
  static const DialogFonts fonts;
  return fonts;
}

}  // namespace

void apply_font(Fl_Widget& widget, const ControlSpec& design) {
  const FontSpec& font = design.font;
  // Every face the table names is the Japanese one; the default font is the same face, at the
  // dialog's size, so the half-width kana of ignore_mouse_check show too. A translated caption
  // takes its language's face at the same size.
  const FaceFonts& faces =
      design.translated ? dialog_fonts().translated() : dialog_fonts().designed();
  widget.labelfont(faces.pick(font));
  widget.labelsize(font_pixels(font.is_default() ? kDefaultFontPoints : font.size_pt));
  if (design.text_colour) widget.labelcolor(fl_colour(*design.text_colour));
}

Fl_Font message_font() {
  return dialog_fonts().translated().pick(kDefaultFont);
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
