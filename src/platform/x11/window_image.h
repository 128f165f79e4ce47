// Moving pixels between engine surfaces (0x00RRGGBB) and X windows.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <memory>

#include "engine/frame_pipeline.h"
#include "engine/surface.h"

namespace nagiroo::x11 {

class ImagePixels;

// An XImage whose pixels live in a shared-memory segment attached to the server (MIT-SHM), or,
// where the server cannot reach this client's memory, in the client. Its pixels can be handed
// out as a surface: they stay valid as long as that surface lives, also after the image went.
class ServerImage {
 public:
  enum class Memory { shared_or_client, shared_only };
  // When its pages become resident: at once (the server is about to write all of them), or as
  // they are first written, or all at once when a surface over them is about to be overwritten.
  enum class Pages { resident_now, on_first_write };
  // $NAGIROO_NO_SHM set to a non-empty value keeps the pixels in the client. With
  // `shared_only` an image that cannot be shared holds no pixels (image() is null). A new
  // image is all zeros. An image of more bytes than an int holds, which Xlib cannot address,
  // is refused with std::length_error.
  ServerImage(Display* display, const Visual* visual, unsigned int depth, int width, int height,
              Memory memory, Pages pages = Pages::resident_now);
  ~ServerImage();
  ServerImage(const ServerImage&) = delete;
  ServerImage& operator=(const ServerImage&) = delete;

  XImage* image() const { return image_; }
  // Whether the server reads and writes the pixels in shared memory.
  bool shared() const { return attached_; }
  // Whether its pixels are laid out as a surface's: 32 bits 0x00RRGGBB in this machine's byte
  // order, rows without a gap.
  bool surface_layout() const;
  // A surface over the image's own pixels; only with surface_layout(). `black` when nothing
  // has written into the image yet.
  Surface surface(Surface::StoreStart start = Surface::StoreStart::as_is) const;
  // Whether `surface` is over this image's pixels.
  bool holds(const Surface& surface) const;

 private:
  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool attached_ = false;
  std::shared_ptr<ImagePixels> pixels_;
};

// A window's persistent image: it holds the last frame in the window's pixel format and puts
// it into the window on every update and on every Expose. When the window's format is the
// engine's, the image is the surface the frames are composed in, so presenting a frame only
// tells the server which part to show. The window's background is black: what was never put
// into it shows black already, so black the image was never drawn in is not sent.
class WindowImage final : public FrameSink {
 public:
  WindowImage(Display* display, Window window, int width, int height);
  ~WindowImage() override;
  WindowImage(const WindowImage&) = delete;
  WindowImage& operator=(const WindowImage&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool uses_shared_memory() const { return image_->shared(); }

  // The image itself when its layout is the engine's and the size fits; else a surface of its
  // own, which present() then copies from.
  Surface frame_surface(int width, int height) override;
  // Copies `changed` of `frame` into the image, unless `frame` is the image, and puts it into
  // the window.
  void present(const Surface& frame, const Rect& changed) override;
  // Whether the window is mapped. Puts into an unmapped window show nothing, so they wait:
  // mapping exposes the window, and the repaint that follows puts what they would have.
  void set_mapped(bool mapped) { mapped_ = mapped; }

  // Puts the given part of the image into the window again. After an Expose `event_serial` is
  // the event's serial: an exposure the server made before it drew the last whole put over
  // the same area needs nothing more.
  void repaint(const Rect& area, unsigned long event_serial = kNoEvent);
  static constexpr unsigned long kNoEvent = ~0UL;

 private:
  void copy_into_image(const Surface& frame, const Rect& area);
  void put(const Rect& area);

  // The bounds of everything put into the window so far; outside it the window and the image
  // are both black.
  Rect painted_{};
  // The last put that went through shared memory, and the serial of its request.
  Rect last_large_put_{};
  unsigned long last_large_put_serial_ = 0;
  // Nothing has been drawn or copied into the image: it is all zeros.
  bool untouched_ = true;
  bool mapped_ = false;

  Display* display_;
  Window window_;
  int width_;
  int height_;
  std::unique_ptr<ServerImage> image_;
  GC gc_ = nullptr;
};

// Reads the screen through the root window from (x, y) on, as much as the surface and the
// screen allow; what lies beyond the screen keeps its pixels. A surface it hands out is a
// shared-memory image the server writes the screen into directly; into any other surface it
// reads the screen a band of rows at a time, so that no second copy of the screen is held.
class RootCapture final : public ScreenCapture {
 public:
  explicit RootCapture(Display* display, int x = 0, int y = 0) : display_(display), x_(x), y_(y) {}
  ~RootCapture() override;
  void set_origin(int x, int y) {
    x_ = x;
    y_ = y;
  }
  Surface capture_surface(int width, int height) override;
  void capture_screen(Surface& into) override;

 private:
  bool capture_in_place(Surface& into, int width, int height);

  Display* display_;
  int x_;
  int y_;
  std::unique_ptr<ServerImage> target_;  // the image behind the surface handed out last
};

// Copies the rectangle of `image` at (0, 0), as large as both allow, into `into` at (0, top),
// converting pixels.
void image_to_surface(XImage* image, Surface& into, int top = 0);

// Reads the width x height rectangle of `drawable` at (x, y) (as far as `into` reaches) into
// `into` at (0, 0), a band of rows at a time, so that no second copy of the whole is held.
// `channels`, when given, says where the colours sit (an image of a pixmap carries no visual).
// False when the server refused a band: the rows from there on keep what they held.
bool read_rows(Display* display, Drawable drawable, int x, int y, int width, int height,
               Surface& into, const Visual* channels);

}  // namespace nagiroo::x11
