// nagiroo's settings dialog as the program opens it (`nagiroo /c`, in the language of the
// environment), reporting what FLTK draws each caption with, then cancelled:
//   nagiroo_dialog_probe REPORT_FILE
// writes one line per control with a caption, its fields separated by tabs:
//   x y w h        the control's box in the dialog's client area, pixels
//   face size      the family of the face FLTK draws the caption in, and its size in pixels
//   width height   the caption's size as FLTK measures it (fl_measure, in that font)
//   left room      where FLTK starts the caption in the box, and the width it has there
//   missing        the characters the face has no glyph for, as U+XXXX separated by commas
//   caption        the caption as FLTK holds it
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"
#include "platform/linux_services/command_line.h"
#include "platform/posix/user_language.h"
#include "platform/x11/fltk_widgets.h"
#include "platform/x11/front_end.h"
#include "startup/run_program.h"

// FLTK's Xft font of the last fl_font(): the face it draws in. FLTK declares it for its own
// sources only.
extern void* fl_xftfont;

namespace {

std::FILE* report = nullptr;

struct Room {
  int left;
  int width;
};

// Where FLTK 1.3 starts a widget's caption in its box, and the room from there to the inner
// edge of the box's frame.
Room caption_room(const Fl_Widget& widget) {
  const int box_dx = Fl::box_dx(widget.box());
  if (dynamic_cast<const Fl_Light_Button*>(&widget) != nullptr) {
    // After the check box or the option button's circle, as wide as the text's size, 2 pixels
    // in from the frame and 2 before the caption (Fl_Light_Button::draw).
    const int left = box_dx + 2 + widget.labelsize() + 2;
    return {left, widget.w() - left - box_dx};
  }
  if (dynamic_cast<const nagiroo::x11::FrameBox*>(&widget) != nullptr) {
    // 8 pixels in on the top edge, up to the etched edge on the right, 2 pixels wide.
    return {8, widget.w() - 8 - 2};
  }
  // Fl_Widget::draw_label(): inside the box's frame, 3 pixels further in for a caption aligned
  // left or right; a centred one has the whole width.
  const bool aligned_to_a_side = (widget.align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) != 0;
  const int left =
      box_dx + (aligned_to_a_side && widget.w() - Fl::box_dw(widget.box()) > 11 ? 3 : 0);
  return {left, widget.w() - left - box_dx};
}

// The face's family as fontconfig names it in English, where it has such a name.
std::string family_of(const XftFont* font) {
  if (font == nullptr) return "?";
  FcChar8* first = nullptr;
  if (FcPatternGetString(font->pattern, FC_FAMILY, 0, &first) != FcResultMatch) return "?";
  FcChar8* family = nullptr;
  FcChar8* language = nullptr;
  for (int i = 0; FcPatternGetString(font->pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (FcPatternGetString(font->pattern, FC_FAMILYLANG, i, &language) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(language), "en") == 0) {
      return reinterpret_cast<const char*>(family);
    }
  }
  return reinterpret_cast<const char*>(first);
}

std::string missing_glyphs(const char* text) {
  auto* font = static_cast<XftFont*>(fl_xftfont);
  std::string missing;
  const char* end = text + std::strlen(text);
  for (const char* at = text; at < end;) {
    int length = 0;
    const unsigned character = fl_utf8decode(at, end, &length);
    at += length > 0 ? length : 1;
    if (XftCharExists(fl_display, font, character) != 0) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%sU+%04X", missing.empty() ? "" : ",", character);
    missing += name;
  }
  return missing;
}

void describe(const Fl_Widget& widget) {
  const char* caption = widget.label();
  if (caption == nullptr || *caption == '\0') return;
  fl_font(widget.labelfont(), widget.labelsize());
  const std::string family = family_of(static_cast<const XftFont*>(fl_xftfont));
  int width = 0;
  int height = 0;
  widget.measure_label(width, height);
  const Room room = caption_room(widget);
  std::fprintf(report, "%d\t%d\t%d\t%d\t%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n", widget.x(), widget.y(),
               widget.w(), widget.h(), family.c_str(), widget.labelsize(), width, height, room.left,
               room.width, missing_glyphs(caption).c_str(), caption);
}

// Once the dialog is on the screen: the report, then CANCEL.
void report_when_shown(void*) {
  Fl_Window* window = Fl::first_window();
  if (window == nullptr || !window->shown() || window->children() == 0) {
    Fl::repeat_timeout(0.05, &report_when_shown);
    return;
  }
  for (int i = 0; i < window->children(); ++i) describe(*window->child(i));
  std::fclose(report);
  window->do_callback();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nagiroo_dialog_probe REPORT_FILE\n");
    return 2;
  }
  report = std::fopen(argv[1], "w");
  if (report == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  nagiroo::posix::use_user_language();
  Fl::add_timeout(0.05, &report_when_shown);
  const auto command = nagiroo::linux_entry::parse_command_line({"/c"});
  return nagiroo::x11::run(command, nagiroo::load_embedded_sprite_sheets(),
                           nagiroo::random_for_monitor(std::nullopt), nagiroo::Pipeline::damage);
}
