#include "platform/x11/desktop_picture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/x11/window_image.h"
#include "platform/x11/x11_display.h"

extern char** environ;

namespace nagiroo::x11 {
namespace {

constexpr const char* kHelperPath = "/usr/libexec/xscreensaver/xscreensaver-getimage";
// A picture from a large image folder can take a few seconds; a helper that hangs must not
// keep the animation from starting.
constexpr auto kHelperTimeout = std::chrono::seconds(20);

std::string hex_id(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// Whether the daemon or a user asked this process to end while the helper runs.
bool termination_pending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1 ||
         sigismember(&pending, SIGHUP) == 1;
}

}  // namespace

std::string desktop_picture_helper() {
  const char* helper = std::getenv("NAGIROO_GETIMAGE");
  return helper != nullptr && helper[0] != '\0' ? helper : kHelperPath;
}

std::string HelperDesktopPicture::run_helper(Pixmap pixmap) {
  const std::string helper = desktop_picture_helper();
  if (::access(helper.c_str(), X_OK) != 0) return "there is no " + helper;

  std::vector<std::string> arguments{helper, hex_id(window_), hex_id(pixmap)};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The helper gets the signals this process blocks for its event loop back, and keeps its
  // standard output to itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, helper.c_str(), &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return "cannot start " + helper;

  const auto deadline = std::chrono::steady_clock::now() + kHelperTimeout;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return "lost " + helper;
    if (std::chrono::steady_clock::now() >= deadline || termination_pending()) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return helper + " took too long";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return helper + " failed";
  return {};
}

void HelperDesktopPicture::capture_screen(Surface& into) {
  into.fill(kBlack);
  if (into.empty()) return;
  XWindowAttributes attributes{};
  {
    ErrorTrap trap(display_);
    if (XGetWindowAttributes(display_, window_, &attributes) == 0 || trap.failed()) return;
  }
  const auto width = static_cast<unsigned int>(into.width());
  const auto height = static_cast<unsigned int>(into.height());
  const Pixmap pixmap =
      XCreatePixmap(display_, window_, width, height, static_cast<unsigned int>(attributes.depth));
  // What the helper leaves undrawn (around a picture smaller than the window) stays black.
  XGCValues values{};
  values.foreground = BlackPixel(display_, DefaultScreen(display_));
  GC gc = XCreateGC(display_, pixmap, GCForeground, &values);
  XFillRectangle(display_, pixmap, gc, 0, 0, width, height);
  XFreeGC(display_, gc);
  XSync(display_, False);

  const std::string problem = run_helper(pixmap);
  if (problem.empty()) {
    // An image of a pixmap carries no visual: its channels are those of the window's.
    read_rows(display_, pixmap, 0, 0, into.width(), into.height(), into, attributes.visual);
  } else {
    std::fprintf(stderr, "nagiroo: %s; the background is black\n", problem.c_str());
  }
  XFreePixmap(display_, pixmap);
  XSync(display_, False);
}

}  // namespace nagiroo::x11
