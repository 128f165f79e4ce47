/*
 * Sets up a private Wine desktop for a test and drives it from outside through X11 and child
 * processes. The constructor copies the template prefix and the programs, then starts the X
 * servers and opens the connection that the window, screenshot and pointer queries share. Programs
 * go through start() or run(), which build an environment naming this session's display and prefix
 * and hand it to spawn(), whose fork comes back as a Process that reaps or kills its child.
 * Registry settings are written and read by running Wine's reg. Teardown goes the other way: Wine
 * first, then the X connection, then the servers from the innermost out.
 */
#include "wine_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace nagiroo::wine_test {
namespace fs = std::filesystem;

namespace {

fs::path work_dir() {
  return NAGIROO_WINE_WORK_DIR;
}
fs::path template_prefix() {
  return work_dir() / "prefix-template";
}

// The header holds the connection as void*, which keeps Xlib and its macros out of the files that
// include it.
Display* display_of(void* x) {
  return static_cast<Display*>(x);
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME through XFetchName. A window without
// the first property leaves data null, which leads to the fallback; one with neither gives an
// empty name. The length 1024 counts 32-bit units, so up to 4096 bytes of a title are read.
std::string window_name(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return name;
  }
  char* fetched = nullptr;
  if (XFetchName(display, window, &fetched) && fetched != nullptr) {
    name = fetched;
    XFree(fetched);
  }
  return name;
}

}  // namespace

fs::path windows_build_dir() {
  return NAGIROO_WINDOWS_BUILD_DIR;
}

// --- Process ---

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), exit_code_(other.exit_code_), output_(std::move(other.output_)) {
  // Only one object may own the child: with the pid left here, the destructor of the moved-from
  // object would kill a process that now belongs to another.
  other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    this->~Process();
    pid_ = other.pid_;
    exit_code_ = other.exit_code_;
    output_ = std::move(other.output_);
    other.pid_ = -1;
  }
  return *this;
}

Process::~Process() {
  // A stored exit code means waitpid has already reaped the child, and its pid may since belong to
  // another process, so only a child not yet reaped is killed. The blocking waitpid afterwards
  // keeps it from staying a zombie.
  if (pid_ > 0 && !exit_code_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Polls every 20 ms and keeps the result, since a child can be reaped only once; later calls
// return the stored code at once. The child is checked before the deadline, so a timeout of zero
// still makes one check. A Process without a child returns nothing immediately.
std::optional<int> Process::wait_for_exit(Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pid_ > 0 && !exit_code_) {
    int status = 0;
    const int done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Death by a signal is reported as a shell does: SIGKILL, number 9, gives 137.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(20ms);
  }
  return exit_code_;
}

// Not a pure query: when the child has ended, this call reaps it and stores its exit code.
bool Process::running() {
  return pid_ > 0 && !wait_for_exit(0ms);
}

std::string Process::output() const {
  std::ifstream in(output_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- WineSession ---

std::string WineSession::windows_path(const fs::path& path) {
  // Wine's drive Z: is the Unix root, so "/tmp/a" becomes "Z:\tmp\a". A relative path is first
  // resolved against the test's own working directory.
  std::string text = "Z:" + fs::absolute(path).string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// For two monitors the width and height arguments are not used: the size is the box around both,
// 1920 + 800 = 2720 wide and 1080 high, the height of the first and taller one.
WineSession::WineSession(const std::string& name, int width, int height, Layout layout)
    : name_(name),
      width_(layout == Layout::two_monitors ? kTwoMonitors[1].x + kTwoMonitors[1].w : width),
      height_(layout == Layout::two_monitors ? kTwoMonitors[0].h : height) {
  if (!fs::exists(template_prefix() / "system.reg")) {
    throw std::runtime_error("no Wine prefix at " + template_prefix().string() +
                             " (the wine_prefix test makes it)");
  }
  dir_ = work_dir() / "sessions" / name;
  // Clears what an earlier run of the same name left. The logs are opened for appending and cp
  // needs prefix_ to be absent, or it would copy into it instead of creating it. Two live sessions
  // must therefore not share a name.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  prefix_ = dir_ / "prefix";
  run_dir_ = dir_ / "run";
  // Has to exist before the first spawn(), whose child changes into it and exits with 126 if it
  // cannot.
  fs::create_directories(run_dir_);

  // The prefix: hard links to the template, with registry files of its own.
  Process copy =
      spawn({"cp", "-al", template_prefix().string(), prefix_.string()}, {}, dir_ / "copy.log");
  // A timeout gives an empty optional, which also differs from 0, so a copy that hangs is reported
  // like one that fails.
  if (copy.wait_for_exit(60s) != 0) throw std::runtime_error("cannot copy the Wine prefix");
  for (const char* file : {"system.reg", "user.reg", "userdef.reg"}) {
    // Removing the name first breaks the hard link. Writing through it would change the template,
    // and with it the sessions made later.
    fs::remove(prefix_ / file);
    fs::copy_file(template_prefix() / file, prefix_ / file);
  }

  const fs::path scr = windows_build_dir() / "src/platform/win32/nagiroo.scr";
  if (!fs::exists(scr)) {
    throw std::runtime_error(scr.string() + " is missing: build the windows preset first");
  }
  fs::copy_file(scr, run_dir_ / "nagiroo.scr");
  for (const char* helper :
       {"preview_host.exe", "win_probe.exe", "text_size_hook.dll", "password.cpl"}) {
    fs::copy_file(windows_build_dir() / "tests/wine/helpers" / helper, dir_ / helper);
  }
  // password.cpl is left out here: it stays in dir_ and does not lie beside the programs under
  // test.
  for (const char* helper : {"preview_host.exe", "win_probe.exe", "text_size_hook.dll"}) {
    fs::copy_file(dir_ / helper, run_dir_ / helper);
  }

  if (layout == Layout::two_monitors) {
    // The monitors of kTwoMonitors, as the Xinerama heads of a Xephyr in an Xvfb.
    const std::string outer =
        start_server({"Xvfb", "-screen", "0", "3000x1300x24", "-nolisten", "tcp", "-noreset"}, {});
    // "-extension RANDR" switches RandR off in this server, leaving Xinerama to describe the
    // heads. The options become "-screen 1920x1080 -screen 800x600", in the order of kTwoMonitors,
    // and the 3000 x 1300 outer screen has room for both side by side.
    std::vector<std::string> xephyr{"Xephyr", "+xinerama", "-extension", "RANDR"};
    for (const Rect& monitor : kTwoMonitors) {
      xephyr.emplace_back("-screen");
      xephyr.push_back(std::to_string(monitor.w) + "x" + std::to_string(monitor.h));
    }
    for (const char* option : {"-nolisten", "tcp", "-noreset"}) xephyr.emplace_back(option);
    display_ = start_server(xephyr, outer);
  } else if (layout == Layout::resizable_screen) {
    // Kept in a member because resize_screen() later connects to this outer server to change the
    // size of Xephyr's window.
    outer_display_ =
        start_server({"Xvfb", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"}, {});
    display_ = start_server(
        {"Xephyr", "-resizeable", "-screen", std::to_string(width) + "x" + std::to_string(height),
         "-nolisten", "tcp", "-noreset"},
        outer_display_);
  } else {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    display_ = start_server({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {});
  }
  x_ = XOpenDisplay(display_.c_str());
  if (x_ == nullptr) throw std::runtime_error("cannot open display " + display_);
  // Wine's windows come and go while a test lists them (a message box closing); a request on
  // one just gone fails, and Xlib's own handler would end the whole test program for it.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

// Forks the server with the write end of a pipe as its -displayfd and waits up to 20 seconds for
// the display number. That number arrives once the server is ready for clients, so the returned
// name, such as ":3", can be connected to at once. Throws when no number comes.
std::string WineSession::start_server(const std::vector<std::string>& command,
                                      const std::string& on_display) {
  // On a display number the server picks itself.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const int pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // This is the display a nested Xephyr opens its own window on.
    if (!on_display.empty()) setenv("DISPLAY", on_display.c_str(), 1);
    std::vector<std::string> argv = command;
    // Goes right behind the program name, before the caller's options. The child's copy of the
    // write end stays open across exec, so the number given here is valid in the server.
    argv.insert(argv.begin() + 1, {"-displayfd", std::to_string(pipe_fds[1])});
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its own copy of the write end: only then does read() report end of file
  // when the server dies early, which ends the wait below instead of using up the 20 seconds.
  close(pipe_fds[1]);
  // The order of starting matters, as the destructor walks this list backwards.
  server_pids_.push_back(pid);
  pollfd ready{pipe_fds[0], POLLIN, 0};
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (poll(&ready, 1, 100) > 0) {
      char buffer[16];
      const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<std::size_t>(got));
      // The number may come in pieces, so it is complete only with its line end.
      if (number.find('\n') != std::string::npos) break;
    }
  }
  close(pipe_fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) throw std::runtime_error(command.front() + " did not start");
  return ":" + number;
}

// Asks this prefix's wineserver to kill its programs, then waits for the server to be gone, so
// that the next program starts a new one instead of joining the old. WINEPREFIX in the environment
// limits both commands to this session. Each wait is bounded at 15 seconds and its result is not
// looked at.
void WineSession::end_wine() {
  Process stop = spawn({"wineserver", "-k"}, environment({}), dir_ / "wineserver.log");
  stop.wait_for_exit(15s);
  Process wait = spawn({"wineserver", "-w"}, environment({}), dir_ / "wineserver.log");
  wait.wait_for_exit(15s);
}

WineSession::~WineSession() {
  // Comes first, while the display Wine's programs draw on still exists.
  end_wine();
  if (x_ != nullptr) XCloseDisplay(display_of(x_));
  // The nested server first, then the one it runs in.
  for (auto pid = server_pids_.rbegin(); pid != server_pids_.rend(); ++pid) {
    kill(*pid, SIGTERM);
    waitpid(*pid, nullptr, 0);
  }
  std::error_code ignored;
  // Only the prefix goes; the logs and other files in dir_ remain for inspection. Deleting hard
  // links leaves the template's files in place. The error_code overload reports failure without
  // throwing, which a destructor must not do.
  fs::remove_all(prefix_, ignored);
}

// Layers the variables, later ones replacing earlier ones: the test's own environment, the
// session's values, the language if one is set, and last `extra`, which can therefore override
// anything, even DISPLAY.
std::map<std::string, std::string> WineSession::environment(
    const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
  }
  env["DISPLAY"] = display_;
  env["WINEPREFIX"] = prefix_.string();
  // The programs Wine starts run through the same loader: the build's own kind.
  env["WINELOADER"] = NAGIROO_WINE_LOADER;
  // Silences Wine's debug messages, which would otherwise mix with the program's output in the
  // same log.
  env["WINEDEBUG"] = "-all";
  // Disables these two DLLs, so that Wine does not stop a new session with an offer to install
  // Mono or Gecko.
  env["WINEDLLOVERRIDES"] = "mscoree,mshtml=";
  if (!language_.empty()) {
    // Wine takes the user's interface language from the locale: LC_ALL outweighs the rest.
    env["LANG"] = language_;
    env["LC_ALL"] = language_;
  }
  for (const auto& [key, value] : extra) env[key] = value;
  return env;
}

// Starts argv in run_dir_ with its input from /dev/null and both output streams in one log. An
// empty `env` means the test's own environment unchanged, not an environment without variables. A
// failed start shows only as an exit code: 126 when run_dir_ cannot be entered, 127 when the
// program cannot be executed.
Process WineSession::spawn(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env, const fs::path& output) {
  std::vector<std::string> env_text;
  for (const auto& [key, value] : env) env_text.push_back(key + "=" + value);
  const int pid = fork();
  if (pid == 0) {
    if (!run_dir_.empty() && chdir(run_dir_.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    // Appending lets several calls share a log, as the wineserver and xdotool ones do.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    if (env.empty()) {
      execvp(args[0], args.data());
    } else {
      std::vector<char*> envp;
      for (std::string& entry : env_text) envp.push_back(entry.data());
      envp.push_back(nullptr);
      execvpe(args[0], args.data(), envp.data());
    }
    _exit(127);
  }
  return Process(pid, output);
}

std::string WineSession::wine_version() {
  Process wine =
      spawn({NAGIROO_WINE_LOADER, "--version"}, environment({}), dir_ / "wine-version.log");
  wine.wait_for_exit(30s);
  // Debian's wine may add a word about its 32-bit side on a line of its own.
  std::istringstream lines(wine.output());
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("wine-")) return line;
  }
  return "Wine (no version given)";
}

Process WineSession::start(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& extra_env) {
  // The loader of the build's kind: for the x64 build the 64-bit one, as `wine` would take
  // the 32-bit one where wine32 is installed, whose start, taskkill and system32 are those of
  // the 32-bit side; for the x86 build the 32-bit one, in a prefix of 32-bit Windows.
  std::vector<std::string> argv{NAGIROO_WINE_LOADER};
  const fs::path local = run_dir_ / program;
  // A program found in run_dir_ is passed by its full path; any other name, such as "reg", is left
  // for Wine to find.
  argv.push_back(fs::exists(local) ? local.string() : program);
  argv.insert(argv.end(), args.begin(), args.end());
  // A log for each start, process-1.log, process-2.log and so on, so that run() returns the output
  // of its own program alone.
  const fs::path output = dir_ / ("process-" + std::to_string(++spawned_) + ".log");
  return spawn(argv, environment(extra_env), output);
}

int WineSession::run(const std::string& program, const std::vector<std::string>& args,
                     std::string* output, Milliseconds timeout) {
  Process process = start(program, args);
  const std::optional<int> code = process.wait_for_exit(timeout);
  if (output != nullptr) {
    *output = process.output();
    std::erase(*output, '\r');  // Windows line ends
  }
  // After a timeout the output so far has been collected, and the Process destructor kills the
  // child on return.
  return code.value_or(-1);
}

// Walks the root's children in stacking order from the bottom, so of several matches the lowest
// window is returned. Being children of the root, they have screen coordinates in attributes.x and
// y.
std::optional<XWindow> WineSession::first_window(
    const std::function<bool(const XWindow&, unsigned long)>& wanted) {
  Display* display = display_of(x_);
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<XWindow> found;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // A window may vanish between the listing and this request. The error handler set in the
    // constructor ignores the error, the call returns 0, and the window is skipped.
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable) continue;
    const XWindow window{children[i], attributes.x, attributes.y, attributes.width,
                         attributes.height};
    if (wanted(window, children[i])) found = window;
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::optional<XWindow> WineSession::find_window(const std::string& title) {
  return first_window([&](const XWindow&, unsigned long window) {
    return window_name(display_of(x_), window) == title;
  });
}

std::optional<XWindow> WineSession::window_at(int x, int y, int width, int height) {
  return first_window([&](const XWindow& window, unsigned long) {
    return window.x == x && window.y == y && window.width == width && window.height == height;
  });
}

std::optional<XWindow> WineSession::wait_for_window(const std::string& title,
                                                    Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Looks before checking the deadline, so a zero timeout still makes one search.
  while (true) {
    if (auto window = find_window(title)) return window;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
}

// Also true at once when the window has not appeared yet, so wait for it to show before waiting
// for it to go.
bool WineSession::wait_for_no_window(const std::string& title, Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (find_window(title)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

Surface WineSession::screenshot() {
  return screenshot(0, 0, width_, height_);
}

// Column and row count from the area's own corner: pixel (0, 0) of the result is (x, y) on the
// screen. If the server gives no image, the Surface returned has had no pixel set.
Surface WineSession::screenshot(int x, int y, int width, int height) {
  Display* display = display_of(x_);
  XSync(display, False);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  Surface shot(width, height);
  if (image == nullptr) return shot;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      shot.set_pixel(column, row,
                     static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return shot;
}

// Draws into a server-side pixmap and makes it the root's background, which the server then
// repaints by itself wherever the root is uncovered. A picture smaller than the screen is repeated
// as tiles.
void WineSession::set_desktop_picture(const Surface& picture) {
  Display* display = display_of(x_);
  Window root = DefaultRootWindow(display);
  const auto width = static_cast<unsigned>(picture.width());
  const auto height = static_cast<unsigned>(picture.height());
  Pixmap pixmap =
      XCreatePixmap(display, root, width, height, static_cast<unsigned>(DefaultDepth(display, 0)));
  // Reads back the new pixmap only to get an XImage in the server's own depth and layout; its
  // contents are overwritten below.
  XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) XPutPixel(image, x, y, picture.pixel(x, y));
  }
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(display, root, pixmap);
  // Setting a background does not repaint the window; clearing it does.
  XClearWindow(display, root);
  // The root has its new background by now. Without this, each call would leave another pixmap on
  // the server until the connection closes.
  if (desktop_pixmap_ != 0) XFreePixmap(display, desktop_pixmap_);
  desktop_pixmap_ = pixmap;
  XSync(display, False);
}

bool WineSession::pointer_hidden() {
  Display* display = display_of(x_);
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == nullptr) return false;
  bool hidden = true;
  const std::size_t count = static_cast<std::size_t>(cursor->width) * cursor->height;
  for (std::size_t i = 0; i < count; ++i) {
    // The top byte of each ARGB pixel is its opacity, so one pixel with any opacity makes the
    // pointer count as visible.
    if ((cursor->pixels[i] & 0xFF000000UL) != 0) hidden = false;
  }
  XFree(cursor);
  return hidden;
}

void WineSession::input(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  Process tool = spawn(argv, environment({}), dir_ / "xdotool.log");
  // Waits for xdotool to finish, so that successive calls act in order. Its exit code is dropped;
  // its messages are in xdotool.log.
  tool.wait_for_exit(10s);
}

void WineSession::install_system_file(const fs::path& file) {
  const fs::path target = prefix_ / "drive_c/windows/system32" / file.filename();
  // The file there may be a hard link into the template, so it is removed rather than written
  // over. A missing one is no error.
  fs::remove(target);
  fs::copy_file(file, target);
}

bool WineSession::set_log_pixels(int dpi) {
  const int written = run("reg", {"add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                                  "REG_DWORD", "/d", std::to_string(dpi), "/f"});
  // Done even when the write failed, so any program still running in the session ends in either
  // case.
  end_wine();
  return written == 0;
}

void WineSession::store_setting(const std::string& key, const std::string& text) {
  // "/f" overwrites an existing value without asking; there would be no answer, as input comes
  // from /dev/null.
  run("reg",
      {"add", "HKCU\\Software\\Mopeton\\Option", "/v", key, "/t", "REG_SZ", "/d", text, "/f"});
}

// Parses the listing of "reg query". For "    Speed    REG_SZ    5", type_at is 9, the name is the
// 5 characters from 4, rest is "REG_SZ    5", data_at is 6 and the data "5". Lines without the
// indent or a type, such as the key's own path, are passed over.
std::map<std::string, std::string> WineSession::stored_settings() {
  std::string output;
  std::map<std::string, std::string> values;
  if (run("reg", {"query", "HKCU\\Software\\Mopeton\\Option"}, &output) != 0) return values;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "    <name>    <type>    <data>"
    const auto type_at = line.find("    REG_");
    if (line.rfind("    ", 0) != 0 || type_at == std::string::npos) continue;
    const std::string name = line.substr(4, type_at - 4);
    const std::string rest = line.substr(type_at + 4);
    const auto data_at = rest.find("    ");
    const std::string type = rest.substr(0, data_at);
    const std::string data = data_at == std::string::npos ? "" : rest.substr(data_at + 4);
    // A value of another type keeps its type in front, as in "REG_DWORD:0x1", so it cannot be
    // mistaken for a string.
    values[name] = type == "REG_SZ" ? data : type + ":" + data;
  }
  return values;
}

// Works only in a session of Layout::resizable_screen, the one that sets outer_display_. It
// resizes Xephyr's window through a second connection, to the outer server, then polls the inner
// one for up to 10 seconds.
bool WineSession::resize_screen(int width, int height) {
  Display* outer = XOpenDisplay(outer_display_.c_str());
  if (outer == nullptr) return false;
  // Xephyr's window is the outer server's only top-level window.
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(outer, DefaultRootWindow(outer), &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) {
      XResizeWindow(outer, children[i], static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
    }
    if (children != nullptr) XFree(children);
  }
  XSync(outer, False);
  XCloseDisplay(outer);
  // Xephyr takes its window's new size when a client next asks for the screen's resources.
  Display* display = display_of(x_);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  bool resized = false;
  while (!resized && std::chrono::steady_clock::now() < deadline) {
    XRRFreeScreenResources(XRRGetScreenResources(display, DefaultRootWindow(display)));
    Window screen_root = None;
    int x = 0;
    int y = 0;
    unsigned w = 0;
    unsigned h = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // Asks the server for the root's present size; the size Xlib stored when the connection opened
    // could be out of date.
    XGetGeometry(display, DefaultRootWindow(display), &screen_root, &x, &y, &w, &h, &border,
                 &depth);
    resized = w == static_cast<unsigned>(width) && h == static_cast<unsigned>(height);
    if (!resized) std::this_thread::sleep_for(50ms);
  }
  // Updated only on success, so that screenshot() without arguments goes on asking for an area the
  // screen has.
  if (resized) {
    width_ = width;
    height_ = height;
  }
  return resized;
}

std::string WineSession::cursor_clip() {
  std::string output;
  run("win_probe.exe", {"clip"}, &output);
  const auto at = output.find("clip ");
  // Hands back the helper's whole output, so that a failed comparison shows what it said.
  if (at == std::string::npos) return output;
  const auto end = output.find(" screen", at);
  // Cuts "clip 0 0 800 600 screen ..." down to "clip 0 0 800 600".
  return output.substr(at, end - at);
}

// Red grows from left to right and green from top to bottom, so a misplaced part shows in its
// colours: at width 800, red runs from 40 to 40 + 799 * 200 / 800 = 239. Blue alternates in
// squares of 16 pixels.
Surface test_desktop_picture(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto red = static_cast<std::uint32_t>(40 + x * 200 / width);
      const auto green = static_cast<std::uint32_t>(40 + y * 200 / height);
      const std::uint32_t blue = ((x / 16 + y / 16) % 2 == 0) ? 0xC0 : 0x50;
      picture.set_pixel(x, y, (red << 16) | (green << 8) | blue);
    }
  }
  return picture;
}

// Writes a binary PPM beside the target, three bytes a pixel, and has convert turn it into the
// PNG. The inner block closes the stream, so the file is complete before convert reads it.
void save_png(const Surface& picture, const fs::path& path) {
  const fs::path ppm = fs::path(path).replace_extension(".ppm");
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << picture.width() << " " << picture.height() << "\n255\n";
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const std::uint32_t p = picture.pixel(x, y);
        const char rgb[3] = {static_cast<char>((p >> 16) & 0xFF),
                             static_cast<char>((p >> 8) & 0xFF), static_cast<char>(p & 0xFF)};
        out.write(rgb, 3);
      }
    }
  }
  const std::string command = "convert '" + ppm.string() + "' '" + path.string() + "'";
  // When the conversion fails, the PPM stays as the only copy of the picture.
  if (std::system(command.c_str()) == 0) fs::remove(ppm);
}

}  // namespace nagiroo::wine_test
