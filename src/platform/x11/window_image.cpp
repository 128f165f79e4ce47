#include "platform/x11/window_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/posix/resident_memory.h"
#include "platform/x11/x11_display.h"
#include "program/translation.h"

namespace nagiroo::x11 {
namespace {

// Where one colour channel sits in a pixel of the visual.
struct Channel {
  int shift = 0;  // of the channel's lowest bit
  int bits = 0;

  explicit Channel(unsigned long mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    bits = std::popcount(mask);
  }
  unsigned long encode(std::uint32_t value8) const {
    const unsigned long v = bits >= 8 ? static_cast<unsigned long>(value8) << (bits - 8)
                                      : static_cast<unsigned long>(value8) >> (8 - bits);
    return v << shift;
  }
  std::uint32_t decode(unsigned long pixel) const {
    if (bits == 0) return 0;
    const unsigned long v = (pixel >> shift) & ((1UL << bits) - 1);
    if (bits >= 8) return static_cast<std::uint32_t>(v >> (bits - 8));
    // Spread a narrow channel over eight bits.
    return static_cast<std::uint32_t>((v * 255 + ((1UL << bits) - 1) / 2) / ((1UL << bits) - 1));
  }
};

// Whether the image stores pixels exactly as the engine does: 32 bits, 0x00RRGGBB, in this
// machine's byte order.
bool same_layout(const XImage* image) {
  const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  return image->bits_per_pixel == 32 && image->byte_order == native &&
         image->red_mask == 0xFF0000 && image->green_mask == 0x00FF00 &&
         image->blue_mask == 0x0000FF;
}

bool shm_wanted() {
  const char* off = std::getenv("NAGIROO_NO_SHM");
  return off == nullptr || off[0] == '\0';
}

// Rows read at a time when the screen cannot be written into the surface directly.
constexpr int kCaptureBandBytes = 1 << 20;

// From this size on a part of the image is put through shared memory. Smaller parts, such as
// the sprite rectangles of a tick, go in the request itself: that costs both sides about as
// much, and the client need not wait for the server to have read them before drawing the next
// frame into the image, which saves a round trip per tick.
constexpr long kSharedPutBytes = 1 << 20;

// Xlib finds a row of an image's pixels with an int (the row times its bytes per row), so it
// puts an image of more than INT_MAX bytes from the wrong memory. Such an image is refused.
void refuse_beyond_int(XImage*& image) {
  const long long bytes = static_cast<long long>(image->bytes_per_line) * image->height;
  if (bytes <= std::numeric_limits<int>::max()) return;
  const std::string message =
      fill_in(tr("an area of {width} x {height} pixels is too large to draw in: its image would "
                 "take {bytes} bytes, more than the {limit} Xlib can address"),
              {{"width", std::to_string(image->width)},
               {"height", std::to_string(image->height)},
               {"bytes", std::to_string(bytes)},
               {"limit", std::to_string(std::numeric_limits<int>::max())}});
  XDestroyImage(image);
  image = nullptr;
  throw std::length_error(message);
}

}  // namespace

// The memory of a ServerImage: a shared-memory segment or a block of this client. It goes
// with the last of the image and the surfaces over it.
class ImagePixels final : public PixelStore {
 public:
  ImagePixels(char* memory, std::size_t bytes, bool shared)
      : memory_(memory), bytes_(bytes), shared_(shared) {}
  ~ImagePixels() override {
    if (shared_) {
      shmdt(memory_);
    } else {
      std::free(memory_);
    }
  }
  ImagePixels(const ImagePixels&) = delete;
  ImagePixels& operator=(const ImagePixels&) = delete;
  std::uint32_t* pixels() override { return reinterpret_cast<std::uint32_t*>(memory_); }
  void will_be_overwritten() override { make_resident(); }
  void make_resident() {
    if (shared_) posix::make_resident_for_writing(memory_, bytes_);
  }

 private:
  char* memory_;
  std::size_t bytes_;
  bool shared_;
};

ServerImage::ServerImage(Display* display, const Visual* visual, unsigned int depth, int width,
                         int height, Memory memory, Pages pages)
    : display_(display) {
  const auto w = static_cast<unsigned int>(std::max(width, 1));
  const auto h = static_cast<unsigned int>(std::max(height, 1));
  auto* image_visual = const_cast<Visual*>(visual);
  if (shm_wanted() && XShmQueryExtension(display_)) {
    image_ = XShmCreateImage(display_, image_visual, depth, ZPixmap, nullptr, &shm_, w, h);
    if (image_ != nullptr) {
      refuse_beyond_int(image_);
      const auto bytes = static_cast<std::size_t>(image_->bytes_per_line) * h;
      // A new segment is all zeros: black, and none of it resident before it is drawn into.
      shm_.shmaddr = reinterpret_cast<char*>(-1);
      shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (shm_.shmid >= 0) {
        shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;  // the server writes captures into it
        if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
          ErrorTrap trap(display_);
          // A server on another machine cannot reach our memory and refuses the attach.
          attached_ = XShmAttach(display_, &shm_) != 0 && !trap.failed();
        }
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // goes once both sides detach
      }
      if (attached_) {
        image_->data = shm_.shmaddr;
        pixels_ = std::make_shared<ImagePixels>(shm_.shmaddr, bytes, true);
        if (pages == Pages::resident_now) pixels_->make_resident();
      } else {
        if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
        XDestroyImage(image_);
        image_ = nullptr;
      }
    }
  }
  if (image_ == nullptr && memory == Memory::shared_or_client) {
    image_ = XCreateImage(display_, image_visual, depth, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (image_ == nullptr) throw std::bad_alloc();
    refuse_beyond_int(image_);
    const auto bytes = static_cast<std::size_t>(image_->bytes_per_line) * h;
    image_->data = static_cast<char*>(std::calloc(bytes, 1));
    if (image_->data == nullptr) {
      XDestroyImage(image_);
      throw std::bad_alloc();
    }
    pixels_ = std::make_shared<ImagePixels>(image_->data, bytes, false);
  }
}

ServerImage::~ServerImage() {
  if (attached_) {
    XShmDetach(display_, &shm_);
    XSync(display_, False);
  }
  if (image_ != nullptr) {
    image_->data = nullptr;  // the pixels go with the last surface over them
    XDestroyImage(image_);
  }
}

bool ServerImage::surface_layout() const {
  return image_ != nullptr && same_layout(image_) && image_->bytes_per_line == image_->width * 4;
}

Surface ServerImage::surface(Surface::StoreStart start) const {
  return Surface(image_->width, image_->height, pixels_, start);
}

bool ServerImage::holds(const Surface& surface) const {
  return pixels_ != nullptr && surface.store() == pixels_.get();
}

namespace {

struct WindowFormat {
  const Visual* visual = nullptr;
  unsigned int depth = 0;
};

WindowFormat window_format(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  const int screen = DefaultScreen(display);
  return {attributes.visual != nullptr ? attributes.visual : DefaultVisual(display, screen),
          static_cast<unsigned int>(attributes.depth > 0 ? attributes.depth
                                                         : DefaultDepth(display, screen))};
}

}  // namespace

WindowImage::WindowImage(Display* display, Window window, int width, int height)
    : display_(display), window_(window), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  const WindowFormat format = window_format(display_, window_);
  // Frames touch little of a black image: its pages become resident as they are drawn in.
  image_ = std::make_unique<ServerImage>(display_, format.visual, format.depth, width_, height_,
                                         ServerImage::Memory::shared_or_client,
                                         ServerImage::Pages::on_first_write);
  gc_ = XCreateGC(display_, window_, 0, nullptr);
}

WindowImage::~WindowImage() {
  image_.reset();
  if (gc_ != nullptr) XFreeGC(display_, gc_);
}

Surface WindowImage::frame_surface(int width, int height) {
  if (width != width_ || height != height_ || !image_->surface_layout()) {
    return Surface(width, height);
  }
  // Every write into a surface handed out is presented before the next is asked for.
  return image_->surface(untouched_ ? Surface::StoreStart::black : Surface::StoreStart::as_is);
}

void WindowImage::present(const Surface& frame, const Rect& changed) {
  Rect area = intersect(intersect(changed, frame.bounds()), Rect{0, 0, width_, height_});
  if (area.empty()) return;
  if (!image_->holds(frame)) {
    copy_into_image(frame, area);
  } else if (frame.holds_pixels()) {
    untouched_ = false;
  } else if (frame.pixel(0, 0) == kBlack) {
    // Nothing has been drawn into the image yet: black already where nothing was put.
    area = intersect(area, painted_);
    if (area.empty()) return;
  } else {
    (void)frame.pixels();  // the one colour into the image's memory
    untouched_ = false;
  }
  put(area);
}

void WindowImage::copy_into_image(const Surface& frame, const Rect& area) {
  untouched_ = false;
  XImage* image = image_->image();
  if (same_layout(image)) {
    for (int y = area.y; y < area.y + area.h; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) *
                                                                     image->bytes_per_line) +
                  area.x;
      std::memcpy(out, frame.row(y) + area.x, static_cast<std::size_t>(area.w) * 4);
    }
    return;
  }
  const Channel red(image->red_mask);
  const Channel green(image->green_mask);
  const Channel blue(image->blue_mask);
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::uint32_t* in = frame.row(y);
    for (int x = area.x; x < area.x + area.w; ++x) {
      const std::uint32_t p = in[x];
      XPutPixel(
          image, x, y,
          red.encode((p >> 16) & 0xFF) | green.encode((p >> 8) & 0xFF) | blue.encode(p & 0xFF));
    }
  }
}

void WindowImage::repaint(const Rect& area, unsigned long event_serial) {
  // What was never put is black in the window as in the image.
  const Rect clipped = intersect(intersect(area, Rect{0, 0, width_, height_}), painted_);
  if (clipped.empty()) return;
  // Requests are carried out in order: an exposure made before the last whole put of this area
  // was painted over by it.
  if (event_serial != kNoEvent && event_serial < last_large_put_serial_ &&
      intersect(clipped, last_large_put_) == clipped) {
    return;
  }
  put(clipped);
}

void WindowImage::put(const Rect& area) {
  painted_ = bounding_union(painted_, area);
  if (!mapped_) return;
  const auto w = static_cast<unsigned int>(area.w);
  const auto h = static_cast<unsigned int>(area.h);
  if (image_->shared() && static_cast<long>(area.w) * area.h * 4 >= kSharedPutBytes) {
    last_large_put_ = area;
    last_large_put_serial_ = NextRequest(display_);
    XShmPutImage(display_, window_, gc_, image_->image(), area.x, area.y, area.x, area.y, w, h,
                 False);
    // The server reads the shared memory later; wait so the next frame cannot overtake it.
    XSync(display_, False);
  } else {
    // The pixels travel in the request: nothing to wait for. The event loop sends it.
    XPutImage(display_, window_, gc_, image_->image(), area.x, area.y, area.x, area.y, w, h);
  }
}

void image_to_surface(XImage* image, Surface& into, int top) {
  const int w = std::min(image->width, into.width());
  const int h = std::min(image->height, into.height() - top);
  if (same_layout(image)) {
    for (int y = 0; y < h; ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(
          image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
      std::uint32_t* out = into.row(top + y);
      for (int x = 0; x < w; ++x) out[x] = in[x] & kColourBits;
    }
    return;
  }
  const Channel red(image->red_mask);
  const Channel green(image->green_mask);
  const Channel blue(image->blue_mask);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* out = into.row(top + y);
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out[x] = red.decode(p) << 16 | green.decode(p) << 8 | blue.decode(p);
    }
  }
}

RootCapture::~RootCapture() = default;

Surface RootCapture::capture_surface(int width, int height) {
  target_.reset();
  const int screen = DefaultScreen(display_);
  auto image =
      std::make_unique<ServerImage>(display_, DefaultVisual(display_, screen),
                                    static_cast<unsigned int>(DefaultDepth(display_, screen)),
                                    width, height, ServerImage::Memory::shared_only);
  if (!image->shared() || !image->surface_layout() || width <= 0 || height <= 0) {
    return Surface(width, height);
  }
  target_ = std::move(image);
  return target_->surface();
}

bool read_rows(Display* display, Drawable drawable, int x, int y, int width, int height,
               Surface& into, const Visual* channels) {
  const int w = std::min(width, into.width());
  const int h = std::min(height, into.height());
  if (w <= 0 || h <= 0) return true;
  const int band = std::max(1, kCaptureBandBytes / (w * 4));
  for (int top = 0; top < h; top += band) {
    const int rows = std::min(band, h - top);
    ErrorTrap trap(display);
    XImage* part = XGetImage(display, drawable, x, y + top, static_cast<unsigned int>(w),
                             static_cast<unsigned int>(rows), AllPlanes, ZPixmap);
    if (part == nullptr) return false;  // the rest of the surface keeps what it held
    if (channels != nullptr) {
      part->red_mask = channels->red_mask;
      part->green_mask = channels->green_mask;
      part->blue_mask = channels->blue_mask;
    }
    image_to_surface(part, into, top);
    XDestroyImage(part);
  }
  return true;
}

void RootCapture::capture_screen(Surface& into) {
  const int screen = DefaultScreen(display_);
  if (x_ < 0 || y_ < 0) return;  // no such part of the root window
  const int w = std::min(into.width(), DisplayWidth(display_, screen) - x_);
  const int h = std::min(into.height(), DisplayHeight(display_, screen) - y_);
  if (w <= 0 || h <= 0) return;
  if (capture_in_place(into, w, h)) return;
  read_rows(display_, RootWindow(display_, screen), x_, y_, w, h, into, nullptr);
}

bool RootCapture::capture_in_place(Surface& into, int width, int height) {
  if (!target_ || !target_->holds(into) || width != into.width()) return false;
  XImage* image = target_->image();
  const int full_height = image->height;
  image->height = height;  // rows below the screen keep their pixels
  bool got = false;
  {
    ErrorTrap trap(display_);
    got = XShmGetImage(display_, RootWindow(display_, DefaultScreen(display_)), image, x_, y_,
                       AllPlanes) != 0 &&
          !trap.failed();
  }
  image->height = full_height;
  if (!got) return false;
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = into.row(y);
    for (int x = 0; x < width; ++x) row[x] &= kColourBits;
  }
  // The server needs the segment no more; the surface keeps the pixels.
  target_.reset();
  return true;
}

}  // namespace nagiroo::x11
