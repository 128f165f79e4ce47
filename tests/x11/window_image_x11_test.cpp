// The window's persistent image: what it sends of black it was never drawn in, and what it
// puts after an exposure, must leave the window showing exactly the image.
#include <gtest/gtest.h>
// gtest first: Xlib defines None.
#include <X11/Xlib.h>

#include "platform/x11/window_image.h"
#include "x11_fixture.h"

namespace nagiroo::x11test {
namespace {

class WindowImageTest : public X11Test {
 protected:
  WindowImageTest() {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display(), DefaultScreen(display()));
    attributes.override_redirect = True;
    window_ = XCreateWindow(display(), DefaultRootWindow(display()), 0, 0, kWidth, kHeight, 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWOverrideRedirect, &attributes);
    image_ = std::make_unique<x11::WindowImage>(display(), window_, kWidth, kHeight);
  }
  ~WindowImageTest() override {
    image_.reset();
    XDestroyWindow(display(), window_);
    XSync(display(), False);
  }
  void map() {
    XMapRaised(display(), window_);
    XSync(display(), False);
    image_->set_mapped(true);
  }
  static void draw_square(Surface& frame, int x, int y, std::uint32_t colour) {
    blit(frame, {x, y, 10, 10}, Surface(10, 10, colour), {0, 0}, Rop::SRCCOPY);
  }

  static constexpr int kWidth = 200;
  static constexpr int kHeight = 150;
  Window window_ = None;
  std::unique_ptr<x11::WindowImage> image_;
};

TEST_F(WindowImageTest, ShowsEveryFrameWhateverWasSentOfItsBlack) {
  map();
  Surface frame = image_->frame_surface(kWidth, kHeight);
  EXPECT_FALSE(frame.holds_pixels()) << "a new image is black and untouched";
  image_->present(frame, frame.bounds());  // black over black: nothing to send
  Surface expected(kWidth, kHeight);
  EXPECT_TRUE(screen_shows(expected, 0, 0));

  draw_square(frame, 20, 30, 0xFF8000);
  draw_square(expected, 20, 30, 0xFF8000);
  image_->present(frame, {20, 30, 10, 10});
  XSync(display(), False);
  EXPECT_TRUE(screen_shows(expected, 0, 0));

  // Asked again, it hands out the frame it holds, not a black one.
  frame = Surface();
  frame = image_->frame_surface(kWidth, kHeight);
  EXPECT_TRUE(frame.holds_pixels());
  EXPECT_EQ(frame, expected);

  // The server paints the background over it; a repaint brings the frame back.
  XClearWindow(display(), window_);
  image_->repaint({0, 0, kWidth, kHeight});
  XSync(display(), False);
  EXPECT_TRUE(screen_shows(expected, 0, 0));
}

TEST_F(WindowImageTest, FramesPutWhileUnmappedShowOnceMapped) {
  Surface frame = image_->frame_surface(kWidth, kHeight);
  Surface expected(kWidth, kHeight, 0x203040);
  blit(frame, {0, 0, kWidth, kHeight}, expected, {0, 0}, Rop::SRCCOPY);
  image_->present(frame, frame.bounds());
  draw_square(frame, 180, 140, kWhite);
  draw_square(expected, 180, 140, kWhite);
  image_->present(frame, {180, 140, 10, 10});
  map();
  image_->repaint({0, 0, kWidth, kHeight});
  XSync(display(), False);
  EXPECT_TRUE(screen_shows(expected, 0, 0));
}

}  // namespace
}  // namespace nagiroo::x11test
