// nagiroo-render run in-process: the trace, the pictures it writes, and what it does with bad
// input.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <map>
#include <memory>

#include "engine/bmp_decoder.h"
#include "engine/preview_picture.h"
#include "headless/render_test_support.h"
#include "picture_files/picture_decoder.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/headless_render.h"
#include "platform/headless/png_writer.h"

namespace nagiroo::test {
namespace {

// The complete trace line of tick 0, compared letter by letter. The walker starts 5 pixels inside
// the right edge, 640 - 5 = 635, and draws=0 says that no random number has been used so far.
constexpr const char* kFirstLine640Seed42 =
    "tick=0 sheet=walker frame=4 x=635 y=395 scene=6 phase=2 step=5 drift=0 drift_tick=0 "
    "seq_tick=0 pos_x=635 pos_y=395 draws=0";

// What read_gif gives back: frames and delays have one entry for each image in the file, in order.
// All of it stays empty when the file could not be read.
struct GifFrames {
  std::vector<Surface> frames;  // as a viewer shows them
  // In hundredths of a second, the unit GIF uses.
  std::vector<int> delays;
  // The size of the global colour table, or 0 when the file has none.
  int colours = 0;
};

// Decodes a GIF with giflib and plays it back: frames laid over the previous one, transparent
// pixels keeping what was there.
GifFrames read_gif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
    return {};
  }
  GifFrames result;
  // Reads the whole file into memory, which fills ImageCount and SavedImages for the loop below.
  // After a failure the handle still has to be closed.
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return {};
  }
  result.colours = gif->SColorMap != nullptr ? gif->SColorMap->ColorCount : 0;
  // One canvas serves the whole animation. An image may cover just the part that changed, so the
  // rest must still be there from the image before.
  Surface canvas(gif->SWidth, gif->SHeight);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    // Set before the extension is read, because an image without a control block leaves these
    // values alone. The constant is -1, which no colour index equals, so nothing is skipped then.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    // An image's own colour table takes precedence over the global one.
    const ColorMapObject* map =
        image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        // The raster is counted from the image's own corner, while the canvas needs Left and Top
        // added. Pixel (0, 0) of an image placed at (10, 20) belongs at (10, 20).
        const int index = image.RasterBits[y * d.Width + x];
        if (index == control.TransparentColor) continue;
        const GifColorType& c = map->Colors[index];
        canvas.set_pixel(d.Left + x, d.Top + y,
                         std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue);
      }
    }
    // This playback is right just for images that stay in place after they are shown. Any other
    // disposal would mean restoring the canvas first, so it is reported as a failure.
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    // Stores a copy, since the canvas goes on changing with the next image.
    result.frames.push_back(canvas);
    result.delays.push_back(control.DelayTime);
  }
  DGifCloseFile(gif, &error);
  return result;
}

// Reads with the program's own decoder. The tests of desktops below check that decoder against
// known pictures, which is what makes it fit for judging the renderer's output.
Surface read_png(const std::string& path) {
  const std::vector<std::uint8_t> bytes = file_bytes(path);
  return decode_picture(bytes, path);
}

void write_png_file(const std::string& path, const Surface& picture) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  // ASSERT works here because the function returns nothing. It leaves this helper alone, so the
  // calling test carries on and fails at its next check.
  ASSERT_TRUE(file);
  write_png(file.get(), picture, path);
}

// The writer needs a stream, so the bytes take a detour through a file. The stream is closed when
// the helper returns, before the file is read.
std::vector<std::uint8_t> png_bytes(const Surface& picture) {
  ScratchFolder scratch;
  write_png_file(scratch.file("p.png"), picture);
  return file_bytes(scratch.file("p.png"));
}

// Six digits with leading zeros, as the renderer names its frames: tick 12 gives frame_000012.png.
std::string frame_name(int tick) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", tick);
  return name;
}

TEST(RenderTrace, FirstLineIsTheWalkersFirstStep) {
  // Zero ticks still give one line, that of the starting state. Its random numbers are not in use
  // yet, so the line depends on the size and not on the seed.
  const RunResult r = run_render({"--size", "640x480", "--seed", "42", "--ticks", "0", "--trace"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kFirstLine640Seed42) + "\n");
  EXPECT_EQ(r.err, "");
}

TEST(RenderTrace, SameSeedSameLinesOtherSeedOtherLines) {
  // 400 ticks at 640 x 480 run past the walk-in, whose end makes the first draws.
  const std::vector<std::string> args = {"--seed", "7", "--ticks", "400", "--trace"};
  const RunResult a = run_render(args);
  const RunResult b = run_render(args);
  const RunResult c = run_render({"--seed", "8", "--ticks", "400", "--trace"});
  ASSERT_EQ(a.status, 0) << a.err;
  const auto lines = lines_of(a.out);
  // Ticks 0 to 400, both included.
  ASSERT_EQ(lines.size(), 401u);
  EXPECT_EQ(lines[400].rfind("tick=400 ", 0), 0u) << lines[400];
  // Without a random draw the seed could not change anything, and the comparison of the two seeds
  // below would prove nothing. A count such as 10 ends in draws=10, which does not contain the
  // text searched for.
  EXPECT_EQ(lines.back().find("draws=0"), std::string::npos) << "no draw in 400 ticks";
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
}

TEST(RenderTrace, EveryLineHasTheFieldsInOrder) {
  const RunResult r = run_render({"--size", "300x200", "--ticks", "300", "--trace"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Kept as a list because the order is part of the format; the map filled below would lose it.
  static const std::vector<std::string> kFields = {
      "tick", "sheet", "frame",      "x",        "y",     "scene", "phase",
      "step", "drift", "drift_tick", "seq_tick", "pos_x", "pos_y", "draws"};
  int tick = 0;
  for (const std::string& line : lines_of(r.out)) {
    std::istringstream in(line);
    std::vector<std::string> names;
    std::map<std::string, std::string> values;
    // Splits the line at blanks and each field at its first equals sign, so values must not
    // contain blanks.
    for (std::string field; in >> field;) {
      const auto eq = field.find('=');
      names.push_back(field.substr(0, eq));
      values[field.substr(0, eq)] = field.substr(eq + 1);
    }
    ASSERT_EQ(names, kFields) << line;
    // The counter moves on with each line, so a missing, doubled or swapped tick fails here.
    EXPECT_EQ(values["tick"], std::to_string(tick++));
    // With no sheet shown, frame is -1 and x and y are 0. Joined as text that makes "-1", "0",
    // "0", which is "-100".
    if (values["sheet"] == "none") {
      EXPECT_EQ(values["frame"] + values["x"] + values["y"], "-100") << line;
    }
  }
  EXPECT_EQ(tick, 301);
}

TEST(RenderOutputs, GifPlaysTheSameFramesAsThePngs) {
  ScratchFolder scratch;
  // On a small screen the walk-in is short: 120 ticks reach the paddle-out and its stamps.
  const RunResult r =
      run_render({"--size", "200x150", "--mode", "2", "--ticks", "120", "--speed", "40", "--gif",
                  scratch.file("a.gif"), "--png-dir", scratch.file("frames")});
  ASSERT_EQ(r.status, 0) << r.err;
  const GifFrames gif = read_gif(scratch.file("a.gif"));
  ASSERT_EQ(gif.frames.size(), 121u);
  // A GIF colour table cannot hold more entries than this.
  EXPECT_LE(gif.colours, 256);
  for (int tick = 0; tick <= 120; ++tick) {
    SCOPED_TRACE(tick);
    // Each PNG is a whole picture, while the GIF frame is the result of playing all images up to
    // this tick. An error in one changed area therefore shows in the frames after it too.
    const Surface png = read_png(scratch.file("frames/" + frame_name(tick)));
    ASSERT_EQ(png.width(), 200);
    ASSERT_EQ(png.height(), 150);
    ASSERT_TRUE(png == gif.frames[static_cast<std::size_t>(tick)]);
    // A speed of 40 milliseconds is 4 hundredths of a second in the GIF.
    EXPECT_EQ(gif.delays[static_cast<std::size_t>(tick)], 4);
  }
  // Mode 2 shows the built-in desktop, and the paddle-out's stamps stay in it.
  const Surface& first = gif.frames.front();
  const Surface& last = gif.frames.back();
  std::size_t black_first = 0, black_last = 0;
  for (std::size_t i = 0; i < first.pixels().size(); ++i) {
    black_first += first.pixels()[i] == kBlack;
    black_last += last.pixels()[i] == kBlack;
  }
  // The screen has 30000 pixels, so fewer than 7500 may be black at first. A screen left black
  // instead of showing a desktop would fail here.
  EXPECT_LT(black_first, first.pixels().size() / 4);
  EXPECT_GT(black_last, black_first + 1000);
  // The last tick is 120, so one frame more would mean that the run went a step too far.
  EXPECT_EQ(scratch.contents().count("frames/" + frame_name(121)), 0u);
}

TEST(RenderScale, AtScaleTwoEveryFrameIsTheEnlargedFrameOfTheHalfSizedScreen) {
  ScratchFolder scratch;
  Surface desktop(200, 150);
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x)
      desktop.set_pixel(x, y, static_cast<std::uint32_t>(x * 0x010203 + y * 0x030107));
  write_png_file(scratch.file("small.png"), desktop);
  // The large desktop is the small one doubled, so the two runs start from matching pictures and
  // can be compared pixel by pixel.
  write_png_file(scratch.file("large.png"), enlarged(desktop, 2));
  // The seed has to be the same in both runs, or the scenes would part at the first random draw.
  const std::vector<std::string> common = {"--mode",  "2",   "--seed", "5",
                                           "--ticks", "120", "--trace"};
  std::vector<std::string> small = {"--size",    "200x150",
                                    "--desktop", scratch.file("small.png"),
                                    "--png-dir", scratch.file("small")};
  std::vector<std::string> large = {"--size",    "400x300",
                                    "--scale",   "2",
                                    "--desktop", scratch.file("large.png"),
                                    "--png-dir", scratch.file("large")};
  small.insert(small.end(), common.begin(), common.end());
  large.insert(large.end(), common.begin(), common.end());
  const RunResult a = run_render(small);
  const RunResult b = run_render(large);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out) << "the scene runs on the same grid";
  for (int tick = 0; tick <= 120; ++tick) {
    SCOPED_TRACE(tick);
    const Surface frame = read_png(scratch.file("large/" + frame_name(tick)));
    // Enlarging the small frame gives the picture expected at scale 2, in which each pixel has
    // become a block of 2 by 2.
    ASSERT_TRUE(frame == enlarged(read_png(scratch.file("small/" + frame_name(tick))), 2));
  }
}

TEST(RenderOutputs, ManyColouredDesktopIsReducedButSheetsStayExact) {
  ScratchFolder scratch;
  Surface desktop(120, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 120; ++x) {
      // Red follows x and green follows y, so all 12000 pixels differ in colour, far more than the
      // 256 of a GIF table. The largest channel value is 238, so none runs over into its
      // neighbour.
      desktop.set_pixel(x, y, static_cast<std::uint32_t>(x * 2 << 16 | y * 2 << 8 | (x + y)));
    }
  }
  write_png_file(scratch.file("d.png"), desktop);
  const RunResult r = run_render({"--size", "120x100", "--mode", "1", "--ticks", "20", "--desktop",
                                  scratch.file("d.png"), "--gif", scratch.file("a.gif"),
                                  "--png-dir", scratch.file("f")});
  ASSERT_EQ(r.status, 0) << r.err;
  const GifFrames gif = read_gif(scratch.file("a.gif"));
  ASSERT_EQ(gif.frames.size(), 21u);
  const SpriteSheets sheets = make_render_sheets();
  // The colours that must come through unchanged, gathered from the same sheets that are drawn.
  std::set<std::uint32_t> sheet_colours;
  for (const Surface& s : sheets.pictures)
    sheet_colours.insert(s.pixels().begin(), s.pixels().end());
  // The start, the middle and the end stand for the whole run and spare a pixel comparison of all
  // 21 frames.
  for (int tick : {0, 10, 20}) {
    const Surface png = read_png(scratch.file("f/" + frame_name(tick)));
    const Surface& shown = gif.frames[static_cast<std::size_t>(tick)];
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 120; ++x) {
        const std::uint32_t want = png.pixel(x, y);
        const std::uint32_t got = shown.pixel(x, y);
        // The PNG gives the true colour. A desktop pixel that happens to have a colour of the
        // sheets falls under the exact rule too, which holds because that colour is in the table.
        if (sheet_colours.count(want) != 0) {
          ASSERT_EQ(got, want) << x << "," << y;
        } else {
          // Blue, green and red are compared one by one, and each may be off by up to 40 of 255.
          // Comparing the whole number would let a small change in red outweigh everything else.
          for (int shift : {0, 8, 16}) {
            const int d =
                static_cast<int>(want >> shift & 0xFF) - static_cast<int>(got >> shift & 0xFF);
            ASSERT_LE(std::abs(d), 40) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(RenderOutputs, DesktopSmallerThanTheScreenFillsItsTopLeftOnly) {
  ScratchFolder scratch;
  const Surface desktop = corner_picture(50, 40);
  scratch.write("d.bmp", bmp24_bytes(desktop));
  // Zero ticks write a single picture, frame 0, before the walker has moved far from the right
  // edge.
  const RunResult r = run_render({"--size", "120x90", "--mode", "1", "--ticks", "0", "--desktop",
                                  scratch.file("d.bmp"), "--png-dir", scratch.file("f")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Surface frame = read_png(scratch.file("f/" + frame_name(0)));
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 110; ++x) {  // right of x 115 the walker's first frame shows
      // Pixel (49, 39) is the last that belongs to the desktop; (50, 39) and (49, 40) must already
      // be black, neither stretched nor repeated.
      ASSERT_EQ(frame.pixel(x, y), x < 50 && y < 40 ? desktop.pixel(x, y) : kBlack)
          << x << "," << y;
    }
  }
}

TEST(RenderOutputs, PreviewIsTheComposedStillPicture) {
  ScratchFolder scratch;
  const Surface desktop = corner_picture(300, 200);
  scratch.write("d.bmp", bmp24_bytes(desktop));
  for (const std::string mode : {"0", "1", "2"}) {
    SCOPED_TRACE(mode);
    const std::string out = scratch.file("p" + mode + ".png");
    const RunResult r = run_render({"--preview", "--size", "152x112", "--mode", mode, "--desktop",
                                    scratch.file("d.bmp"), "--png", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // Made anew for each mode, so that nothing from one preview can carry over to the next.
    PictureScreen screen(desktop);
    // The expected picture comes from the same composing function, called directly. The test thus
    // covers the way around it: the options, the loading of the desktop and the writing of the
    // PNG.
    const Surface expected = compose_preview(static_cast<std::int16_t>(std::stoi(mode)), 152, 112,
                                             make_render_sheets(), screen);
    EXPECT_TRUE(read_png(out) == expected);
  }
}

// The virtual screen counts one twip a pixel, so a preview of the largest size is whole: at
// a display's 15 twips a pixel the record's 16 bits would hold 2184 pixels.
TEST(RenderOutputs, PreviewOfTheLargestSizeIsWhole) {
  ScratchFolder scratch;
  const Surface desktop = corner_picture(300, 200);
  scratch.write("d.bmp", bmp24_bytes(desktop));
  // Each side gets the largest allowed length once, while the other stays at 3 pixels so that the
  // pictures remain small. One pixel more, 16385, is refused in the test of bad input below.
  for (const auto& [width, height] : {std::pair{16384, 3}, std::pair{3, 16384}}) {
    SCOPED_TRACE(width);
    const std::string out = scratch.file("p.png");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const RunResult r = run_render({"--preview", "--size", size, "--mode", "1", "--desktop",
                                    scratch.file("d.bmp"), "--png", out});
    ASSERT_EQ(r.status, 0) << r.err;
    PictureScreen screen(desktop);
    const Surface expected = compose_preview(1, width, height, make_render_sheets(), screen);
    EXPECT_TRUE(read_png(out) == expected);
  }
}

TEST(RenderInput, PngAndBmpDesktopsDecodeAlike) {
  const Surface picture = corner_picture(37, 23);  // odd width: BMP rows carry padding
  // A row of 37 pixels takes 111 bytes in a 24-bit BMP and is filled up to 112. A decoder that
  // missed the extra byte would shift each following row.
  EXPECT_TRUE(decode_picture(png_bytes(picture), "p.png") == picture);
  EXPECT_TRUE(decode_picture(bmp24_bytes(picture), "p.bmp") == picture);
}

TEST(RenderInput, PngWithAlphaIsLaidOverBlack) {
  ScratchFolder scratch;
  // Three pixels: red that is fully transparent, then opaque green and opaque grey. The first has
  // to come out black, which shows that its hidden red is not simply passed on.
  const std::uint8_t rgba[] = {255, 0, 0, 0, 0, 255, 0, 255, 200, 200, 200, 255};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 3;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  // The result is 0 when writing fails. A row step of 0 means that the rows lie close together,
  // and the null pointer stands for no colour table.
  ASSERT_NE(png_image_write_to_file(&image, scratch.file("a.png").c_str(), 0, rgba, 0, nullptr), 0);
  const Surface s = decode_picture(file_bytes(scratch.file("a.png")), "a.png");
  ASSERT_EQ(s.width(), 3);
  EXPECT_EQ(s.pixel(0, 0), kBlack);
  EXPECT_EQ(s.pixel(1, 0), 0x00FF00u);
  EXPECT_EQ(s.pixel(2, 0), 0xC8C8C8u);
}

// Pictures that must be refused, each with the text its error names.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bad_pictures() {
  const std::vector<std::uint8_t> png = png_bytes(corner_picture(64, 48));
  const std::vector<std::uint8_t> bmp = bmp24_bytes(corner_picture(64, 48));
  std::vector<std::uint8_t> png_bad_data = png;
  // The length stays the same and 16 bytes in the middle change, so the file is damaged inside its
  // image data rather than cut short.
  for (std::size_t i = png.size() / 2; i < png.size() / 2 + 16; ++i) png_bad_data[i] ^= 0x5A;
  std::vector<std::uint8_t> bmp_32_bits = bmp;
  // The bit count is at offset 28, after the 14-byte file header and 14 bytes of the info header.
  // The pixel data stays that of a 24-bit file.
  bmp_32_bits[28] = 32;
  std::vector<std::uint8_t> bmp_rle = bmp;
  bmp_rle[30] = 1;  // BI_RLE8
  std::vector<std::uint8_t> bmp_huge = bmp;
  // The width is stored from offset 18 with its low byte first. The 64 there is 0x40, and 0x7F in
  // the next byte makes 32576 pixels, while the data still holds rows of 64.
  bmp_huge[19] = 0x7F;  // width 0x7F40 pixels, far beyond the data
  // The cuts fall at different depths: after the PNG signature, inside the first chunk, inside the
  // BMP headers and inside the pixels. The picture of 16385 by 1 is a sound file and is refused
  // for its size alone.
  return {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
      {"png_signature_only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
      {"png_truncated_header", std::vector<std::uint8_t>(png.begin(), png.begin() + 20)},
      {"png_truncated_data", std::vector<std::uint8_t>(png.begin(), png.end() - 40)},
      {"png_corrupt_data", png_bad_data},
      {"png_too_large", png_bytes(Surface(16385, 1))},
      {"bmp_magic_only", {'B', 'M'}},
      {"bmp_truncated_header", std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 30)},
      {"bmp_truncated_pixels", std::vector<std::uint8_t>(bmp.begin(), bmp.end() - 100)},
      {"bmp_32_bits", bmp_32_bits},
      {"bmp_rle", bmp_rle},
      {"bmp_huge", bmp_huge},
  };
}

TEST(RenderInput, BadDesktopPicturesExitTwoAndWriteNothing) {
  for (const auto& [name, bytes] : bad_pictures()) {
    SCOPED_TRACE(name);
    ScratchFolder scratch;
    scratch.write(name, bytes);
    // The decoder is tried directly first, which tells a fault in it from one in how the program
    // handles its error.
    EXPECT_THROW(decode_picture(bytes, name), BadInput);
    for (const std::string mode : {"0", "2"}) {
      const RunResult r = run_render({"--mode", mode, "--desktop", scratch.file(name), "--gif",
                                      scratch.file("a.gif"), "--png-dir", scratch.file("frames")});
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
      // Neither the GIF nor the frames folder may appear, so the desktop has to be read before an
      // output is created.
      EXPECT_EQ(scratch.contents(), std::set<std::string>{name});
    }
  }
}

TEST(RenderInput, BadPathsExitTwoAndWriteNothing) {
  ScratchFolder scratch;
  scratch.write("plain_file", {'x'});
  std::filesystem::create_directory(scratch.path() / "folder");
  // Taken once for all cases: since each must leave the folder as it was, the next one starts from
  // the same state.
  const std::set<std::string> before = scratch.contents();
  // The case with a good GIF path and a bad frames folder is the telling one: the first output is
  // fine, and still it must not be left behind when the second is refused.
  const std::vector<std::vector<std::string>> cases = {
      {"--desktop", scratch.file("missing.png"), "--trace"},
      {"--desktop", scratch.file("folder"), "--trace"},
      {"--gif", scratch.file("no/such/folder/a.gif")},
      {"--gif", scratch.file("folder")},
      {"--png-dir", scratch.file("plain_file")},
      {"--png-dir", scratch.file("no/such/folder")},
      {"--gif", scratch.file("a.gif"), "--png-dir", scratch.file("plain_file")},
      {"--preview", "--png", scratch.file("no/such/p.png")},
      {"--size", "0x0", "--gif", scratch.file("a.gif")},
      {"--size", "16385x10", "--gif", scratch.file("a.gif")},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const RunResult r = run_render(args);
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
    // A search backwards from position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(r.err.rfind("nagiroo-render: ", 0), 0u) << r.err;
    EXPECT_EQ(scratch.contents(), before);
  }
}

TEST(RenderFailure, AStoppedRenderRemovesItsOutputsAndKeepsTheOldFile) {
  ScratchFolder scratch;
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  scratch.write("a.gif", old);
  // The flag belongs to the whole process and not to one run. It stays set for both runs below,
  // and each of them must end early.
  render_interrupted = true;  // as if Ctrl-C came during the first frame
  RunResult r = run_render(
      {"--gif", scratch.file("a.gif"), "--png-dir", scratch.file("frames"), "--ticks", "50"});
  // By shell custom, 128 plus the number of the signal, which is 2 for an interrupt.
  EXPECT_EQ(r.status, 130);
  // The frames folder did not exist before, so the stopped run has to remove it again, while the
  // old GIF stays until a new one is complete.
  EXPECT_EQ(scratch.contents(), std::set<std::string>{"a.gif"});
  EXPECT_EQ(file_bytes(scratch.file("a.gif")), old);

  // Frames of an earlier run stay as they were.
  std::filesystem::create_directory(scratch.path() / "frames");
  // Now the folder and a frame 0 are there beforehand. The run would write that very name, so the
  // old bytes show that nothing is replaced before the run is complete.
  scratch.write("frames/" + frame_name(0), old);
  r = run_render({"--png-dir", scratch.file("frames"), "--ticks", "50"});
  // Cleared ahead of the checks, so that it cannot stay set and stop the renders of later tests in
  // this process.
  render_interrupted = false;
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(scratch.contents(),
            (std::set<std::string>{"a.gif", "frames", "frames/" + frame_name(0)}));
  EXPECT_EQ(file_bytes(scratch.file("frames/" + frame_name(0))), old);
}

TEST(RenderFailure, UnusableSheetsExitOneAndWriteNothing) {
  ScratchFolder scratch;
  std::ostringstream out, err;
  const std::vector<std::string> args = {"--gif", scratch.file("a.gif"), "--ticks", "5"};
  // The views point into the strings of args, which therefore have to outlive the call.
  const std::vector<std::string_view> views(args.begin(), args.end());
  // Calls the entry point itself, because the usual helper takes arguments alone and this test has
  // to supply the function that makes the sheets.
  const int status =
      render_main(views, []() -> SpriteSheets { throw PictureError("rider_mask.bmp: corrupt"); },
                  {out, err, false, false});
  // Sheets that cannot be used give 1, whereas bad input from the user gives 2 in the tests above.
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.str().find("rider_mask.bmp"), std::string::npos);
  EXPECT_TRUE(scratch.contents().empty());
}

TEST(RenderHelp, PrintsUsageAndExitsZero) {
  const RunResult r = run_render({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--size WxH"), std::string::npos);
  EXPECT_NE(r.out.find("default 1"), std::string::npos);
}

TEST(RenderVersion, PrintsTheProjectVersionAndExitsZero) {
  const RunResult r = run_render({"--version"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The macro is joined to the texts around it by the compiler, so it has to be defined as a
  // quoted string.
  EXPECT_EQ(r.out, "nagiroo-render " NAGIROO_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace nagiroo::test
