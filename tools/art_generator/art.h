// Every picture of the saver, drawn and encoded.
#pragma once

#include <string>
#include <vector>

#include "file_formats.h"
#include "raster.h"
#include "sheets.h"

namespace art {

struct ArtFile {
  std::string name;  // under assets/
  Bytes bytes;
};

struct Art {
  RenderedSheet rider, wipeout_r, wipeout_l, walker;
  std::vector<Rgb> mascot_1, mascot_2;   // 49 x 49
  IconImage icon;                        // the 32 x 32 picture in the standard 16 colours
  std::vector<AlphaPicture> icon_sizes;  // kIconSizes, as nagiroo.ico holds them
  std::vector<ArtFile> files;
};

inline constexpr int kMascotSize = 49;
// The program icon's sizes, as the shell asks for them (small, list, large, extra large views,
// and the tiles): 32 first, the one a reader of a single picture takes.
inline constexpr int kIconSizes[] = {32, 16, 24, 48, 256};
// The sizes of the web page's icons (its manifest's).
inline constexpr int kWebIconSizes[] = {192, 512};
inline constexpr Rgb kMascotGround{214, 247, 165};

std::vector<Rgb> sheet_palette();   // rider and wipe-out images
std::vector<Rgb> walker_palette();  // entry 5 white
std::vector<Rgb> icon_palette();    // the standard 16 colours

// The two mascots differ only in rows 11 to 28.
std::vector<Rgb> mascot_picture(bool right_arm_raised);
IconImage program_icon();
// The same drawing mapped onto `size` x `size` pixels (16 to 256), opaque or transparent.
AlphaPicture program_icon_picture(int size);
// The program icon's drawing at `size` x `size` pixels, as a PNG: the web page's icons.
Bytes program_icon_png(int size);
IconImage invisible_cursor();

// Draws and encodes everything; throws when a picture misses its layout, or, with
// `problems`, lists the frames that do (for working on the drawing).
Art generate_art(std::vector<std::string>* problems = nullptr);

}  // namespace art
