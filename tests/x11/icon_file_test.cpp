// Reading the icon and the cursor that the X11 front end takes from the embedded pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/embedded_assets.h"
#include "platform/x11/icon_file.h"

namespace nagiroo::x11 {
namespace {

// Decodes the icon and the invisible cursor embedded in the program and checks their size and
// alpha, then feeds the decoder shortened and altered copies of the icon, each of which must give
// an empty result. Pixels are 32-bit values stored row by row with alpha in the top byte, and any
// alpha above zero counts as opaque.
bool opaque(std::uint32_t pixel) {
  return (pixel >> 24) != 0;
}

TEST(IconFile, TheProgramIconIsA32PixelFaceWithTransparentCorners) {
  const auto icon = decode_icon_file(embedded_asset("nagiroo.ico"));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->height, 32);
  // Stops the test on a wrong count, since the indexes below reach 1023.
  ASSERT_EQ(icon->pixels.size(), 32U * 32U);
  // The ends of the first and last rows: 0, 31, 992 and 1023.
  for (const int corner : {0, 31, 32 * 31, 32 * 32 - 1}) {
    EXPECT_FALSE(opaque(icon->pixels[static_cast<std::size_t>(corner)]));
  }
  EXPECT_TRUE(opaque(icon->pixels[16 * 32 + 16]));
}

TEST(IconFile, TheInvisibleCursorHasNoOpaquePixel) {
  const auto cursor = decode_icon_file(embedded_asset("cursor_invisible.cur"));
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->width, 32);
  EXPECT_TRUE(std::none_of(cursor->pixels.begin(), cursor->pixels.end(), opaque));
}

// Every cut-short file and a few damaged headers are refused without reading past the end.
TEST(IconFile, TruncatedOrDamagedFilesAreRefused) {
  const auto bytes = embedded_asset("nagiroo.ico");
  const std::vector<std::uint8_t> whole(bytes.begin(), bytes.end());
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const std::vector<std::uint8_t> cut(whole.begin(),
                                        whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(decode_icon_file(cut)) << "length " << length;
  }
  struct Damage {
    std::size_t at;
    std::uint8_t value;
  };
  // In turn: an unknown file type, a picture count of zero, a wrong picture offset, and a picture
  // size of at least 0x7F000000 bytes, far more than the file holds.
  for (const Damage damage :
       {Damage{2, 3}, Damage{4, 0}, Damage{6 + 12, 0xFF}, Damage{6 + 11, 0x7F}}) {
    std::vector<std::uint8_t> broken = whole;
    broken[damage.at] = damage.value;
    EXPECT_FALSE(decode_icon_file(broken)) << "byte " << damage.at;
  }
}

}  // namespace
}  // namespace nagiroo::x11
