// Where pixels live: solid surfaces that hold none until drawn into, surfaces over memory a
// display owns, and the show holding the screen no more often than its mode needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/frame_pipeline.h"
#include "engine/random_source.h"
#include "engine_fixtures.h"

namespace nagiroo {
namespace {

using test::desktop_colour;

// Memory handed out as if a display owned it.
class BlockStore final : public PixelStore {
 public:
  // Widening each side to size_t before multiplying keeps the product out of int arithmetic. The
  // zeros make the block read as black until something is drawn.
  BlockStore(int width, int height)
      : memory(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}
  std::uint32_t* pixels() override { return memory.data(); }
  std::vector<std::uint32_t> memory;
};

// Each colour depends on the coordinates alone, so a test can work out an expected pixel with
// desktop_colour(x, y) instead of keeping the picture.
Surface busy_picture(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.set_pixel(x, y, desktop_colour(x, y));
  return s;
}

TEST(SolidSurface, ReadsAsItsColourAndHoldsNoPixelsUntilDrawnInto) {
  Surface solid = Surface::solid(640, 480, 0x123456);
  EXPECT_FALSE(solid.holds_pixels());
  EXPECT_EQ(solid.pixel(639, 479), 0x123456u);
  EXPECT_EQ(solid, Surface(640, 480, 0x123456)) << "equal to the same picture in memory";
  EXPECT_NE(solid, Surface(640, 480, 0x123457));
  // Taken before the fill and the write below, so that its old colour can show at the end that
  // neither of them reached it.
  const Surface copy = solid;
  EXPECT_FALSE(copy.holds_pixels()) << "a copy stays solid";
  solid.fill(kBlack);
  EXPECT_FALSE(solid.holds_pixels()) << "a fill changes the colour only";
  EXPECT_EQ(solid, Surface(640, 480));

  solid.set_pixel(7, 5, 0xABCDEF);
  EXPECT_TRUE(solid.holds_pixels());
  Surface expected(640, 480);
  expected.set_pixel(7, 5, 0xABCDEF);
  EXPECT_EQ(solid, expected) << "the first write keeps the colour everywhere else";
  EXPECT_EQ(copy.pixel(7, 5), 0x123456u) << "the copy is not touched";
}

TEST(SolidSurface, EveryOperationGivesWhatTheSamePictureInMemoryGives) {
  struct Case {
    Rop rop;
    bool solid_source;  // else the destination is the solid one
  };
  // Six cases by three colours. Each one runs the same blit on a solid surface and on its twin in
  // memory, so the twin supplies the expected result and no raster operation is worked out by hand
  // here.
  for (const Case c :
       {Case{Rop::SRCCOPY, true}, Case{Rop::SRCERASE, true}, Case{Rop::SRCINVERT, true},
        Case{Rop::SRCCOPY, false}, Case{Rop::SRCERASE, false}, Case{Rop::SRCINVERT, false}}) {
    for (const std::uint32_t colour : {kBlack, kWhite, 0x5A0FF0u}) {
      SCOPED_TRACE(testing::Message()
                   << "rop " << std::hex << static_cast<std::uint32_t>(c.rop) << " colour "
                   << colour << " solid source " << c.solid_source);
      const Surface picture = busy_picture(50, 40);
      Surface plain(50, 40, colour);
      Surface solid = Surface::solid(50, 40, colour);
      if (c.solid_source) {
        // A blit changes its destination, so each run needs its own copy of the same starting
        // picture.
        Surface into_plain = picture;
        Surface into_solid = picture;
        // Hanging over the edges, from an offset in the source.
        blit(into_plain, {-7, 30, 45, 30}, plain, {3, 2}, c.rop);
        // On the 50 by 40 picture this leaves columns 0 to 37 and rows 30 to 39. The first visible
        // column is 7 into the rectangle, so it reads source column 3 + 7 = 10.
        blit(into_solid, {-7, 30, 45, 30}, solid, {3, 2}, c.rop);
        EXPECT_EQ(into_solid, into_plain);
        EXPECT_FALSE(solid.holds_pixels()) << "reading takes no memory";
      } else {
        // Here the rectangle hangs over the right and top edges: columns 10 to 49 and rows 0 to 24
        // are inside. The first visible row is 5 into it and reads source row 1 + 5 = 6.
        blit(plain, {10, -5, 45, 30}, picture, {2, 1}, c.rop);
        blit(solid, {10, -5, 45, 30}, picture, {2, 1}, c.rop);
        EXPECT_EQ(solid, plain);
      }
    }
  }
}

TEST(StoreSurface, DrawsIntoTheStoreAndCopiesIntoMemoryOfTheirOwn) {
  auto store = std::make_shared<BlockStore>(20, 10);
  Surface over(20, 10, store);
  EXPECT_EQ(over.store(), store.get());
  over.set_pixel(19, 9, 0x102030);
  blit(over, {0, 0, 5, 5}, busy_picture(5, 5), {0, 0}, Rop::SRCCOPY);
  // Pixel (19, 9) is at 9 * 20 + 19 = 199, the last element, which the 5 by 5 blit in the opposite
  // corner leaves alone.
  EXPECT_EQ(store->memory[199], 0x102030u) << "row after row, no gap";
  EXPECT_EQ(store->memory[2 * 20 + 3], desktop_colour(3, 2));

  Surface copy = over;
  EXPECT_EQ(copy.store(), nullptr);
  EXPECT_EQ(copy, over);
  copy.set_pixel(0, 0, kWhite);
  EXPECT_EQ(store->memory[0], desktop_colour(0, 0)) << "drawing into a copy leaves the store";

  const Surface moved = std::move(over);
  EXPECT_EQ(moved.store(), store.get()) << "a move keeps the store";
  // Drops the test's own reference, leaving the surface as the owner. The comparison with
  // store.get() has to come before this, as the pointer is null afterwards.
  store.reset();
  EXPECT_EQ(moved.pixel(19, 9), 0x102030u) << "the surface keeps its store alive";

  // A store may exist and still have no memory to give. The constructor must refuse that as it
  // refuses a null store, so that no surface is left to draw through a null pointer.
  struct NoPixels final : PixelStore {
    std::uint32_t* pixels() override { return nullptr; }
  };
  EXPECT_THROW(Surface(4, 4, std::make_shared<NoPixels>()), std::invalid_argument);
  EXPECT_THROW(Surface(4, 4, nullptr), std::invalid_argument);
}

// Fresh zeroed memory, as a new shared-memory image; it counts the calls that make all of it
// resident.
class FreshStore final : public PixelStore {
 public:
  // The zeros are a precondition here: a surface made with Start::black reads as black without
  // using the store, so the memory must already agree with it.
  FreshStore(int width, int height)
      : memory(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}
  std::uint32_t* pixels() override { return memory.data(); }
  // Counts and leaves the memory alone, which lets the tests tell a small draw (no call) from an
  // overwrite of the whole surface (one call).
  void will_be_overwritten() override { ++overwrites; }
  std::vector<std::uint32_t> memory;
  int overwrites = 0;
};

TEST(StoreSurface, AnUntouchedBlackStoreIsUsedOnlyFromTheFirstWriteOn) {
  using Start = Surface::StoreStart;
  {
    auto store = std::make_shared<FreshStore>(30, 20);
    Surface over(30, 20, store, Start::black);
    EXPECT_FALSE(over.holds_pixels());
    EXPECT_EQ(over, Surface(30, 20));
    EXPECT_EQ(over.store(), store.get());
    blit(over, {0, 0, 30, 20}, Surface::solid(30, 20), {0, 0}, Rop::SRCCOPY);
    EXPECT_FALSE(over.holds_pixels()) << "black onto black changes nothing";
    Surface moved = std::move(over);
    EXPECT_FALSE(moved.holds_pixels()) << "a move keeps it untouched";
    EXPECT_EQ(moved.store(), store.get());
    Surface plain(30, 20);
    const Surface picture = busy_picture(10, 8);
    // Only columns 25 to 29 and rows 0 to 4 are inside the 30 by 20 surface. Its pixel (29, 0)
    // comes from picture pixel (4, 3), and inverting over black leaves that colour as it is.
    blit(moved, {25, -3, 10, 8}, picture, {0, 0}, Rop::SRCINVERT);
    blit(plain, {25, -3, 10, 8}, picture, {0, 0}, Rop::SRCINVERT);
    EXPECT_TRUE(moved.holds_pixels());
    EXPECT_EQ(moved, plain);
    EXPECT_EQ(store->memory[29], plain.pixel(29, 0)) << "drawn in the store itself";
    EXPECT_EQ(store->overwrites, 0) << "a small draw leaves the rest of the pages alone";
  }
  {
    // Overwritten whole: the store is told first, then gets the picture.
    auto store = std::make_shared<FreshStore>(12, 9);
    Surface over(12, 9, store, Start::black);
    const Surface picture = busy_picture(12, 9);
    blit(over, {0, 0, 12, 9}, picture, {0, 0}, Rop::SRCCOPY);
    EXPECT_EQ(store->overwrites, 1);
    EXPECT_EQ(over, picture);
    EXPECT_EQ(store->memory[12 * 9 - 1], picture.pixel(11, 8));
  }
  {
    // Filled with another colour before the first write: the colour reaches the store.
    auto store = std::make_shared<FreshStore>(6, 4);
    Surface over(6, 4, store, Start::black);
    over.fill(0x0000FF);
    EXPECT_FALSE(over.holds_pixels());
    // The first write has to put the fill colour in all the other pixels, since the store still
    // holds zeros. Element 23, checked below, is the last one: 3 * 6 + 5.
    over.set_pixel(0, 0, kWhite);
    Surface expected(6, 4, 0x0000FF);
    expected.set_pixel(0, 0, kWhite);
    EXPECT_EQ(over, expected);
    EXPECT_EQ(store->memory[23], 0x0000FFu);
  }
}

// A window handing out its own image as the work buffer; it remembers what it was shown.
class ImageWindow final : public FrameSink {
 public:
  Surface frame_surface(int width, int height) override {
    // The window and the surface share ownership, so the window can still compare addresses in
    // present() while the show draws into the same memory.
    image = std::make_shared<BlockStore>(width, height);
    return Surface(width, height, image);
  }
  void present(const Surface& frame, const Rect& /*changed*/) override {
    // Once one frame comes from another store this stays false, so a single check after the run
    // covers every frame.
    presented_own_image = presented_own_image && frame.store() == image.get();
    ++frames;
  }
  std::shared_ptr<BlockStore> image;
  bool presented_own_image = true;
  int frames = 0;
};

// A screen that captures into memory of its own, like a shared-memory image.
class StoreScreen final : public ScreenCapture {
 public:
  Surface capture_surface(int width, int height) override {
    ++surfaces;
    store = std::make_shared<BlockStore>(width, height);
    return Surface(width, height, store);
  }
  void capture_screen(Surface& into) override {
    // Compares addresses, not colours: a capture into some other surface would give the same
    // picture but leave this false.
    captured_into_own_store = into.store() == store.get();
    for (int y = 0; y < into.height(); ++y)
      for (int x = 0; x < into.width(); ++x) into.set_pixel(x, y, desktop_colour(x, y));
  }
  std::shared_ptr<BlockStore> store;
  int surfaces = 0;
  bool captured_into_own_store = false;
};

// A window that copies each frame into a picture of its own, as the full pipeline's window.
class CopyWindow final : public FrameSink {
 public:
  void present(const Surface& frame, const Rect& /*changed*/) override { picture = frame; }
  Surface picture;
};

// A show together with what it refers to. It is declared last, so the record, random source,
// screen and window are built before it and destroyed after it.
struct HeldShow {
  HeldShow(std::int16_t mode, Pipeline pipeline, bool plain_buffers)
      : random(77), show{m, test::shared_test_sheets(), random, screen, window} {
    m.scr_w = 320;
    m.scr_h = 200;
    // Mode and pipeline are set before size_buffers(), which takes no arguments, because the
    // buffers it makes depend on the mode: the desktop modes capture a background, the others keep
    // a solid one.
    show.background_mode = mode;
    show.pipeline = pipeline;
    if (plain_buffers) {
      // As the screen was held before: a background of its own, even when black.
      show.work.reset(320, 200);
      show.background.reset(320, 200);
    } else {
      show.size_buffers();
    }
  }
  SceneRecord m;
  SeededRandom random;
  StoreScreen screen;
  ImageWindow window;
  Show show;
};

TEST(ShowBuffers, TheScreenIsHeldOnlyAsOftenAsTheModeNeeds) {
  struct Case {
    std::int16_t mode;
    bool desktop;
  };
  // Only modes 1 and 2 need the desktop. 3 and -1 lie outside the known modes and are expected to
  // behave as 0 does, with a black background and no capture surface.
  for (const Case c :
       {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}, Case{-1, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    HeldShow held(c.mode, Pipeline::damage, false);
    // Same seed, size and mode as the show under test, so both make the same random choices and
    // can be compared tick by tick. Only the pipeline and the buffers differ.
    HeldShow reference(c.mode, Pipeline::full, true);
    EXPECT_EQ(held.show.work.store(), held.window.image.get()) << "the window's own image";
    EXPECT_EQ(held.screen.surfaces, c.desktop ? 1 : 0);
    EXPECT_EQ(held.show.background.holds_pixels(), c.desktop);
    start_show(held.show);
    start_show(reference.show);
    EXPECT_EQ(held.screen.captured_into_own_store, c.desktop) << "captured in place";
    for (int tick = 0; tick < 3000; ++tick) {  // walk-in, paddle-outs, rides, turns
      next_frame(held.show);
      next_frame(reference.show);
      // ASSERT stops at the first tick that differs, since later frames build on it and would only
      // repeat the failure.
      ASSERT_EQ(held.show.work, reference.show.work) << "tick " << tick;
      ASSERT_EQ(held.show.background, reference.show.background) << "tick " << tick;
    }
    EXPECT_EQ(held.show.background.holds_pixels(), c.desktop) << "black stays without pixels";
    EXPECT_TRUE(held.window.presented_own_image);
    // One frame from start_show() and one for each of the 3000 ticks.
    EXPECT_EQ(held.window.frames, 3001);
  }
}

TEST(ShowBuffers, AWindowShowingBlackIsSentOnlyWhatTheFramesDrawOverIt) {
  // The window hands out fresh black memory and shows black until something is put: it is
  // sent only the changed parts, and those must make up every frame.
  struct BlackWindow final : FrameSink {
    Surface frame_surface(int width, int height) override {
      image = std::make_shared<FreshStore>(width, height);
      shown = Surface(width, height);
      return Surface(width, height, image, Surface::StoreStart::black);
    }
    void present(const Surface& frame, const Rect& changed) override {
      if (frames++ == 0) first_change = changed;
      // Copies the changed part alone, at the same place in both pictures. A pixel drawn outside
      // the reported rectangle therefore stays stale in shown and fails the comparison with the
      // work buffer.
      blit(shown, changed, frame, changed.origin(), Rop::SRCCOPY);
    }
    std::shared_ptr<FreshStore> image;
    Surface shown;
    Rect first_change;
    int frames = 0;
  };
  for (const int mode_number : {0, 1, 2}) {
    const auto mode = static_cast<std::int16_t>(mode_number);
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    SceneRecord m;
    m.scr_w = 320;
    m.scr_h = 200;
    SeededRandom random(77);
    StoreScreen screen;
    BlackWindow window;
    Show show{m, test::shared_test_sheets(), random, screen, window};
    show.background_mode = mode;
    show.size_buffers();
    HeldShow reference(mode, Pipeline::full, true);
    start_show(show);
    start_show(reference.show);
    const Rect whole{0, 0, 320, 200};
    if (mode == 0) {
      // In mode 0 the black already on show is the background, so the first change must be smaller
      // than the screen and the store must not be told of an overwrite.
      EXPECT_NE(window.first_change, whole) << "only where the bear is";
      EXPECT_EQ(window.image->overwrites, 0);
    } else {
      EXPECT_EQ(window.first_change, whole) << "the desktop over the black";
      EXPECT_EQ(window.image->overwrites, 1);
    }
    for (int tick = 0; tick < 3000; ++tick) {
      // Comparing before advancing makes tick 0 the frame that start_show() presented.
      ASSERT_EQ(show.work, reference.show.work) << "tick " << tick;
      ASSERT_EQ(window.shown, show.work) << "tick " << tick;
      next_frame(show);
      next_frame(reference.show);
    }
  }
}

TEST(ShowBuffers, ResizingLetsGoOfTheOldImageFirst) {
  // A window with one image at a time can hand out a new one only once the old is let go.
  struct OneImageWindow final : FrameSink {
    Surface frame_surface(int width, int height) override {
      EXPECT_TRUE(image.expired()) << "the old image is still held";
      auto store = std::make_shared<BlockStore>(width, height);
      // The weak pointer watches the image without keeping it alive. Once this function returns,
      // the surface it gave out is the owner, so expired() tells whether the show has let go.
      image = store;
      return Surface(width, height, store);
    }
    void present(const Surface&, const Rect&) override {}
    std::weak_ptr<BlockStore> image;
  } window;
  SceneRecord m;
  SeededRandom random(1);
  StoreScreen screen;
  Show show{m, test::shared_test_sheets(), random, screen, window};
  size_work_buffer(show, 64, 48);
  // The first call finds an empty weak pointer, which counts as expired. This second one passes
  // only if the 64 by 48 surface is released before the window is asked for the next.
  size_work_buffer(show, 80, 60);
  EXPECT_EQ(show.work.width(), 80);
  EXPECT_TRUE(show.needs_full_frame);
}

}  // namespace
}  // namespace nagiroo
