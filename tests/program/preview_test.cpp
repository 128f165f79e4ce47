/*
 * Checks the preview mode, which draws one still picture in a window that another program owns.
 * The tests register that window's bounds with the fake host, start with /p and its handle, then
 * read the log, the program's record and the copied picture. Sizes appear in pixels and in twips,
 * at the fake's 15 twips to a pixel.
 */
#include <gtest/gtest.h>

#include "program/program_fixture.h"

namespace nagiroo::testing {
namespace {

constexpr std::int32_t kHostWindow = 4660;

class Preview : public ProgramTest {
 protected:
  void start_preview(const std::string& shadow_mode, Rect rect = {300, 200, 152, 112}) {
    // Settings and bounds must be in place first, because the start reads them and finishes the
    // picture before it returns.
    store_settings("0", "20", shadow_mode);
    host.windows[kHostWindow] = rect;
    start("/p 4660");
  }
  std::uint32_t at(int x, int y) const { return host.still_picture.pixel(x, y); }
};

TEST_F(Preview, PlacesTheWindowInTheHostAndShowsThePictureLast) {
  start_preview("1");
  // The move goes to 0 0 and not 300 200, because the place counts from the parent. The size is in
  // twips: 152 x 15 = 2280 and 112 x 15 = 1680.
  const CallLog expected{
      "other_instance_running",  // the preview looks, but takes no claim
      "get_setting mouse mode",
      "get_setting tiko speed",
      "get_setting kage mode",
      "window_bounds 4660",
      "create_saver_window",
      "embed_saver_window 4660",
      "move_saver_window 0 0",
      "resize_saver_window 2280 1680",
      "place_control background_buffer 152 112 0 0",
      "capture_screen 152 112",
      "present_still_picture 152 112",
      "show_saver_window",
  };
  EXPECT_EQ(host.log, expected);
  EXPECT_FALSE(program.record.saver_on);
  EXPECT_EQ(program.record.scr_w, 2280);
  EXPECT_EQ(program.record.scr_h, 1680);
}

struct PreviewCase {
  const char* shadow_mode;
  bool desktop;  // the screen's top-left shows
  bool trail;    // the silhouette band left of the bear
  bool bear;
};

class PreviewByMode : public Preview, public ::testing::WithParamInterface<PreviewCase> {};

// The bear's pixel (70, 55) is (45, 45) within a frame at (25, 10), inside the opaque square. The
// trail's pixel (20, 55) tells something just in modes 1 and 2, since without a desktop it is
// black either way.
TEST_P(PreviewByMode, ComposesTheStillPicture) {
  const PreviewCase& c = GetParam();
  start_preview(c.shadow_mode);
  // Away from every sprite: black or the desktop, unscaled.
  EXPECT_EQ(at(140, 100), c.desktop ? desktop_pixel(140, 100) : kBlack);
  EXPECT_EQ(at(0, 0), c.desktop ? desktop_pixel(0, 0) : kBlack);
  // Under the trail's stamps only (the test frames are opaque at 40-59 of their cell).
  EXPECT_EQ(at(20, 55), c.trail || !c.desktop ? kBlack : desktop_pixel(20, 55));
  // Rider frame 0 at (25, 10).
  EXPECT_EQ(at(70, 55), c.bear ? kSheetColour : (c.desktop ? desktop_pixel(70, 55) : kBlack));
  EXPECT_EQ(host.count("capture_screen 152 112"), c.desktop ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PreviewByMode,
                         ::testing::Values(PreviewCase{"0", false, false, true},
                                           PreviewCase{"1", true, false, true},
                                           PreviewCase{"2", true, true, true},
                                           PreviewCase{"3", false, false, false},
                                           PreviewCase{"-1", false, false, false}));

TEST_F(Preview, SmallHostCutsTheBearOff) {
  // The bear's opaque square would start at (65, 50), beyond this 60 x 30 picture.
  start_preview("0", {0, 0, 60, 30});
  EXPECT_EQ(host.still_picture.width(), 60);
  EXPECT_EQ(host.still_picture.height(), 30);
  EXPECT_EQ(at(59, 0), kBlack);
}

TEST_F(Preview, MissingHostWindowEndsAtOnce) {
  store_settings("0", "20", "1");
  start("/p 777");
  EXPECT_EQ(host.since_last("window_bounds 777"), (CallLog{"window_bounds 777", "end_program"}));
  EXPECT_EQ(host.count("create_saver_window"), 0);
  EXPECT_TRUE(program.ended);
}

TEST_F(Preview, HostTooLargeForSixteenBitTwipsIsHeldAtTheLargestThatFits) {
  // Both sides overflow: 3000 x 15 = 45000 and 2185 x 15 = 32775, the first height past 32767.
  // Held there, 32767 / 15 = 2184.47 leaves 2184 whole pixels.
  start_preview("0", {0, 0, 3000, 2185});
  EXPECT_EQ(program.record.scr_w, 32767);
  EXPECT_EQ(program.record.scr_h, 32767);
  EXPECT_EQ(host.still_picture.width(), 2184);
  EXPECT_EQ(host.still_picture.height(), 2184);
  EXPECT_EQ(host.count("show_saver_window"), 1);
}

TEST_F(Preview, HostOfNoSizeShowsAnEmptyPicture) {
  // A negative size is found like any other, so the start goes on with 0 and still shows the
  // window.
  start_preview("2", {50, 50, -10, -10});
  EXPECT_EQ(program.record.scr_w, 0);
  EXPECT_TRUE(host.still_picture.empty());
  EXPECT_EQ(host.count("show_saver_window"), 1);
}

}  // namespace
}  // namespace nagiroo::testing
