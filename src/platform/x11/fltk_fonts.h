// The dialog's fonts on X11, as FLTK fonts, for the language of the catalogue in use: the
// Japanese face (or the stand-in fontconfig has) for a Japanese dialog and for the captions
// that stand as designed in every language; a plain sans-serif face of the language that has
// every glyph of its captions for the translated captions of any other.
#pragma once

#include <FL/Enumerations.H>

#include <string>

#include "settings_dialog/dialog_controls.h"

class Fl_Widget;

namespace nagiroo::x11 {

// The first face of kJapaneseFaces that fontconfig has; empty when it has none.
std::string japanese_face_available();

// FLTK font size in pixels for a size in points on a 96 dpi screen.
int font_pixels(double points);

// Gives a widget the font and the text colour of its control.
void apply_font(Fl_Widget& widget, const ControlSpec& design);

// The font of the dialog's message boxes: the face its translated captions are drawn in.
Fl_Font message_font();

}  // namespace nagiroo::x11
