// The dialog's fonts on X11: its Japanese face, or the stand-in fontconfig has, as FLTK fonts.
#pragma once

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

}  // namespace nagiroo::x11
