/*
 * Helpers that let X11 tests run against a throwaway X server and look at the result. An XServer
 * picks a display number, starts a server through spawn and keeps its own connection open; tests
 * pass that connection, or the display's name, to the window, screenshot and xdotool helpers.
 * Whatever must be waited for (a process ending, a dialog being painted, a helper script logging
 * its pids) goes through wait_until, which polls against a deadline. The remaining functions
 * prepare and read the files such tests need: settings, tick logs and a shell script that hangs on
 * purpose.
 */
#include "x11_test_support.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/x11/window_image.h"
#include "settings_dialog/dialog_controls.h"

extern char** environ;

namespace nagiroo::x11test {

// The condition is tested before the clock, so it runs at least once even with a timeout of zero.
// Process::running relies on this to ask a single time without waiting. The steady clock keeps the
// deadline right when the system time is changed.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(10ms);
  }
}

namespace {

// Starts a program that dies with the test: should the test crash, nothing it started is left
// holding the X server or ctest's output. `ready_fd`, when not -1, becomes the child's fd 3.
pid_t spawn(const std::vector<std::string>& argv, const Process::Environment& overrides,
            int ready_fd = -1, bool quiet = false) {
  // Our own variables come first and the overrides are laid over them. Keying by name means that a
  // replaced variable appears once in the result.
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : overrides) {
    if (value) {
      environment[name] = *value;
    } else {
      environment.erase(name);
    }
  }
  std::vector<std::string> env_text;
  for (const auto& [name, value] : environment) env_text.push_back(name + "=" + value);
  // Pointers are taken only after env_text is complete, since a push_back may move the strings and
  // leave earlier pointers dangling. All of this happens before the fork, so the child has little
  // left to do but exec.
  std::vector<char*> env_pointers;
  for (std::string& text : env_text) env_pointers.push_back(text.data());
  env_pointers.push_back(nullptr);
  // A copy, because exec wants writable char pointers and argv is const.
  std::vector<std::string> args = argv;
  std::vector<char*> arg_pointers;
  for (std::string& text : args) arg_pointers.push_back(text.data());
  arg_pointers.push_back(nullptr);

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + argv[0]);
  if (pid == 0) {
    // Linux sends this signal when the thread that forked ends, so a child must be started from a
    // thread that outlives its use.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died between the fork and the prctl, and then no signal would ever come.
    // A changed parent pid shows that case.
    if (getppid() != parent) _exit(127);
    // The pipe ends are opened with O_CLOEXEC. The duplicate made by dup2 does not carry that
    // flag, so fd 3 stays open in the started program.
    if (ready_fd >= 0) dup2(ready_fd, 3);
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
    }
    // The program is looked up in the PATH of this process; a PATH among the overrides reaches the
    // program but does not choose it.
    execvpe(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    // Reached only when exec fails, so a program that is not installed shows up as exit code 127.
    // _exit leaves out the exit handlers and stream buffers copied from the test.
    _exit(127);
  }
  return pid;
}

// Folds a wait status into one number as a shell does: an exit with 3 gives 3, a death by SIGKILL
// (9) gives 137.
int exit_code(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Windows of other clients come and go while a test looks at them; a failed request is no
// reason to end the test (Xlib's own handler would exit).
int ignore_x_errors(Display* /*display*/, XErrorEvent* /*event*/) {
  return 0;
}

// Both traces must be absent. Another server may still take the number right after this check;
// ours then fails to start and the XServer constructor tries another number.
bool display_free(int number) {
  const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  return !std::filesystem::exists(lock) && !std::filesystem::exists(socket);
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const Environment& environment) {
  pid_ = spawn(argv, environment);
}

// Waiting after the kill reaps the child, so no zombie stays behind for the rest of the test run.
Process::~Process() {
  if (running()) {
    kill(pid_, SIGKILL);
    wait_for_exit(5000ms);
  }
}

std::optional<int> Process::wait_for_exit(std::chrono::milliseconds timeout) {
  // A child can be reaped only once, so the first status is kept and every later call answers from
  // it.
  if (status_) return status_;
  wait_until(
      [&] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = exit_code(status);
        return status_.has_value();
      },
      timeout);
  return status_;
}

bool Process::running() {
  return !wait_for_exit(0ms).has_value();
}

// running() reaps a child that has ended, and a child not yet reaped keeps its pid. The signal
// therefore cannot hit an unrelated process that was given the same number.
void Process::send_signal(int signal) {
  if (running()) kill(pid_, signal);
}

XServer::XServer(const Command& command, const Process::Environment& environment) {
  // Seeded from pid and clock so that tests running side by side are unlikely to pick the same
  // numbers.
  std::mt19937 pick(
      static_cast<unsigned>(getpid()) ^
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 20 && display_ == nullptr; ++attempt) {
    // Numbers run from 400 to 3399, away from the low ones that real sessions use. A number
    // already taken costs one of the 20 attempts.
    const int number = 400 + static_cast<int>(pick() % 3000);
    if (!display_free(number)) continue;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv = command(":" + std::to_string(number));
    // Ends with its last client, should a test die.
    for (const char* option : {"-nolisten", "tcp", "-displayfd", "3", "-terminate"})
      argv.emplace_back(option);
    const pid_t pid = spawn(argv, environment, ready[1], true);
    // With our copy of the write end closed, read returns 0 as soon as the server dies, instead of
    // waiting out the ten seconds.
    close(ready[1]);
    // The server writes the display number once it accepts clients; it closes the pipe on
    // failure.
    std::string answer;
    pollfd fd{ready[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end && answer.find('\n') == std::string::npos) {
      // The short poll brings control back to the deadline check ten times a second. The answer
      // may come in pieces, so reading goes on until its newline.
      if (poll(&fd, 1, 100) > 0) {
        char buffer[32];
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
      }
    }
    close(ready[0]);
    if (answer.find('\n') == std::string::npos) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      continue;
    }
    name_ = ":" + std::to_string(number);
    display_ = XOpenDisplay(name_.c_str());
    // The handler is process-wide, not per connection, and from here on failed requests are seen
    // only through the return values of Xlib calls.
    XSetErrorHandler(ignore_x_errors);
    server_pid_ = pid;
    if (display_ == nullptr) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  if (display_ == nullptr)
    throw std::runtime_error("no " + command(":0").front() + " could be started");
}

XServer::~XServer() {
  // Closing our connection first lets the server end by itself under -terminate if no other client
  // is left. SIGTERM and, after three seconds, SIGKILL cover the rest.
  if (display_ != nullptr) XCloseDisplay(display_);
  if (server_pid_ > 0) {
    kill(server_pid_, SIGTERM);
    int status = 0;
    if (!wait_until([&] { return waitpid(server_pid_, &status, WNOHANG) == server_pid_; },
                    3000ms)) {
      kill(server_pid_, SIGKILL);
      waitpid(server_pid_, &status, 0);
    }
  }
}

// The base constructor calls the lambda before it returns, so capturing the arguments by reference
// is fine. The defaults give "-screen 0 640x480x24".
Xvfb::Xvfb(int width, int height, const std::vector<std::string>& more)
    : XServer([&](const std::string& name) {
        std::vector<std::string> argv{"Xvfb", name, "-screen", "0",
                                      std::to_string(width) + "x" + std::to_string(height) + "x24"};
        argv.insert(argv.end(), more.begin(), more.end());
        return argv;
      }) {}

// The outer screen has room for both heads: 1920 + 800 = 2720 of its 3000 pixels across, 1080 of
// 1300 down. inner_ is declared after outer_ and so is destroyed first, which ends Xephyr while
// the server it draws on still runs.
TwoMonitorDisplay::TwoMonitorDisplay() : outer_(3000, 1300) {
  inner_ = std::make_unique<XServer>(
      [](const std::string& name) {
        std::vector<std::string> argv{"Xephyr", name, "+xinerama", "-extension", "RANDR"};
        for (const Rect& monitor : kTwoMonitors) {
          argv.emplace_back("-screen");
          argv.push_back(std::to_string(monitor.w) + "x" + std::to_string(monitor.h));
        }
        return argv;
      },
      Process::Environment{{"DISPLAY", outer_.name()}});
}

// The rectangle must lie within the root window. Otherwise the server refuses the request,
// XGetImage returns null under the ignoring error handler, and this throws.
Surface screenshot(Display* display, int x, int y, int width, int height) {
  Surface shot(width, height);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) throw std::runtime_error("XGetImage failed");
  x11::image_to_surface(image, shot);
  XDestroyImage(image);
  return shot;
}

long count_differences(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) {
    return static_cast<long>(std::max(a.pixels().size(), b.pixels().size()));
  }
  long differences = 0;
  for (std::size_t i = 0; i < a.pixels().size(); ++i) {
    if (a.pixels()[i] != b.pixels()[i]) ++differences;
  }
  return differences;
}

// Red grows from left to right, green from top to bottom, and blue switches between 20 and 220 in
// squares of 8 pixels. In a picture 640 wide, the pixel at (8, 0) has red 2040 / 639 = 3, green 0
// and blue 220: 0x0300DC. The max calls avoid a division by zero in a picture one pixel wide or
// high.
Surface test_desktop(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto r = static_cast<std::uint32_t>((x * 255) / std::max(1, width - 1));
      const auto g = static_cast<std::uint32_t>((y * 255) / std::max(1, height - 1));
      const auto b = static_cast<std::uint32_t>(((x / 8 + y / 8) % 2) * 200 + 20);
      picture.set_pixel(x, y, r << 16 | g << 8 | b);
    }
  }
  return picture;
}

void show_on_root(Display* display, const Surface& picture) {
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const auto w = static_cast<unsigned>(picture.width());
  const auto h = static_cast<unsigned>(picture.height());
  Pixmap pixmap =
      XCreatePixmap(display, root, w, h, static_cast<unsigned>(DefaultDepth(display, screen)));
  std::vector<std::uint32_t> pixels(picture.pixels().begin(), picture.pixels().end());
  XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                               static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), w, h, 32, 0);
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, w, h);
  // XDestroyImage would free the pixel buffer, which belongs to the vector.
  image->data = nullptr;
  XDestroyImage(image);
  XFreeGC(display, gc);
  XSetWindowBackgroundPixmap(display, root, pixmap);
  // Setting a background does not repaint anything; clearing the window draws it.
  XClearWindow(display, root);
  XFreePixmap(display, pixmap);  // the root keeps its background
  // Waits until the server has handled it all, so that a screenshot taken over another connection
  // shows the picture too.
  XSync(display, False);
}

Window make_window(Display* display, int x, int y, int width, int height) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
  // Keeps a window manager from moving or framing the window, so it stays at the x and y given.
  attributes.override_redirect = True;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWOverrideRedirect, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  return window;
}

unsigned child_count(Display* display, Window window) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, window, &root, &parent, &children, &count);
  if (children != nullptr) XFree(children);
  return count;
}

bool viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// Looks only at direct children of the root, from the bottom of the stack up, so the lowest of
// several windows with this title wins. A window that vanishes during the search fails XFetchName
// and is passed over.
std::optional<Window> find_window(Display* display, const std::string& title) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return found;
  }
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (title == name) found = children[i];
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::pair<int, int> window_origin(Display* display, Window window) {
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y};
}

Process::Environment in_language(const std::string& locale) {
  return {{"LC_ALL", locale}, {"LANGUAGE", std::nullopt}};
}

// Waits in two steps, each with the default ten seconds: first for a mapped window with the title,
// then for the mascot's colour inside it. The order matters, as the area to photograph follows
// from the window's origin.
std::optional<ShownDialog> wait_for_painted_dialog(Display* display) {
  std::optional<Window> window;
  if (!wait_until([&] {
        window = find_window(display, "Nagiroo");
        return window && viewable(display, *window);
      })) {
    return std::nullopt;
  }
  const std::pair<int, int> origin = window_origin(display, *window);
  // The first paint is done once the mascot's pale green shows.
  const ControlSpec& mascot = dialog_control(DialogControl::mascot_1);
  const DialogPosition at = dialog_position(mascot);
  // Control positions and sizes are in twips: a left of 300 lies 20 pixels from the window's
  // origin.
  constexpr int kTwipsPerPixel = 15;
  const bool painted = wait_until([&] {
    const Surface shot = screenshot(display, origin.first + at.left / kTwipsPerPixel,
                                    origin.second + at.top / kTwipsPerPixel,
                                    mascot.width / kTwipsPerPixel, mascot.height / kTwipsPerPixel);
    return std::any_of(shot.pixels().begin(), shot.pixels().end(),
                       [](std::uint32_t p) { return p == 0xD6F7A5; });
  });
  if (!painted) return std::nullopt;
  return ShownDialog{*window, origin};
}

void xdotool(const std::string& display_name, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Process tool(argv, {{"DISPLAY", display_name}});
  // A timeout gives nullopt, which also differs from 0, so it throws as well; the destructor of
  // tool then kills the process.
  if (tool.wait_for_exit(10s) != 0) throw std::runtime_error("xdotool failed");
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nagiroo-x11-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards pattern holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The error_code overload is used because an exception must not leave a destructor.
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path settings_file(const std::filesystem::path& config_home) {
  return config_home / "Mopeton" / "settings.ini";
}

void write_settings(const std::filesystem::path& config_home, const std::string& text) {
  std::filesystem::create_directories(settings_file(config_home).parent_path());
  // The temporary stream is flushed and closed at the end of the statement, so a program started
  // next reads the whole text.
  std::ofstream(settings_file(config_home), std::ios::binary) << text;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A log line of 16683 becomes 16.683. A log that does not exist yet gives an empty list.
std::vector<double> logged_ticks(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::vector<double> ticks;
  long long micros = 0;
  while (in >> micros) ticks.push_back(static_cast<double>(micros) / 1000.0);
  return ticks;
}

std::filesystem::path write_hanging_helper(const std::filesystem::path& script, HelperKind kind) {
  // An ignored signal stays ignored across exec.
  const char* child =
      kind == HelperKind::hangs_stubborn_child ? "(trap '' TERM; exec sleep 120) &" : "sleep 120 &";
  const char* end = kind == HelperKind::exits_leaving_a_child ? "exit 0" : "wait";
  // $$ is the shell's pid and $! the child's. In the stubborn case exec turns the subshell into
  // sleep, so $! names the sleep itself.
  std::ofstream(script) << "#!/bin/sh\n" << child << "\necho $$ $! >> \"$0.pids\"\n" << end << "\n";
  std::filesystem::permissions(script, std::filesystem::perms(0755));
  return script;
}

// The suffix is added to the whole file name, extension included, as the script does with $0. The
// pids alternate: script, child, script, child.
std::vector<pid_t> helper_pids(const std::filesystem::path& script) {
  std::filesystem::path file = script;
  file += ".pids";
  std::ifstream in(file);
  std::vector<pid_t> pids;
  pid_t pid = 0;
  while (in >> pid) pids.push_back(pid);
  return pids;
}

bool wait_for_helper_runs(const std::filesystem::path& script, std::size_t runs,
                          std::chrono::milliseconds timeout) {
  // Each run writes two pids, so two runs are complete at four.
  return wait_until([&] { return helper_pids(script).size() >= 2 * runs; }, timeout);
}

bool process_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  // The state follows the name in parentheses; a name may hold parentheses itself.
  const std::size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'Z';
}

}  // namespace nagiroo::x11test
