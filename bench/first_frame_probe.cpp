// Starts a command and reports how long it takes until the saver's first frame is on the
// screen: the first non-black pixel in the strip where the walk-in's first frame shows (the
// five columns at the right edge, 85 rows above the bottom). Needs a black root window
// (Xvfb -br) and a black background (mode 0).
//   first_frame_probe COMMAND [ARGS...]   prints the milliseconds on stdout
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

bool strip_has_colour(Display* display, Window root, int x, int y, unsigned w, unsigned h) {
  XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool found = false;
  for (int j = 0; j < static_cast<int>(h) && !found; ++j) {
    for (int i = 0; i < static_cast<int>(w) && !found; ++i) found = XGetPixel(image, i, j) != 0;
  }
  XDestroyImage(image);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_frame_probe COMMAND [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_frame_probe: cannot open the display\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  if (strip_has_colour(display, root, width - 5, height - 85, 5, 84)) {
    std::fprintf(stderr, "first_frame_probe: the screen is not black to begin with\n");
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  const auto deadline = start + std::chrono::seconds(10);
  int code = 1;
  while (std::chrono::steady_clock::now() < deadline) {
    if (strip_has_colour(display, root, width - 5, height - 85, 5, 84)) {
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      std::printf("%.1f\n", took.count());
      code = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (code != 0) std::fprintf(stderr, "first_frame_probe: no frame within 10 s\n");
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return code;
}
