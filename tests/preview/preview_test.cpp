#include <gtest/gtest.h>

#include "program/program_fixture.h"

namespace nagiroo::testing {
namespace {

constexpr std::int32_t kHostWindow = 4660;

class Preview : public ProgramTest {
 protected:
  void start_preview(const std::string& background_mode, Rect rect = {300, 200, 152, 112}) {
    store_settings("0", "20", background_mode);
    host.windows[kHostWindow] = rect;
    start("/p 4660");
  }
  std::uint32_t at(int x, int y) const { return host.still_picture.pixel(x, y); }
};

TEST_F(Preview, PlacesTheWindowInTheHostAndShowsThePictureLast) {
  start_preview("1");
  // The preview looks whether a copy runs, but takes no claim.
  EXPECT_EQ(host.count("other_instance_running"), 1);
  EXPECT_FALSE(host.claimed);
  const FakeSaverWindow& window = host.saver_window;
  EXPECT_EQ(window.parent, kHostWindow);
  EXPECT_EQ(window.area, (Rect{0, 0, 152, 112}));  // over the whole host window
  EXPECT_TRUE(window.shown);
  EXPECT_FALSE(window.on_top);
  EXPECT_FALSE(window.focused);
  // The desktop is taken before the window shows, and the window shows with the picture in it.
  ASSERT_EQ(host.when_captured.size(), 1u);
  EXPECT_FALSE(host.when_captured[0].shown);
  ASSERT_FALSE(host.sightings.empty());
  for (const FakeSaverWindow& seen : host.sightings) {
    EXPECT_EQ(seen.area, (Rect{0, 0, 152, 112}));
    EXPECT_EQ(seen.images, 1);
  }
  EXPECT_EQ(host.still_picture.width(), 152);
  EXPECT_EQ(host.still_picture.height(), 112);
  EXPECT_FALSE(program.saver_on);
  EXPECT_FALSE(program.cursor_confined);
  EXPECT_EQ(program.record.scr_w, 2280);  // twips
  EXPECT_EQ(program.record.scr_h, 1680);
}

struct PreviewCase {
  const char* background_mode;
  bool desktop;  // the screen's top-left shows
  bool trail;    // the silhouette band left of the bear
  bool bear;
};

class PreviewByMode : public Preview, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewByMode, ComposesTheStillPicture) {
  const PreviewCase& c = GetParam();
  start_preview(c.background_mode);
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
  start_preview("0", {0, 0, 3000, 2185});
  EXPECT_EQ(program.record.scr_w, 32767);
  EXPECT_EQ(program.record.scr_h, 32767);
  EXPECT_EQ(host.still_picture.width(), 2184);
  EXPECT_EQ(host.still_picture.height(), 2184);
  EXPECT_EQ(host.count("show_saver_window"), 1);
}

// The record keeps the preview's size in the host's twips, and the window and the picture
// take it back in pixels: at one twip a pixel even the largest screen fits the 16 bits.
TEST_F(Preview, TheSizeGoesThroughTheHostsTwipsPerPixel) {
  const struct {
    double twips_per_pixel;
    Rect host_window;
    std::int16_t record_width, record_height;
    int width, height;
  } cases[] = {
      {15, {300, 200, 152, 112}, 2280, 1680, 152, 112},
      {12, {300, 200, 152, 112}, 1824, 1344, 152, 112},
      {7.5, {0, 0, 151, 111}, 1132, 832, 151, 111},
      {1, {0, 0, 16384, 200}, 16384, 200, 16384, 200},
      {1, {0, 0, 40000, 30}, 32767, 30, 32767, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.twips_per_pixel);
    FakeHost fresh;
    fresh.tpp_x = fresh.tpp_y = c.twips_per_pixel;
    fresh.arguments = "/p 4660";
    fresh.windows[kHostWindow] = c.host_window;
    StartedRun run{fresh, sheets, random};
    EXPECT_EQ(run.program.record.scr_w, c.record_width);
    EXPECT_EQ(run.program.record.scr_h, c.record_height);
    EXPECT_EQ(fresh.saver_window.area, (Rect{0, 0, c.width, c.height}));
    EXPECT_EQ(fresh.still_picture.width(), c.width);
    EXPECT_EQ(fresh.still_picture.height(), c.height);
  }
}

TEST_F(Preview, HostOfNoSizeShowsAnEmptyPicture) {
  start_preview("2", {50, 50, -10, -10});
  EXPECT_EQ(program.record.scr_w, 0);
  EXPECT_TRUE(host.still_picture.empty());
  EXPECT_EQ(host.count("show_saver_window"), 1);
}

}  // namespace
}  // namespace nagiroo::testing
