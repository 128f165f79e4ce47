// The fonts of the settings dialog's captions on Windows, for the language of the catalogue in
// use.
#pragma once

#include "platform/win32/windows_api.h"

#include <optional>

#include "settings_dialog/dialog_controls.h"

namespace nagiroo::win32 {

// The font `design`'s caption is drawn in at `dpi` when tr() reads the table of `language`
// (none: English, the source text). In Japanese, and for the captions that are never
// translated, the designed font: its Japanese face or the first stand-in the system has, and
// for the default font the message font's face with the Japanese character set, at 9 points.
// The other translated captions take the system's interface face for their language: in
// Chinese the message font's face if it has the GB2312 character set, else a Chinese face
// (Microsoft YaHei UI and its stand-ins), at the designed sizes; in English and the Latin
// languages the message font itself, with the ANSI character set.
HFONT create_caption_font(const ControlSpec& design, std::optional<LANGID> language, double dpi);

}  // namespace nagiroo::win32
