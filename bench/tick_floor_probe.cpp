// The least an X client can do per tick of a saver: wake up every INTERVAL milliseconds and
// put one W x H rectangle of a full-screen image into a full-screen window, as the saver does
// with the sprite's rectangles. bench/process_bench runs it beside the saver, as the floor the
// saver's CPU is measured against.
//   tick_floor_probe W H INTERVAL   runs until killed
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tick_floor_probe W H INTERVAL\n");
    return 2;
  }
  const int w = std::atoi(argv[1]);
  const int h = std::atoi(argv[2]);
  const int interval = std::atoi(argv[3]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || w <= 0 || h <= 0 || interval <= 0) {
    std::fprintf(stderr, "tick_floor_probe: no display, or a bad size or interval\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  if (w > width || h > height) return 2;
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  std::vector<char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  XImage* image =
      XCreateImage(display, DefaultVisual(display, screen),
                   static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0, pixels.data(),
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  XSync(display, False);
  // The rectangle walks left along the bottom, 5 pixels a tick, as the walk-in does.
  const int y = height - h;
  int x = width - w;
  for (int tick = 0;; ++tick) {
    poll(nullptr, 0, interval);
    for (int row = 0; row < h; ++row) {
      const auto at = static_cast<std::size_t>((y + row) * width + x) * 4;
      std::memset(pixels.data() + at, tick & 0xFF, static_cast<std::size_t>(w) * 4);
    }
    XPutImage(display, window, gc, image, x, y, x, y, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
    XPending(display);  // sends the request, as an event loop does before it waits
    x = x >= 5 ? x - 5 : width - w;
  }
}
