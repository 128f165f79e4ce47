/*
 * Checks the routines that put one sprite frame on a surface through its mask, and the stamping
 * that blackens the background beneath it in mode 2. Expected pictures are built point by point by
 * with_sprite and with_stamp, which do their own clipping, and are compared with the whole surface
 * so that stray pixels are caught too. One table of routines and one of places drive most tests.
 * The last two cover the stacked copies of the sheets, first their layout and then that drawing
 * from them gives the same pixels as drawing from the sheets.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine_fixtures.h"

namespace nagiroo {
namespace {

using test::cell_points;
using test::desktop_picture;
using test::ShowRig;
using test::sprite_colour;

// `background` with the opaque pixels of one frame put on it at (x, y), clipped.
Surface with_sprite(Surface background, SheetId sheet, int frame, int cell, int x, int y) {
  // The surface is taken by value, so the caller's picture stays as it was and can be used again
  // for the next expectation.
  const auto points = cell_points(cell);
  for (std::size_t p = 0; p < points.size(); ++p) {
    const int px = x + points[p].x, py = y + points[p].y;
    if (px < 0 || py < 0 || px >= background.width() || py >= background.height()) continue;
    background.set_pixel(px, py, sprite_colour(sheet, frame, static_cast<int>(p)));
  }
  return background;
}

// `background` blackened under the opaque pixels of one frame at (x, y), clipped.
Surface with_stamp(Surface background, int cell, int x, int y) {
  // No frame number is needed, because the test sheets have their opaque pixels at the same points
  // in all frames.
  for (const auto& pt : cell_points(cell)) {
    const int px = x + pt.x, py = y + pt.y;
    if (px < 0 || py < 0 || px >= background.width() || py >= background.height()) continue;
    background.set_pixel(px, py, kBlack);
  }
  return background;
}

// `draw` takes the frame number and then the cell's width and height; the position comes from the
// scene record. `last_frame` is an index, so the rider's 12 frames give 11. `stamps` tells whether
// the routine marks the background in mode 2, which the walker does not.
struct Routine {
  const char* name;
  void (*draw)(Show&, std::int16_t, std::int16_t, std::int16_t);
  SheetId sheet;
  int cell;
  int last_frame;
  bool stamps;
};

const Routine kRoutines[] = {
    {"rider", draw_rider, SheetId::rider, 100, 11, true},
    {"wipeout_r", draw_wipeout_r, SheetId::wipeout_r, 100, 14, true},
    {"wipeout_l", draw_wipeout_l, SheetId::wipeout_l, 100, 14, true},
    {"walker", draw_walker, SheetId::walker, 84, 4, false},
};

// A place is the cell's top-left corner, so what remains visible depends on the cell size. At
// (-90, -90) the last pixel of a 100-pixel cell lands on (9, 9), while an 84-pixel cell ends at -7
// and is wholly outside.
struct Place {
  int x, y;
};
// Inside, hanging over each edge, and wholly outside a 200 x 150 surface.
const Place kPlaces[] = {{30, 20},   {-40, 10},  {150, 30},   {20, -60}, {40, 120},
                         {-90, -90}, {199, 149}, {-100, 0},   {200, 10}, {0, 150},
                         {5, -100},  {-200, 40}, {-300, -300}};

TEST(MaskedDrawing, EachRoutineDrawsItsOwnSheetOverBlackAndOverAPictureAndStampsOnlyInMode2) {
  for (const Routine& r : kRoutines) {
    for (std::int16_t mode :
         {std::int16_t{0}, std::int16_t{1}, std::int16_t{2}, std::int16_t{3}, std::int16_t{-1}}) {
      for (bool picture : {false, true}) {
        for (const Place& at : kPlaces) {
          for (int frame : {0, 1, r.last_frame}) {
            ShowRig rig(200, 150, mode);
            if (picture) rig.show.background = desktop_picture(200, 150);
            // The routines draw onto the work buffer as they find it. Rebuilding it from the
            // background belongs to render_frame, which is not called here, so the copy is made by
            // hand.
            rig.show.work = rig.show.background;
            // Both expectations start from this copy, since in mode 2 the call below alters the
            // background itself.
            const Surface before = rig.show.background;
            rig.m.pos_x = static_cast<std::int16_t>(at.x);
            rig.m.pos_y = static_cast<std::int16_t>(at.y);
            const SceneRecord m_before = rig.m;
            const auto cell = static_cast<std::int16_t>(r.cell);
            r.draw(rig.show, static_cast<std::int16_t>(frame), cell, cell);

            SCOPED_TRACE(testing::Message() << r.name << " mode " << mode << " picture " << picture
                                            << " frame " << frame << " at " << at.x << "," << at.y);
            ASSERT_EQ(rig.show.work, with_sprite(before, r.sheet, frame, r.cell, at.x, at.y));
            const bool stamp = r.stamps && mode == 2;
            // Outside mode 2, and for the walker in any of these modes, the background must come
            // through without a changed pixel.
            ASSERT_EQ(rig.show.background, stamp ? with_stamp(before, r.cell, at.x, at.y) : before);
            ASSERT_EQ(rig.m, m_before) << "drawing changes no field of the scene record";
          }
        }
      }
    }
  }
}

TEST(MaskedDrawing, TransparentPixelsOfAFrameKeepBlackBlackAndThePictureUnchanged) {
  // Spot checks beside the figure, independent of the helper above.
  for (bool picture : {false, true}) {
    ShowRig rig(200, 150, 1);
    if (picture) rig.show.background = desktop_picture(200, 150);
    rig.show.work = rig.show.background;
    rig.m.pos_x = 10;
    rig.m.pos_y = 20;
    // The cell's corner is at (10, 20), so the white point (5, 3) falls on (15, 23), the black
    // point (7, 2) on (17, 22) and the last point (99, 99) on (109, 119).
    draw_rider(rig.show, 10, 100, 100);
    const Surface& w = rig.show.work;
    const auto bg = [&](int x, int y) { return picture ? test::desktop_colour(x, y) : kBlack; };
    EXPECT_EQ(w.pixel(11, 20), bg(11, 20));
    EXPECT_EQ(w.pixel(10, 21), bg(10, 21));
    EXPECT_EQ(w.pixel(109, 119), sprite_colour(SheetId::rider, 10, 5));  // opaque
    // White is also the colour of the transparent parts of the image, so only the mask can tell
    // this pixel apart from them.
    EXPECT_EQ(w.pixel(15, 23), kWhite) << "opaque white stays white on any background";
    EXPECT_EQ(w.pixel(17, 22), kBlack) << "opaque black stays black on any background";
    EXPECT_EQ(w.pixel(16, 23), bg(16, 23));
  }
}

TEST(MaskedDrawing, DrawMaskedUsesTheCellAtTheGivenSourceColumn) {
  const SpriteSheets sheets = test::make_test_sheets();
  const Surface bg = desktop_picture(120, 90);
  for (int frame : {0, 3, 11}) {
    Surface dst = bg;
    // At (-7, -2) the first two points are cut off, the third lands exactly on (0, 0), and the
    // last falls below the 90 rows. The points (60, 50) and (99, 50) remain, and their colours
    // contain the frame number, so a wrong source column shows.
    draw_masked(dst, {-7, -2, 100, 100}, sheets.pictures[kRiderMask], sheets.pictures[kRiderImage],
                frame * 100);
    EXPECT_EQ(dst, with_sprite(bg, SheetId::rider, frame, 100, -7, -2)) << frame;
  }
}

TEST(SilhouetteStamp, BlackensExactlyUnderOpaquePixelsAndIsIdempotent) {
  const SpriteSheets sheets = test::make_test_sheets();
  for (const Place& at : kPlaces) {
    for (bool picture : {false, true}) {
      // The plain fill is deliberately not black, since a black stamp would be invisible on the
      // default background.
      const Surface bg = picture ? desktop_picture(200, 150) : Surface(200, 150, 0x336699);
      Surface dst = bg;
      // Source column 400 is the start of frame 4 in a sheet of 100-pixel cells.
      stamp_silhouette(dst, {at.x, at.y, 100, 100}, sheets.pictures[kWipeoutRMask], 400);
      const Surface once = dst;
      ASSERT_EQ(once, with_stamp(bg, 100, at.x, at.y)) << at.x << "," << at.y;
      stamp_silhouette(dst, {at.x, at.y, 100, 100}, sheets.pictures[kWipeoutRMask], 400);
      ASSERT_EQ(dst, once) << "a second stamp at the same place changes nothing";
    }
  }
}

TEST(SilhouetteStamp, RepeatedRiderDrawsInMode2ChangeTheBackgroundOnlyOnce) {
  ShowRig rig(200, 150, 2);
  rig.show.background = desktop_picture(200, 150);
  rig.m.pos_x = 50;
  rig.m.pos_y = 30;
  rig.show.work = rig.show.background;
  draw_rider(rig.show, 4, 100, 100);
  const Surface after_one = rig.show.background;
  // This makes sure that the first draw really left a stamp; without it the last comparison would
  // also hold if nothing were ever stamped.
  EXPECT_NE(after_one, desktop_picture(200, 150));
  // The second draw starts from the stamped background, as the next frame of a resting bear would.
  rig.show.work = rig.show.background;
  draw_rider(rig.show, 4, 100, 100);
  EXPECT_EQ(rig.show.background, after_one);
}

TEST(StackedFrames, EachFrameOfASheetIsItsSquareStackedTopToBottom) {
  const SpriteSheets sheets = test::make_test_sheets();
  for (const SheetPicture& picture : kSheetPictures) {
    const auto slot = static_cast<std::size_t>(picture.slot);
    const Surface& sheet = sheets.pictures[slot];
    const Surface& stack = sheets.stacked[slot];
    // Frames are square, so the sheet's height is also the frame width. Pixel (7, 2) of rider
    // frame 3, at (307, 2) in the sheet, belongs at (7, 302) in the stack.
    const int size = sheet.height();
    ASSERT_EQ(stack.width(), size) << picture.file_name;
    ASSERT_EQ(stack.height(), sheet.width()) << picture.file_name;
    for (int frame = 0; frame < sheet.width() / size; ++frame)
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          ASSERT_EQ(stack.pixel(x, frame * size + y), sheet.pixel(frame * size + x, y))
              << picture.file_name << " frame " << frame << " at " << x << "," << y;
  }

  // A width that is not a whole number of frames cannot be stacked, and the slot is then left
  // empty rather than filled with the two whole frames.
  SpriteSheets uneven;
  uneven.pictures[kRiderMask] = Surface(250, 100);  // two and a half frames
  stack_frames(uneven);
  EXPECT_TRUE(uneven.stacked[kRiderMask].empty());
  EXPECT_TRUE(uneven.stacked[kRiderImage].empty()) << "an empty slot stays empty";
}

TEST(StackedFrames, DrawingFromThemGivesThePixelsOfDrawingFromTheSheets) {
  const SpriteSheets& stacked = test::shared_test_sheets();
  SpriteSheets unstacked = stacked;
  // Emptying the stacks forces the routines to draw from the sheets themselves. This is done on a
  // copy, as the shared sheets serve other tests.
  unstacked.stacked = {};
  for (const Routine& r : kRoutines) {
    // At scale 3 the surfaces are three times as large while the positions in the scene record
    // keep the same numbers.
    for (const int scale : {1, 3}) {
      for (const Place& at : kPlaces) {
        for (int frame : {0, 1, r.last_frame}) {
          Surface work[2];
          Surface background[2];
          // Run 0 draws from the stacks and run 1 from the sheets, each with its own record and
          // show so that nothing carries over.
          for (int i = 0; i < 2; ++i) {
            SceneRecord m;
            test::ScriptedRandom random;
            test::FakeScreen screen;
            test::RecordingSink sink;
            Show show{m, i == 0 ? stacked : unstacked, random, screen, sink};
            // Mode 2 brings the stamp into the comparison as well, so both the image and the mask
            // stacks are exercised.
            show.background_mode = 2;
            show.size_screen(200 * scale, 150 * scale, scale);
            show.background = desktop_picture(200 * scale, 150 * scale);
            show.work = show.background;
            m.pos_x = static_cast<std::int16_t>(at.x);
            m.pos_y = static_cast<std::int16_t>(at.y);
            const auto cell = static_cast<std::int16_t>(r.cell);
            r.draw(show, static_cast<std::int16_t>(frame), cell, cell);
            work[i] = show.work;
            background[i] = show.background;
          }
          SCOPED_TRACE(testing::Message() << r.name << " scale " << scale << " frame " << frame
                                          << " at " << at.x << "," << at.y);
          // Only the agreement of the two ways is tested here. Which pixels are right is settled
          // by the earlier tests against pictures built by hand.
          ASSERT_EQ(work[0], work[1]);
          ASSERT_EQ(background[0], background[1]);
        }
      }
    }
  }
}

}  // namespace
}  // namespace nagiroo
