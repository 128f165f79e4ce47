/*
 * Runs real compositors (sway, weston and others built on wlroots) as child processes, so that
 * tests can start clients in them, send input and compare what their outputs show. Each session
 * makes a scratch folder with a private runtime folder, starts an X server where input devices are
 * needed, launches the compositor and waits up to 20 seconds for its socket, throwing if it does
 * not come. Clients and helper tools then get their environment from client_environment(). When
 * the tests run as root, compositor and clients run under a separate test account, so each path
 * they write to must first be handed over. Destruction stops the compositor before its X server
 * and then deletes the folder.
 */
#include <gtest/gtest.h>
// gtest first: Xlib defines None and Bool as macros.
#include "wayland/compositor_session.h"

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string_view>

#include "picture_files/picture_decoder.h"
#include "platform/headless/png_writer.h"

namespace nagiroo::waylandtest {
namespace {

// One account serves all test programs on the machine. It is made on first need and not removed
// here.
constexpr const char* kTestAccount = "nagiroo-wayland-test";

std::optional<TestUser> find_user(const char* name) {
  passwd* entry = getpwnam(name);
  if (entry == nullptr) return std::nullopt;
  // The ids are copied out at once, because getpwnam returns storage that a later call may
  // overwrite.
  return TestUser{entry->pw_uid, entry->pw_gid};
}

// Runs a program as root and waits for it.
int run_here(const std::vector<std::string>& argv) {
  Process process(argv, {});
  // A program still running after 30 seconds counts as failed, with -1 in place of its exit
  // status.
  return process.wait_for_exit(30s).value_or(-1);
}

// Without root the command is returned as it is, since the caller is then the test user already.
// As root, {"sway", "-c", file} becomes setpriv with its options, "--", and the same three words;
// the "--" keeps setpriv from taking the program's options for its own. setpriv replaces itself
// with the program, so signals sent to the process reach the program.
std::vector<std::string> as_test_user(std::vector<std::string> argv) {
  if (geteuid() != 0) return argv;
  const TestUser user = test_user();
  std::vector<std::string> wrapped{"setpriv", "--reuid=" + std::to_string(user.uid),
                                   "--regid=" + std::to_string(user.gid), "--clear-groups",
                                   // Changing the user clears it; a test that dies must not
                                   // leave a compositor behind.
                                   "--pdeathsig=KILL", "--"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// Gives a file, or a folder with all in it, to the test user.
void hand_to_test_user(const std::filesystem::path& path) {
  const TestUser user = test_user();
  // Without root this sets the owner that the file already has. The folder itself needs its own
  // call, as the iterator below yields only what is inside it.
  if (chown(path.c_str(), user.uid, user.gid) != 0) {
    throw std::runtime_error("cannot hand " + path.string() + " to the test user");
  }
  if (std::filesystem::is_directory(path)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (chown(entry.path().c_str(), user.uid, user.gid) != 0) {
        throw std::runtime_error("cannot hand " + entry.path().string() + " to the test user");
      }
    }
  }
}

// A fresh folder of the test user's, and in it the compositor's runtime folder.
std::filesystem::path make_scratch(const char* name, std::filesystem::path& runtime) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's, so the string must be writable and holds the real
  // path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::filesystem::path scratch = pattern;
  std::filesystem::permissions(scratch, std::filesystem::perms::owner_all);
  runtime = scratch / "runtime";
  std::filesystem::create_directory(runtime);
  // Clients and compositors expect the folder in XDG_RUNTIME_DIR to belong to their user and to be
  // closed to others.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // Comes last, so that the runtime folder inside changes owner too.
  hand_to_test_user(scratch);
  return scratch;
}

// Asks politely first and kills only what is still running after 5 seconds. An empty pointer or a
// compositor that has already died is fine, and the pointer is empty afterwards.
void stop(std::unique_ptr<Process>& compositor) {
  if (compositor && compositor->running()) {
    compositor->send_signal(SIGTERM);
    if (!compositor->wait_for_exit(5s)) compositor->send_signal(SIGKILL);
  }
  compositor.reset();
}

}  // namespace

TestUser test_user() {
  if (geteuid() != 0) return TestUser{getuid(), getgid()};
  if (const auto user = find_user(kTestAccount)) return *user;
  // Tests run side by side: another may be creating the account at this moment.
  run_here({"useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
            "/usr/sbin/nologin", kTestAccount});
  std::optional<TestUser> user;
  // The predicate keeps its last lookup in `user`, so the ids are at hand when the wait ends.
  wait_until([&] { return (user = find_user(kTestAccount)).has_value(); }, 20s);
  if (!user) throw std::runtime_error(std::string("cannot create the user ") + kTestAccount);
  return *user;
}

// Writes the picture into the working directory under the name of the running test, so it may be
// called only while a test runs. It is an aid for reading failures: if the file cannot be opened,
// it gives up silently.
void keep_picture(const Surface& picture, const std::string& name) {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string file_name = test + "-" + name + ".png";
  // Parameterised tests have a slash in their names, which would point into a folder: "Shows/0"
  // becomes "Shows_0".
  for (char& c : file_name) {
    if (c == '/') c = '_';
  }
  std::FILE* file = std::fopen(file_name.c_str(), "wb");
  if (file == nullptr) return;
  write_png(file, picture, file_name);
  std::fclose(file);
}

SwaySession::SwaySession(const std::string& extra_config, FirstOutput first) {
  scratch_ = make_scratch("nagiroo-sway", runtime_);
  // Decides two things that must agree: which output lies at 0,0 in the configuration, and which
  // backend is named first below.
  const bool removable_first = first == FirstOutput::removable;
  write_file(scratch_ / "sway.config",
             std::string("xwayland disable\n"
                         "default_border none\n") +
                 (removable_first ? "output X11-1 resolution 1280x720 position 0 0\n"
                                    "output HEADLESS-1 resolution 1280x720 position 1280 0\n"
                                  : "output HEADLESS-1 resolution 1280x720 position 0 0\n"
                                    // The input backend's own output stays off until a test
                                    // adds it: only its devices are wanted.
                                    "output X11-1 disable\n") +
                 // The second headless output, should a test make one, as a person would set
                 // it up.
                 "output HEADLESS-2 resolution 800x600 position 1280 0\n" + extra_config);
  hand_over(scratch_ / "sway.config");

  input_server_ = std::make_unique<x11test::Xvfb>(64, 64);
  // wlroots looks these up without making them, and without WM_DELETE_WINDOW its windows
  // cannot be closed: they are made first, and live as long as the test's own connection.
  for (const char* atom : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING"}) {
    XInternAtom(input_server_->display(), atom, False);
  }
  // Waits until the server has handled the requests, so the atoms exist before sway connects.
  XSync(input_server_->display(), False);
  // The clients' environment with changes for sway itself. DISPLAY has no value for clients; only
  // sway learns of the X server.
  Process::Environment environment = client_environment();
  environment["HOME"] = scratch_.string();
  // The first backend's outputs are announced first.
  environment["WLR_BACKENDS"] = removable_first ? "x11,headless" : "headless,x11";
  // Draws in software, so no graphics hardware is needed.
  environment["WLR_RENDERER"] = "pixman";
  // Lets wlroots start although it finds no input devices of its own.
  environment["WLR_LIBINPUT_NO_DEVICES"] = "1";
  environment["DISPLAY"] = input_server_->name();
  sway_ = std::make_unique<Process>(
      as_test_user({"sway", "-c", (scratch_ / "sway.config").string()}), environment);
  const bool ready = wait_until(
      [&] {
        if (!sway_->running()) return false;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
          // The name of this socket is not fixed, so it is found by its prefix.
          const std::string name = entry.path().filename().string();
          if (name.starts_with("sway-ipc.")) ipc_socket_ = entry.path().string();
        }
        // The order matters: swaymsg finds sway through SWAYSOCK, which client_environment() sets
        // only once ipc_socket_ is known. Sockets may exist before sway serves them, so the last
        // condition asks for a real answer.
        return !ipc_socket_.empty() && std::filesystem::exists(runtime_ / "wayland-1") &&
               run({"swaymsg", "-t", "get_outputs"}) == 0;
      },
      20s);
  if (!ready) throw std::runtime_error("sway did not start");
}

SwaySession::~SwaySession() {
  // The compositor is a client of the X server and goes first; the folder goes when nothing uses
  // it any more. The error code keeps remove_all from throwing out of a destructor.
  stop(sway_);
  input_server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

void SwaySession::hand_over(const std::filesystem::path& path) const {
  hand_to_test_user(path);
}

Process::Environment SwaySession::client_environment() const {
  Process::Environment environment{
      {"LC_ALL", "C"},  // the messages in English, as the tests read them
      {"XDG_RUNTIME_DIR", runtime_.string()},
      {"WAYLAND_DISPLAY", "wayland-1"},
      {"DISPLAY", std::nullopt},
      {"XSCREENSAVER_WINDOW", std::nullopt},
      {"NAGIROO_BACKEND", std::nullopt},
      {"WAYLAND_DEBUG", std::nullopt},
  };
  // Not known while the constructor prepares sway's own environment, so sway starts without it.
  if (!ipc_socket_.empty()) environment["SWAYSOCK"] = ipc_socket_;
  return environment;
}

std::unique_ptr<Process> SwaySession::start(const std::vector<std::string>& argv,
                                            const Process::Environment& extra) const {
  Process::Environment environment = client_environment();
  // The caller's entries replace those of the session, also where theirs has no value.
  for (const auto& [name, value] : extra) environment[name] = value;
  return std::make_unique<Process>(as_test_user(argv), environment);
}

std::optional<int> SwaySession::run(const std::vector<std::string>& argv,
                                    const Process::Environment& extra) const {
  // The temporary process lives to the end of the statement, so the wait is over before it is
  // destroyed. Callers compare the result with 0, and an empty optional is unequal to 0, so a
  // program that gives no status counts as failed too.
  return start(argv, extra)->wait_for_exit(20s);
}

void SwaySession::swaymsg(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"swaymsg", "-q"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // A failed assertion leaves only this function. The test that called it runs on, marked as
  // failed.
  ASSERT_EQ(run(argv), 0) << "swaymsg refused: " << testing::PrintToString(arguments);
}

std::string SwaySession::add_output() {
  // The name is worked out, not asked for: sway numbers its headless outputs in the order of their
  // making. With outputs_ at 1 this gives HEADLESS-2, the one the configuration has a line for.
  const std::string name = "HEADLESS-" + std::to_string(++outputs_);
  swaymsg({"create_output"});
  return name;
}

std::string SwaySession::add_removable_output() {
  const std::string name = "X11-1";
  // Overrides the "disable" of the configuration. The position puts it at the right edge of the
  // first output, which is 1280 wide.
  swaymsg({"output", name, "enable", "resolution", "800x600", "position", "1280", "0"});
  // The command returns before the output need be in use, so the listing is asked until it shows
  // it as active.
  const bool listed = wait_until([&] {
    const std::vector<SwayOutput> listing = outputs();
    return std::any_of(listing.begin(), listing.end(),
                       [&](const SwayOutput& o) { return o.name == name && o.active; });
  });
  EXPECT_TRUE(listed) << "sway does not list " << name << " after enabling it";
  return name;
}

namespace {

// The top-level window whose _NET_WM_NAME is `title`; 0 when there is none.
Window window_titled(Display* display, const std::string& title) {
  // Looks only at direct children of the root window.
  const Atom name_atom = XInternAtom(display, "_NET_WM_NAME", False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return 0;
  }
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    // The length is counted in units of 32 bits, so 256 reads up to 1024 bytes of the title.
    if (XGetWindowProperty(display, children[i], name_atom, 0, 256, False, AnyPropertyType, &type,
                           &format, &items, &left, &value) == Success &&
        value != nullptr) {
      // Format 8 means bytes. The comparison goes by the length the server gives.
      if (format == 8 && std::string(reinterpret_cast<char*>(value), items) == title) {
        found = children[i];
      }
      XFree(value);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

::testing::AssertionResult SwaySession::remove_output(const std::string& output) {
  // An X11 output is really destroyed, as if its cable were pulled, by closing the window that
  // shows it. Any other output is only disabled. Both ways end in the same wait.
  if (output.starts_with("X11-")) {
    // The window manager's close request: wlroots destroys the output.
    Display* display = input_server_->display();
    const Window window = window_titled(display, "wlroots - " + output);
    if (window == 0) return ::testing::AssertionFailure() << "no X window of " << output;
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // A close request carries 32-bit items, the first of which names the protocol,
    // WM_DELETE_WINDOW.
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    // With an empty event mask the event goes to the client that made the window, which is sway.
    XSendEvent(display, window, False, NoEventMask, &close);
    XSync(display, False);
  } else if (run({"swaymsg", "-q", "output", output, "disable"}) != 0) {
    return ::testing::AssertionFailure() << "swaymsg refused to disable " << output;
  }
  const bool gone = wait_until([&] {
    const std::vector<SwayOutput> listing = outputs();
    // Gone means either no longer listed or listed as inactive, so one check serves both ways of
    // removal.
    return std::none_of(listing.begin(), listing.end(),
                        [&](const SwayOutput& o) { return o.name == output && o.active; });
  });
  if (gone) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "sway still lists " << output << " as active";
}

std::vector<SwayOutput> SwaySession::outputs() const {
  const auto folder = scratch_ / "listings";
  // The shell that writes the listing runs as the test user and needs a folder it may write to.
  if (!std::filesystem::exists(folder)) {
    std::filesystem::create_directory(folder);
    hand_over(folder);
  }
  const auto file = folder / "outputs.txt";
  std::vector<SwayOutput> listing;
  // The path is passed as $0 and not pasted into the script, so no character in it needs quoting.
  if (run({"sh", "-c", "exec swaymsg -p -t get_outputs >\"$0\"", file.string()}) != 0) {
    return listing;
  }
  // "Output NAME 'make model serial' (focused)", or "(inactive)" when off; then, for an
  // active one, indented lines such as
  // "  Scale factor: 1.500000".
  std::ifstream text(file);
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with("Output ")) {
      SwayOutput output;
      // The name runs from column 7 to the next space: in "Output HEADLESS-1 'make..." that space
      // is at 17, which leaves 10 characters.
      output.name = line.substr(7, line.find(' ', 7) - 7);
      output.active = line.find("(inactive)") == std::string::npos;
      listing.push_back(output);
    } else if (const std::string key = "  Scale factor: ";
               line.starts_with(key) && !listing.empty()) {
      // Belongs to the output whose heading was read last. An inactive one has no such line and
      // keeps the default scale.
      listing.back().scale = std::stod(line.substr(key.size()));
    }
  }
  return listing;
}

namespace {

// A client of the compositor at `socket` that listens to what it announces.
Announced ask_compositor(const std::filesystem::path& socket) {
  // What one output has told so far. The values are gathered here and reach the result only at the
  // "done" event.
  struct OutputSeen {
    Announced* announced;
    int scale = 1;
    std::string name;
  };
  struct Listening {
    Announced announced;
    wl_registry* registry = nullptr;
    // Held by pointer, because the listeners keep the addresses of the elements and the vector
    // moves its contents when it grows.
    std::vector<std::unique_ptr<OutputSeen>> outputs;
    std::vector<wl_output*> proxies;
  };
  // Static, as libwayland keeps the pointer to the table and does not copy it.
  static const wl_output_listener output_listener = {
      .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, const char*, const char*, std::int32_t) {},
      .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
      .done =
          [](void* data, wl_output*) {
            auto& seen = *static_cast<OutputSeen*>(data);
            // "done" closes a batch of properties, so the name is known by now. An output that
            // sent no scale is entered with 1.
            seen.announced->integer_scales[seen.name] = seen.scale;
          },
      .scale = [](void* data, wl_output*,
                  std::int32_t factor) { static_cast<OutputSeen*>(data)->scale = factor; },
      .name = [](void* data, wl_output*,
                 const char* name) { static_cast<OutputSeen*>(data)->name = name; },
      .description = [](void*, wl_output*, const char*) {},
  };
  static const wl_registry_listener registry_listener = {
      .global =
          [](void* data, wl_registry*, std::uint32_t name, const char* interface,
             std::uint32_t version) {
            auto& listening = *static_cast<Listening*>(data);
            // Recorded before the check below, so the set holds every interface and not just the
            // outputs.
            listening.announced.interfaces.insert(interface);
            // Version 4 names the output.
            if (std::string_view(interface) != wl_output_interface.name || version < 4) return;
            auto* output = static_cast<wl_output*>(
                wl_registry_bind(listening.registry, name, &wl_output_interface, 4));
            listening.outputs.push_back(std::make_unique<OutputSeen>());
            listening.outputs.back()->announced = &listening.announced;
            wl_output_add_listener(output, &output_listener, listening.outputs.back().get());
            listening.proxies.push_back(output);
          },
      .global_remove = [](void*, wl_registry*, std::uint32_t) {},
  };
  // The path is absolute, so the connection does not depend on the XDG_RUNTIME_DIR of the test
  // program.
  wl_display* display = wl_display_connect(socket.c_str());
  if (display == nullptr) throw std::runtime_error("cannot connect to " + socket.string());
  Listening listening;
  listening.registry = wl_display_get_registry(display);
  wl_registry_add_listener(listening.registry, &registry_listener, &listening);
  // Two rounds are needed. During the first the handler binds the outputs; their events answer
  // those requests and have surely arrived only after the second.
  wl_display_roundtrip(display);  // the globals
  wl_display_roundtrip(display);  // what each output tells
  for (wl_output* output : listening.proxies) wl_output_destroy(output);
  wl_registry_destroy(listening.registry);
  wl_display_disconnect(display);
  return listening.announced;
}

}  // namespace

Announced SwaySession::announced() const {
  return ask_compositor(runtime_ / "wayland-1");
}

::testing::AssertionResult SwaySession::has_scale(const std::string& output, double scale) const {
  for (const SwayOutput& listed : outputs()) {
    if (listed.name != output) continue;
    // An exact comparison with a number that sway prints with six decimals: 1.5 is listed as
    // 1.500000 and matches, so scales to be checked should fit in six decimals.
    if (listed.active && listed.scale == scale) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "sway lists " << output << " at scale " << listed.scale
           << (listed.active ? "" : ", inactive") << ", not " << scale;
  }
  return ::testing::AssertionFailure() << "sway does not list " << output;
}

Surface SwaySession::capture(const std::string& output) const {
  const auto folder = scratch_ / "shots";
  if (!std::filesystem::exists(folder)) {
    std::filesystem::create_directory(folder);
    hand_over(folder);
  }
  const auto file = folder / (output + ".png");
  // An older picture must not stay behind, or it could be taken for the new one.
  std::filesystem::remove(file);
  // An empty surface tells the caller that no picture was taken; output_shows then tries again.
  if (run({"grim", "-o", output, file.string()}) != 0) return Surface{};
  return read_picture_file(file.string());
}

namespace {

// Pixels of which a colour channel differs by more than `tolerance` (every pixel when the
// sizes differ).
long count_differences(const Surface& a, const Surface& b, int tolerance) {
  // Different sizes must go this way, because the loop below uses one index for both pictures.
  if (tolerance == 0 || a.width() != b.width() || a.height() != b.height()) {
    return x11test::count_differences(a, b);
  }
  long differences = 0;
  for (std::size_t i = 0; i < a.pixels().size(); ++i) {
    // Compares the three low bytes and leaves out the top one. With a tolerance of 2, 0x102030 and
    // 0x122030 count as equal; with 1 the pixel differs, and is counted once however many channels
    // are off.
    for (int shift = 0; shift < 24; shift += 8) {
      const int channel_a = static_cast<int>((a.pixels()[i] >> shift) & 0xFF);
      const int channel_b = static_cast<int>((b.pixels()[i] >> shift) & 0xFF);
      if (std::abs(channel_a - channel_b) > tolerance) {
        ++differences;
        break;
      }
    }
  }
  return differences;
}

}  // namespace

::testing::AssertionResult SwaySession::output_shows(const std::string& output,
                                                     const Surface& expected,
                                                     std::chrono::milliseconds timeout,
                                                     int tolerance) const {
  // Declared outside the predicate, so that after a timeout the last picture taken can be kept and
  // described.
  Surface shot;
  const bool same = wait_until(
      [&] {
        shot = capture(output);
        // The client may not have drawn yet, so a wrong or missing picture only means another try
        // until the time is up.
        return !shot.empty() && count_differences(shot, expected, tolerance) == 0;
      },
      timeout);
  if (same) return ::testing::AssertionSuccess();
  keep_picture(shot, output + "-screen");
  keep_picture(expected, output + "-expected");
  return ::testing::AssertionFailure()
         << output << ": " << count_differences(shot, expected, tolerance) << " pixels differ ("
         << shot.width() << "x" << shot.height() << " against " << expected.width() << "x"
         << expected.height() << "); pictures kept as "
         << ::testing::UnitTest::GetInstance()->current_test_info()->name() << "-" << output
         << "-{screen,expected}.png";
}

void SwaySession::type_key(const std::string& key) const {
  EXPECT_EQ(run({"wtype", "-k", key}), 0) << "wtype failed";
}

void SwaySession::move_pointer(int dx, int dy) const {
  swaymsg({"seat", "seat0", "cursor", "move", std::to_string(dx), std::to_string(dy)});
}

void SwaySession::click() const {
  swaymsg({"seat", "seat0", "cursor", "press", "button1"});
  swaymsg({"seat", "seat0", "cursor", "release", "button1"});
}

void SwaySession::kill_compositor() {
  // SIGKILL leaves the compositor no chance to say goodbye, so clients see their connection break.
  // The wait lets the caller go on with the process gone, and the destructor then has nothing to
  // stop.
  sway_->send_signal(SIGKILL);
  sway_->wait_for_exit(5s);
}

WestonSession::WestonSession(int width, int height, WestonBackend backend) {
  scratch_ = make_scratch("nagiroo-weston", runtime_);
  Process::Environment environment = client_environment();
  environment["HOME"] = scratch_.string();
  // The socket in this variable is the one weston is about to make, so weston itself must not get
  // it as a display to connect to.
  environment["WAYLAND_DISPLAY"] = std::nullopt;
  std::vector<std::string> argv{"weston",
                                "--use-pixman",
                                "--width=" + std::to_string(width),
                                "--height=" + std::to_string(height),
                                "--socket=wayland-1",
                                "--idle-time=0",
                                "--debug"};
  if (backend == WestonBackend::x11) {
    // As large as weston's output, so that its window fits on the screen.
    input_server_ = std::make_unique<x11test::Xvfb>(width, height);
    environment["DISPLAY"] = input_server_->name();
    // Goes in after the program name, which must stay the first word.
    argv.insert(argv.begin() + 1, "--backend=x11-backend.so");
  } else {
    argv.insert(argv.begin() + 1, "--backend=headless-backend.so");
  }
  weston_ = std::make_unique<Process>(as_test_user(argv), environment);
  if (!wait_until(
          [&] { return weston_->running() && std::filesystem::exists(runtime_ / "wayland-1"); },
          20s)) {
    throw std::runtime_error("weston did not start");
  }
}

WestonSession::~WestonSession() {
  stop(weston_);
  input_server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

void WestonSession::hand_over(const std::filesystem::path& path) const {
  hand_to_test_user(path);
}

Process::Environment WestonSession::client_environment() const {
  return {{"LC_ALL", "C"},  // the messages in English, as the tests read them
          {"XDG_RUNTIME_DIR", runtime_.string()},
          {"WAYLAND_DISPLAY", "wayland-1"},
          {"DISPLAY", std::nullopt},
          {"XSCREENSAVER_WINDOW", std::nullopt},
          {"NAGIROO_BACKEND", std::nullopt},
          {"WAYLAND_DEBUG", std::nullopt}};
}

std::unique_ptr<Process> WestonSession::start(const std::vector<std::string>& argv,
                                              const Process::Environment& extra) const {
  Process::Environment environment = client_environment();
  for (const auto& [name, value] : extra) environment[name] = value;
  return std::make_unique<Process>(as_test_user(argv), environment);
}

Surface WestonSession::capture() const {
  // The screenshooter writes wayland-screenshot-<time>.png into the folder it runs in.
  const auto folder = scratch_ / "shots";
  // The name of the new picture holds a time and cannot be foretold. In an emptied folder the
  // first PNG found is the right one.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  hand_over(folder);
  auto shooter = start({"sh", "-c", "cd \"$0\" && exec weston-screenshooter", folder.string()});
  // True also when the program gave no status in time.
  if (shooter->wait_for_exit(20s) != 0) return Surface{};
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".png") continue;
    // Its alpha is 0 throughout, which is no transparency: the colours are what shows.
    const auto opaque = folder / "opaque.png";
    if (run_here({"convert", entry.path().string(), "-alpha", "off", opaque.string()}) != 0) break;
    return read_picture_file(opaque.string());
  }
  return Surface{};
}

std::vector<SceneView> WestonSession::scene() const {
  const auto file = scratch_ / "scene.txt";
  std::filesystem::remove(file);
  auto dump = start({"sh", "-c", "exec weston-debug scene-graph >\"$0\"", file.string()});
  std::vector<SceneView> views;
  if (dump->wait_for_exit(20s) != 0) return views;
  // "Layer 3 (pos 0xb0000000):", then for each of its views "\tView 0 (DESCRIPTION):" and,
  // further on, "\t\tposition: (0, 32) -> (640, 512)".
  const std::regex layer(R"(^Layer \d+ \(pos 0x([0-9a-fA-F]+)\):)");
  const std::regex view(R"(^\tView \d+ \((.*)\):$)");
  const std::regex position(R"(^\t\tposition: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))");
  // Layer lines come before their views, so the number read last holds for each view up to the
  // next layer line.
  std::uint32_t current_layer = 0;
  std::ifstream text(file);
  for (std::string line; std::getline(text, line);) {
    std::smatch match;
    if (std::regex_search(line, match, layer)) {
      // Needs all 32 bits unsigned: 0xb0000000 is too large for a signed int.
      current_layer = static_cast<std::uint32_t>(std::stoul(match[1], nullptr, 16));
    } else if (std::regex_search(line, match, view)) {
      // The area stays empty until the position line of this view is read.
      views.push_back(SceneView{match[1], current_layer, Rect{}});
    } else if (std::regex_search(line, match, position) && !views.empty()) {
      const int x = std::stoi(match[1]);
      const int y = std::stoi(match[2]);
      // The listing gives two corners, Rect takes a size: "(0, 32) -> (640, 512)" becomes x 0, y
      // 32, width 640, height 480.
      views.back().area = Rect{x, y, std::stoi(match[3]) - x, std::stoi(match[4]) - y};
    }
  }
  return views;
}

void WestonSession::type_key(const std::string& key) const {
  // Only the X11 backend has an X server to send keys through, so this is a mistake in the test
  // and not a failed check.
  if (!input_server_) throw std::logic_error("weston's headless backend has no keyboard");
  x11test::xdotool(input_server_->name(), {"key", key});
}

WlrootsSession::WlrootsSession(const WlrootsCompositor& compositor) {
  scratch_ = make_scratch(("nagiroo-" + std::string(compositor.name)).c_str(), runtime_);
  Process::Environment environment = client_environment();
  environment["HOME"] = scratch_.string();
  // socket_ is still empty here and must not reach the compositor as a display name.
  environment["WAYLAND_DISPLAY"] = std::nullopt;
  environment["WLR_BACKENDS"] = "headless";
  environment["WLR_HEADLESS_OUTPUTS"] = std::to_string(compositor.outputs);
  environment["WLR_RENDERER"] = "pixman";
  environment["WLR_LIBINPUT_NO_DEVICES"] = "1";
  if (compositor.seat) {
    input_server_ = std::make_unique<x11test::Xvfb>(640, 480);
    // As for sway: the atoms wlroots names its window with must outlive its own connection.
    for (const char* atom : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING"}) {
      XInternAtom(input_server_->display(), atom, False);
    }
    XSync(input_server_->display(), False);
    environment["DISPLAY"] = input_server_->name();
    // The headless backend stays first, so its outputs are announced before the X11 one, which is
    // there for the keyboard and pointer.
    environment["WLR_BACKENDS"] = "headless,x11";
  }
  const std::vector<std::string> command = compositor.command(scratch_);
  // After command(), which is given the folder, so that files it may put there change owner as
  // well.
  hand_to_test_user(scratch_);
  compositor_ = std::make_unique<Process>(as_test_user(command), environment);
  const bool ready = wait_until(
      [&] {
        if (!compositor_->running()) return false;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
          const std::string name = entry.path().filename().string();
          // The compositor picks the number of its socket itself, so the name is searched for. The
          // lock file beside it, such as wayland-0.lock, starts the same way and has to be passed
          // over.
          if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket_ = name;
        }
        return !socket_.empty();
      },
      20s);
  if (!ready) throw std::runtime_error(std::string(compositor.name) + " did not start");
}

WlrootsSession::~WlrootsSession() {
  stop(compositor_);
  input_server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

void WlrootsSession::hand_over(const std::filesystem::path& path) const {
  hand_to_test_user(path);
}

Process::Environment WlrootsSession::client_environment() const {
  return {{"LC_ALL", "C"},
          {"XDG_RUNTIME_DIR", runtime_.string()},
          {"WAYLAND_DISPLAY", socket_},
          {"DISPLAY", std::nullopt},
          {"XSCREENSAVER_WINDOW", std::nullopt},
          {"NAGIROO_BACKEND", std::nullopt},
          {"WAYLAND_DEBUG", std::nullopt}};
}

std::unique_ptr<Process> WlrootsSession::start(const std::vector<std::string>& argv,
                                               const Process::Environment& extra) const {
  Process::Environment environment = client_environment();
  for (const auto& [name, value] : extra) environment[name] = value;
  return std::make_unique<Process>(as_test_user(argv), environment);
}

std::optional<int> WlrootsSession::run(const std::vector<std::string>& argv,
                                       const Process::Environment& extra) const {
  return start(argv, extra)->wait_for_exit(20s);
}

Announced WlrootsSession::announced() const {
  return ask_compositor(runtime_ / socket_);
}

Surface WlrootsSession::capture(const std::string& output) const {
  const auto folder = scratch_ / "shots";
  if (!std::filesystem::exists(folder)) {
    std::filesystem::create_directory(folder);
    hand_over(folder);
  }
  const auto file = folder / (output + ".png");
  // As in the sway session, a failed grim must not leave an older picture to be read.
  std::filesystem::remove(file);
  if (run({"grim", "-o", output, file.string()}) != 0) return Surface{};
  return read_picture_file(file.string());
}

::testing::AssertionResult WlrootsSession::output_shows(const std::string& output,
                                                        const Surface& expected,
                                                        std::chrono::milliseconds timeout) const {
  Surface shot;
  const bool same = wait_until(
      [&] {
        shot = capture(output);
        // No tolerance here: a single differing pixel means another try.
        return !shot.empty() && x11test::count_differences(shot, expected) == 0;
      },
      timeout);
  if (same) return ::testing::AssertionSuccess();
  keep_picture(shot, output + "-screen");
  keep_picture(expected, output + "-expected");
  return ::testing::AssertionFailure()
         << output << ": " << x11test::count_differences(shot, expected) << " pixels differ ("
         << shot.width() << "x" << shot.height() << " against " << expected.width() << "x"
         << expected.height() << ")";
}

std::optional<int> WlrootsSession::type_key(const std::string& key) const {
  // Waits 300 milliseconds before the key. The exit status goes to the caller, who decides whether
  // a refusal is a failure; the sway session checks it itself.
  return run({"wtype", "-s", "300", "-k", key});
}

}  // namespace nagiroo::waylandtest
