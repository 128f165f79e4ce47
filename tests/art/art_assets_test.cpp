// The committed pictures: a fresh generation reproduces them, and they keep the layout the
// engine relies on (sizes, formats, colour tables, colour convention, every frame's box).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "art.h"
#include "engine/bmp_decoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kAssets = NAGIROO_ASSETS_DIR;

// A file that cannot be opened gives an empty result and no error, so callers have to notice the
// emptiness or the mismatch themselves.
Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

nagiroo::BmpPicture load(const std::string& name) {
  const Bytes bytes = read_file(kAssets / name);
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and only fits a void
  // function.
  EXPECT_FALSE(bytes.empty()) << name;
  return nagiroo::decode_bmp(bytes);
}

constexpr std::uint32_t kBlackRgb = 0x000000;
constexpr std::uint32_t kWhiteRgb = 0xFFFFFF;

TEST(ArtFiles, FreshGenerationEqualsCommittedFilesByteForByte) {
  const art::Art generated = art::generate_art();
  std::set<std::string> names;
  for (const art::ArtFile& file : generated.files) {
    names.insert(file.name);
    // Wrapped in EXPECT_TRUE, so a mismatch prints the file's name and not two long byte vectors.
    EXPECT_TRUE(read_file(kAssets / file.name) == file.bytes)
        << file.name << " differs from a fresh generation; run `make art`";
  }
  // Every picture the build embeds comes from the generator.
  for (const fs::directory_entry& entry : fs::directory_iterator(kAssets)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".bmp" || ext == ".ico" || ext == ".cur" || ext == ".png") {
      EXPECT_TRUE(names.contains(entry.path().filename().string())) << entry.path();
    }
  }
}

// The opaque part of a frame in the frame's own pixels, both ends included: {17, 98, 4, 93} is 82
// columns by 90 rows. The order is both x ends, then both y ends, not corner by corner.
struct Box {
  int x0, x1, y0, y1;
  friend bool operator==(const Box&, const Box&) = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages: "17-98,
// 4-93".
void PrintTo(const Box& b, std::ostream* os) {
  *os << b.x0 << "-" << b.x1 << ", " << b.y0 << "-" << b.y1;
}

const std::vector<Box> kRiderBoxes{{17, 98, 4, 93}, {25, 87, 6, 95}, {33, 94, 4, 95},
                                   {34, 78, 2, 95}, {26, 66, 0, 99}, {26, 64, 2, 99},
                                   {31, 72, 1, 98}, {23, 67, 1, 98}, {7, 72, 3, 95},
                                   {0, 82, 5, 93},  {1, 58, 0, 97},  {1, 58, 0, 99}};
const std::vector<Box> kWipeoutRightBoxes{
    {5, 99, 23, 99},  {5, 99, 9, 99},   {0, 99, 0, 99},   {0, 98, 0, 99},   {55, 99, 22, 98},
    {62, 99, 59, 99}, {67, 99, 70, 99}, {58, 97, 52, 99}, {36, 98, 24, 99}, {31, 98, 14, 99},
    {29, 98, 14, 99}, {49, 99, 14, 99}, {48, 99, 14, 99}, {30, 73, 11, 94}, {19, 76, 7, 92}};
const std::vector<Box> kWalkerBoxes{
    {0, 83, 1, 83}, {0, 83, 1, 83}, {0, 83, 2, 83}, {0, 83, 2, 83}, {0, 83, 0, 83}};

// Mirroring the whole strip reverses the frames as well as their columns. The last right box {19,
// 76, 7, 92} becomes the first left one: 99 - 76 = 23 and 99 - 19 = 80 give {23, 80, 7, 92}.
std::vector<Box> left_boxes() {
  std::vector<Box> out;
  for (auto it = kWipeoutRightBoxes.rbegin(); it != kWipeoutRightBoxes.rend(); ++it) {
    out.push_back({99 - it->x1, 99 - it->x0, it->y0, it->y1});
  }
  return out;
}

// One strip of square frames side by side: width is cell times the number of boxes, which a test
// asserts before it uses them.
struct SheetCase {
  std::string name;
  int width, height, cell;
  int mask_bits;
  std::vector<Box> boxes;
  std::set<int> white_frames;  // frames allowed opaque white
};

std::vector<SheetCase> sheet_cases() {
  return {{"rider", 1200, 100, 100, 4, kRiderBoxes, {8, 10, 11}},
          {"wipeout_r", 1500, 100, 100, 1, kWipeoutRightBoxes, {}},
          {"wipeout_l", 1500, 100, 100, 1, left_boxes(), {}},
          {"walker", 420, 84, 84, 1, kWalkerBoxes, {}}};
}

std::vector<std::uint32_t> image_table(const std::string& sheet) {
  // The entries are 0xRRGGBB: six sprite colours, then white up to the 16 of a 4-bit picture. The
  // order counts, because the table is compared entry by entry.
  std::vector<std::uint32_t> t{0x000000, 0x0000FF, 0x00FFFF, 0xA5845A, 0xBDA573, 0xD6B584};
  t.resize(16, kWhiteRgb);
  if (sheet == "walker") t[5] = kWhiteRgb;
  return t;
}

TEST(ArtSheets, FormatsAndColourTables) {
  for (const SheetCase& c : sheet_cases()) {
    SCOPED_TRACE(c.name);
    const nagiroo::BmpPicture image = load(c.name + "_image.bmp");
    const nagiroo::BmpPicture mask = load(c.name + "_mask.bmp");
    EXPECT_EQ(image.surface.width(), c.width);
    EXPECT_EQ(image.surface.height(), c.height);
    EXPECT_EQ(mask.surface.width(), c.width);
    EXPECT_EQ(mask.surface.height(), c.height);
    EXPECT_EQ(image.bits_per_pixel, 4);
    EXPECT_EQ(mask.bits_per_pixel, c.mask_bits);
    EXPECT_EQ(image.palette, image_table(c.name));
    if (c.mask_bits == 1) {
      EXPECT_EQ(mask.palette, (std::vector<std::uint32_t>{kBlackRgb, kWhiteRgb}));
    } else {
      // The rider mask keeps the image's indices under a table that is black for the sprite's
      // colours and white for the rest.
      std::vector<std::uint32_t> t(16, kWhiteRgb);
      // Entries 0 to 5 are the sprite's colours in the image table, so the mask turns exactly
      // those black.
      std::fill(t.begin(), t.begin() + 6, kBlackRgb);
      EXPECT_EQ(mask.palette, t);
      for (std::size_t i = 0; i < mask.indices.size(); ++i) {
        // Opaque white cannot share one index: 0 to 5 are not white in the image, and 6 to 15 are
        // not black in the mask. Such a pixel needs, say, 6 in the image and 0 in the mask, and is
        // the one exception to equal indices.
        const bool retouched = image.palette[image.indices[i]] == kWhiteRgb &&
                               mask.palette[mask.indices[i]] == kBlackRgb;
        if (!retouched) {
          // ASSERT stops at the first bad pixel instead of reporting thousands.
          ASSERT_EQ(mask.indices[i], image.indices[i]) << "pixel " << i;
        }
      }
    }
  }
}

TEST(ArtSheets, ColourConventionAndEveryFramesOpaqueExtent) {
  int frames_checked = 0;
  for (const SheetCase& c : sheet_cases()) {
    SCOPED_TRACE(c.name);
    const nagiroo::BmpPicture image = load(c.name + "_image.bmp");
    const nagiroo::BmpPicture mask = load(c.name + "_mask.bmp");
    // 12 boxes of 100 pixels make the rider's 1200. A missing box would leave a frame unchecked
    // and an extra one would read past the strip's end, so this ends the test first.
    ASSERT_EQ(static_cast<int>(c.boxes.size()) * c.cell, c.width);
    for (std::size_t f = 0; f < c.boxes.size(); ++f) {
      std::optional<Box> box;
      int wrong = 0;
      for (int y = 0; y < c.cell; ++y) {
        for (int x = 0; x < c.cell; ++x) {
          // Column in the whole strip: x 20 of frame 3 in a 100-pixel cell is 320.
          const int sx = static_cast<int>(f) * c.cell + x;
          const std::uint32_t m = mask.surface.pixel(sx, y);
          const std::uint32_t i = image.surface.pixel(sx, y);
          if (m == kWhiteRgb) {
            if (i != kWhiteRgb) ++wrong;  // transparent pixels must not change the picture
            continue;
          }
          // A mask colour that is neither black nor white is an error, yet the pixel still counts
          // towards the box.
          if (m != kBlackRgb) ++wrong;
          if (i == kWhiteRgb && !c.white_frames.contains(static_cast<int>(f))) ++wrong;
          if (!box) box = Box{x, x, y, y};
          box->x0 = std::min(box->x0, x);
          box->x1 = std::max(box->x1, x);
          box->y0 = std::min(box->y0, y);
          box->y1 = std::max(box->y1, y);
        }
      }
      EXPECT_EQ(wrong, 0) << "frame " << f << " breaks the colour convention";
      ASSERT_TRUE(box.has_value()) << "frame " << f << " is empty";
      EXPECT_EQ(*box, c.boxes[f]) << "frame " << f;
      ++frames_checked;
    }
  }
  // 12 rider, 15 right, 15 left and 5 walker frames; a case lost from the list shows up here.
  EXPECT_EQ(frames_checked, 47);
}

TEST(ArtSheets, OpaqueWhiteOnlyInTheSprayAndHighlightFrames) {
  const nagiroo::BmpPicture image = load("rider_image.bmp");
  const nagiroo::BmpPicture mask = load("rider_mask.bmp");
  for (int f : {8, 10, 11}) {
    int white = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = f * 100; x < f * 100 + 100; ++x) {
        // The bool adds 0 or 1. White in these frames is merely allowed by the test above; here at
        // least 4 such pixels are required in each.
        white += mask.surface.pixel(x, y) == kBlackRgb && image.surface.pixel(x, y) == kWhiteRgb;
      }
    }
    EXPECT_GT(white, 3) << "rider frame " << f << " lacks its opaque white";
  }
}

TEST(ArtSheets, LeftWipeoutIsTheRightOneMirroredAsAWholeStrip) {
  const nagiroo::BmpPicture right = load("wipeout_r_image.bmp");
  const nagiroo::BmpPicture left = load("wipeout_l_image.bmp");
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 1500; ++x) {
      // 1499 - x runs over the strip and not within a frame, so frame 0 on the left is frame 14 of
      // the right one mirrored.
      ASSERT_EQ(left.surface.pixel(x, y), right.surface.pixel(1499 - x, y)) << x << "," << y;
    }
  }
}

constexpr std::uint32_t kGround = 0xD6F7A5;

TEST(ArtMascots, TwoBrownBearsOnGreenThatDifferOnlyInTheArmRows) {
  const nagiroo::BmpPicture one = load("mascot_1.bmp");
  const nagiroo::BmpPicture two = load("mascot_2.bmp");
  const std::set<std::uint32_t> allowed{kGround, 0xBDA573, 0xA5845A, 0x0000FF, 0x00FFFF};
  for (const nagiroo::BmpPicture* p : {&one, &two}) {
    ASSERT_EQ(p->bits_per_pixel, 24);
    ASSERT_EQ(p->surface.width(), 49);
    ASSERT_EQ(p->surface.height(), 49);
    // Starts inside out, so the first pixel off the ground sets all four ends; a picture of ground
    // alone keeps these values and fails the check below.
    Box box{49, -1, 49, -1};
    for (int y = 0; y < 49; ++y) {
      for (int x = 0; x < 49; ++x) {
        const std::uint32_t c = p->surface.pixel(x, y);
        EXPECT_TRUE(allowed.contains(c)) << x << "," << y;
        if (c == kGround) continue;
        box = {std::min(box.x0, x), std::max(box.x1, x), std::min(box.y0, y), std::max(box.y1, y)};
      }
    }
    EXPECT_EQ(box, (Box{10, 38, 2, 44}));
  }
  int differing = 0;
  for (int y = 0; y < 49; ++y) {
    for (int x = 0; x < 49; ++x) {
      if (one.surface.pixel(x, y) == two.surface.pixel(x, y)) continue;
      ++differing;
      EXPECT_TRUE(y >= 11 && y <= 28) << "differs outside the arm rows at " << x << "," << y;
    }
  }
  // The lower bound catches two identical pictures, which the loop alone would pass.
  EXPECT_GT(differing, 20);
}

// The single 32x32 16-colour image of a .cur file.
struct IconFile {
  // From the file header: 1 is an icon, 2 a cursor.
  int type = 0;
  std::vector<std::uint32_t> palette;
  std::vector<int> colour;  // 32x32 indices, top row first
  std::vector<bool> transparent;
};

// Reads n bytes, at most 4, as a little-endian number, starting from the highest: 28 00 in hex
// gives 40. Reading past the end throws from at(), which fails the test.
std::uint32_t le(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

IconFile read_icon(const std::string& name) {
  const Bytes b = read_file(kAssets / name);
  IconFile icon;
  // A 6-byte header, then one 16-byte directory entry: size in pixels at 6 and 7, byte count at
  // 14, offset of the data at 18.
  icon.type = static_cast<int>(le(b, 2, 2));
  EXPECT_EQ(le(b, 4, 2), 1u) << "one image";
  EXPECT_EQ(b.at(6), 32);
  EXPECT_EQ(b.at(7), 32);
  const std::size_t at = le(b, 18, 4);
  EXPECT_EQ(le(b, 14, 4), b.size() - at);
  EXPECT_EQ(le(b, at + 4, 4), 32u);
  // The bitmap header counts the colour rows and the mask rows together, so 32 becomes 64.
  EXPECT_EQ(le(b, at + 8, 4), 64u);
  EXPECT_EQ(le(b, at + 14, 2), 4u) << "16 colours";
  std::size_t p = at + 40;
  // Each entry is blue, green, red and an unused byte; three bytes read little-endian come out as
  // 0xRRGGBB.
  for (int i = 0; i < 16; ++i, p += 4) icon.palette.push_back(le(b, p, 3));
  const std::size_t colour = p;
  // 32 pixels of 4 bits take 16 bytes a row, and 32 mask bits take 4, so both are already
  // multiples of 4 and need no padding.
  const std::size_t mask = colour + 32 * 16;
  EXPECT_EQ(mask + 32 * 4, b.size());
  for (int y = 0; y < 32; ++y) {
    const std::size_t row = static_cast<std::size_t>(31 - y);
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t c = b.at(colour + row * 16 + static_cast<std::size_t>(x / 2));
      // The high half is the left pixel: 3A in hex gives 3, then 10.
      icon.colour.push_back(x % 2 == 0 ? c >> 4 : c & 0x0F);
      const std::uint8_t m = b.at(mask + row * 4 + static_cast<std::size_t>(x / 8));
      // Bit 7 is the leftmost: x 10 is bit 5 of byte 1.
      icon.transparent.push_back(((m >> (7 - x % 8)) & 1) != 0);
    }
  }
  return icon;
}

TEST(ArtIcons, TheCursorIsTransparentEverywhere) {
  const IconFile cursor = read_icon("cursor_invisible.cur");
  EXPECT_EQ(cursor.type, 2);
  EXPECT_TRUE(
      std::all_of(cursor.transparent.begin(), cursor.transparent.end(), [](bool t) { return t; }));
  // Where the mask bit is set the colour is XORed onto the screen, so it must be black as well or
  // the pixel would show.
  EXPECT_TRUE(std::all_of(cursor.colour.begin(), cursor.colour.end(),
                          [&](int c) { return cursor.palette[static_cast<std::size_t>(c)] == 0; }));
}

// The pictures of an .ico file: its directory entry and its 32-bit BGRA bitmap with the AND
// mask (or its PNG, at 256 px), top row first.
struct IconPicture {
  int size = 0;
  std::vector<std::uint32_t> rgb;
  std::vector<std::uint8_t> alpha;
  std::vector<bool> masked;  // AND mask bit set
};

std::vector<IconPicture> read_icon_pictures(const std::string& name) {
  const Bytes b = read_file(kAssets / name);
  std::vector<IconPicture> pictures;
  EXPECT_EQ(le(b, 0, 2), 0u);
  EXPECT_EQ(le(b, 2, 2), 1u) << "an icon";
  const std::size_t count = le(b, 4, 2);
  // The data in the reverse order of the directory, the first picture's at the end.
  std::size_t expected_end = b.size();
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t entry = 6 + 16 * n;
    IconPicture picture;
    // A byte cannot hold 256, so the directory writes 0 for it.
    picture.size = b.at(entry) == 0 ? 256 : b.at(entry);
    const auto size = static_cast<std::size_t>(picture.size);
    EXPECT_EQ(b.at(entry + 1), b.at(entry)) << "square";
    EXPECT_EQ(b.at(entry + 2), 0) << "no colour table";
    EXPECT_EQ(le(b, entry + 4, 2), 1u) << "planes";
    EXPECT_EQ(le(b, entry + 6, 2), 32u) << size << " px: 32-bit colour";
    const std::size_t bytes = le(b, entry + 8, 4);
    const std::size_t at = le(b, entry + 12, 4);
    EXPECT_EQ(at + bytes, expected_end) << size << " px: each picture's data before the last";
    expected_end = at;
    // The EXPECT above only records a failure, so this keeps the reads inside the file; the caller
    // gets the pictures read so far.
    if (at + bytes > b.size()) return pictures;
    // The 256 px picture is a PNG, which libpng reads as RGBA.
    if (size == 256) {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      if (png_image_begin_read_from_memory(&image, b.data() + at, bytes) == 0) {
        ADD_FAILURE() << "256 px: no PNG";
        return pictures;
      }
      // The first call fills in format from the file, so the wanted one is set after it and before
      // PNG_IMAGE_SIZE and the second call use it.
      image.format = PNG_FORMAT_RGBA;
      EXPECT_EQ(image.width, size);
      EXPECT_EQ(image.height, size);
      std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
      if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << "256 px: " << image.message;
        return pictures;
      }
      for (std::size_t p = 0; p + 3 < rgba.size(); p += 4) {
        picture.rgb.push_back(std::uint32_t{rgba[p]} << 16 | std::uint32_t{rgba[p + 1]} << 8 |
                              rgba[p + 2]);
        picture.alpha.push_back(rgba[p + 3]);
        picture.masked.push_back(rgba[p + 3] == 0);  // a PNG has no AND mask
      }
      pictures.push_back(std::move(picture));
      continue;
    }
    EXPECT_EQ(le(b, at, 4), 40u);
    EXPECT_EQ(le(b, at + 4, 4), size);
    EXPECT_EQ(le(b, at + 8, 4), 2 * size);
    EXPECT_EQ(le(b, at + 14, 2), 32u);
    EXPECT_EQ(le(b, at + 16, 4), 0u) << "uncompressed";
    const std::size_t colour = at + 40;
    // Mask rows are padded to 4 bytes: 16 pixels give 47 / 32 * 4 = 4, and 48 give 79 / 32 * 4 =
    // 8.
    const std::size_t mask_stride = (size + 31) / 32 * 4;
    const std::size_t mask = colour + size * size * 4;
    EXPECT_EQ(mask + mask_stride * size, at + bytes);
    if (mask + mask_stride * size > b.size()) return pictures;
    for (std::size_t y = 0; y < size; ++y) {
      const std::size_t row = size - 1 - y;  // stored bottom-up
      for (std::size_t x = 0; x < size; ++x) {
        const std::size_t p = colour + (row * size + x) * 4;
        picture.rgb.push_back(le(b, p, 3));
        picture.alpha.push_back(b.at(p + 3));
        const std::uint8_t m = b.at(mask + row * mask_stride + x / 8);
        picture.masked.push_back(((m >> (7 - x % 8)) & 1) != 0);
      }
    }
    pictures.push_back(std::move(picture));
  }
  // expected_end is now the start of the last picture's data; with five pictures the directory
  // ends at 6 + 80 = 86.
  EXPECT_EQ(expected_end, 6 + 16 * count) << "data right after the directory";
  return pictures;
}

// The sizes the shell asks for, 32 first (X11 and older readers take the first picture).
TEST(ArtIcons, TheProgramIconHasEachSizeTheShellShowsIn32BitColour) {
  std::vector<int> sizes;
  for (const IconPicture& picture : read_icon_pictures("nagiroo.ico"))
    sizes.push_back(picture.size);
  EXPECT_EQ(sizes, (std::vector<int>{32, 16, 24, 48, 256}));
}

// At every size: a white face with black lines, a red mouth and grey inner ears, opaque over
// most of the square with its corners clear; alpha and the AND mask agree, and clear pixels
// are black in the colour data.
TEST(ArtIcons, EverySizeIsAWhiteFaceWithBlackLinesAndARedMouth) {
  for (const IconPicture& icon : read_icon_pictures("nagiroo.ico")) {
    SCOPED_TRACE(std::to_string(icon.size) + " px");
    std::set<std::uint32_t> colours;
    // Compared below in proportion to each size, without a division: at 16 px more than 100 of the
    // 256 pixels must be opaque.
    std::size_t opaque = 0;
    for (std::size_t i = 0; i < icon.rgb.size(); ++i) {
      ASSERT_TRUE(icon.alpha[i] == 0 || icon.alpha[i] == 255) << "pixel " << i;
      EXPECT_EQ(icon.masked[i], icon.alpha[i] == 0) << "pixel " << i;
      if (icon.alpha[i] == 0) {
        EXPECT_EQ(icon.rgb[i], 0u) << "pixel " << i;
        continue;
      }
      ++opaque;
      colours.insert(icon.rgb[i]);
    }
    const auto side = static_cast<std::size_t>(icon.size);
    // Row by row from the top: at 32 px these are 0, 31, 992 and 1023.
    for (std::size_t corner : {std::size_t{0}, side - 1, side * (side - 1), side * side - 1}) {
      EXPECT_EQ(icon.alpha[corner], 0) << "corner " << corner;
    }
    // 400 of 1024 at 32 px.
    EXPECT_GT(opaque * 1024, 400 * side * side);
    EXPECT_TRUE(colours.contains(kWhiteRgb));
    EXPECT_TRUE(colours.contains(kBlackRgb));
    EXPECT_TRUE(colours.contains(0xFF0000));
    EXPECT_TRUE(colours.contains(0xC0C0C0) || colours.contains(0x808080));
  }
}

// The 32 px picture, the one a reader of the first picture shows (the X11 dialog), is the
// drawing at its own size in the standard 16 colours, pixel for pixel.
TEST(ArtIcons, The32PixelPictureIsTheDrawingInTheStandardColours) {
  const std::vector<IconPicture> pictures = read_icon_pictures("nagiroo.ico");
  ASSERT_FALSE(pictures.empty());
  const IconPicture& icon = pictures.front();
  ASSERT_EQ(icon.size, 32);
  const art::IconImage drawing = art::program_icon();
  const std::vector<art::Rgb> palette = art::icon_palette();
  for (std::size_t i = 0; i < 32 * 32; ++i) {
    const art::Rgb c = palette.at(drawing.indices[i]);
    // Clear pixels hold 0 in the file whatever index the drawing has there, so they are compared
    // with 0.
    const std::uint32_t rgb =
        drawing.transparent[i] ? 0u : (std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
    EXPECT_EQ(icon.rgb[i], rgb) << "pixel " << i;
    EXPECT_EQ(icon.alpha[i] == 0, static_cast<bool>(drawing.transparent[i])) << "pixel " << i;
  }
}

}  // namespace
