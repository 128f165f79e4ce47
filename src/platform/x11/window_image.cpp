#include "platform/x11/window_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_display.h"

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

}  // namespace

WindowImage::WindowImage(Display* display, Window window, int width, int height)
    : display_(display), window_(window), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window_, &attributes);
  Visual* visual = attributes.visual != nullptr ? attributes.visual
                                                : DefaultVisual(display_, DefaultScreen(display_));
  const auto depth = static_cast<unsigned int>(
      attributes.depth > 0 ? attributes.depth : DefaultDepth(display_, DefaultScreen(display_)));
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  const auto w = static_cast<unsigned int>(width_);
  const auto h = static_cast<unsigned int>(height_);

  if (shm_wanted() && XShmQueryExtension(display_)) {
    image_ = XShmCreateImage(display_, visual, depth, ZPixmap, nullptr, &shm_, w, h);
    if (image_ != nullptr) {
      const auto bytes = static_cast<std::size_t>(image_->bytes_per_line) * h;
      shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (shm_.shmid >= 0) {
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
          ErrorTrap trap(display_);
          // A server on another machine cannot reach our memory and refuses the attach.
          shm_attached_ = XShmAttach(display_, &shm_) != 0 && !trap.failed();
        }
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // goes once both sides detach
      }
      if (!shm_attached_) {
        if (shm_.shmaddr != nullptr && shm_.shmaddr != reinterpret_cast<char*>(-1)) {
          shmdt(shm_.shmaddr);
        }
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
      }
    }
  }
  if (image_ == nullptr) {
    image_ = XCreateImage(display_, visual, depth, ZPixmap, 0, nullptr, w, h, 32, 0);
    const auto bytes = static_cast<std::size_t>(image_->bytes_per_line) * h;
    image_->data = static_cast<char*>(std::calloc(bytes, 1));
  } else {
    std::memset(image_->data, 0, static_cast<std::size_t>(image_->bytes_per_line) * h);
  }
}

WindowImage::~WindowImage() {
  if (shm_attached_) {
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
  }
  if (image_ != nullptr) XDestroyImage(image_);  // frees client-side data
  if (gc_ != nullptr) XFreeGC(display_, gc_);
}

void WindowImage::present(const Surface& frame, const Rect& changed) {
  const Rect area = intersect(intersect(changed, frame.bounds()), Rect{0, 0, width_, height_});
  if (area.empty()) return;
  if (same_layout(image_)) {
    for (int y = area.y; y < area.y + area.h; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(image_->data + static_cast<std::ptrdiff_t>(y) *
                                                                      image_->bytes_per_line) +
                  area.x;
      std::memcpy(out, frame.row(y) + area.x, static_cast<std::size_t>(area.w) * 4);
    }
  } else {
    const Channel red(image_->red_mask);
    const Channel green(image_->green_mask);
    const Channel blue(image_->blue_mask);
    for (int y = area.y; y < area.y + area.h; ++y) {
      const std::uint32_t* in = frame.row(y);
      for (int x = area.x; x < area.x + area.w; ++x) {
        const std::uint32_t p = in[x];
        XPutPixel(
            image_, x, y,
            red.encode((p >> 16) & 0xFF) | green.encode((p >> 8) & 0xFF) | blue.encode(p & 0xFF));
      }
    }
  }
  put(area);
}

void WindowImage::repaint(const Rect& area) {
  const Rect clipped = intersect(area, Rect{0, 0, width_, height_});
  if (!clipped.empty()) put(clipped);
}

void WindowImage::put(const Rect& area) {
  const auto w = static_cast<unsigned int>(area.w);
  const auto h = static_cast<unsigned int>(area.h);
  if (shm_attached_) {
    XShmPutImage(display_, window_, gc_, image_, area.x, area.y, area.x, area.y, w, h, False);
    // The server reads the shared memory later; wait so the next frame cannot overtake it.
    XSync(display_, False);
  } else {
    XPutImage(display_, window_, gc_, image_, area.x, area.y, area.x, area.y, w, h);
    XFlush(display_);
  }
}

void image_to_surface(XImage* image, Surface& into) {
  const int w = std::min(image->width, into.width());
  const int h = std::min(image->height, into.height());
  if (same_layout(image)) {
    for (int y = 0; y < h; ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(
          image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
      std::uint32_t* out = into.row(y);
      for (int x = 0; x < w; ++x) out[x] = in[x] & kColourBits;
    }
    return;
  }
  const Channel red(image->red_mask);
  const Channel green(image->green_mask);
  const Channel blue(image->blue_mask);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* out = into.row(y);
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out[x] = red.decode(p) << 16 | green.decode(p) << 8 | blue.decode(p);
    }
  }
}

void RootCapture::capture_screen(Surface& into) {
  const int screen = DefaultScreen(display_);
  if (x_ < 0 || y_ < 0) return;  // no such part of the root window
  const int w = std::min(into.width(), DisplayWidth(display_, screen) - x_);
  const int h = std::min(into.height(), DisplayHeight(display_, screen) - y_);
  if (w <= 0 || h <= 0) return;
  ErrorTrap trap(display_);
  XImage* image =
      XGetImage(display_, RootWindow(display_, screen), x_, y_, static_cast<unsigned int>(w),
                static_cast<unsigned int>(h), AllPlanes, ZPixmap);
  if (image == nullptr) return;  // the surface keeps what it held
  image_to_surface(image, into);
  XDestroyImage(image);
}

}  // namespace nagiroo::x11
