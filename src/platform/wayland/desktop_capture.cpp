#include "platform/wayland/desktop_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/headless/picture_files.h"
#include "platform/headless/render_options.h"
#include "platform/wayland/wayland_display.h"

extern char** environ;

namespace nagiroo::wayland {
namespace {

// A picture larger than the largest screen the saver takes is no desktop picture.
constexpr std::size_t kMaxPictureBytes = std::size_t{512} << 20;
constexpr auto kGrimTimeout = std::chrono::seconds(10);

class Pipe {
 public:
  Pipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return ends_[0] >= 0; }
  int read_end() const { return ends_[0]; }
  int write_end() const { return ends_[1]; }
  void close_read() {
    if (ends_[0] >= 0) close(ends_[0]);
    ends_[0] = -1;
  }
  void close_write() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > 200) line.resize(200);
  return line;
}

}  // namespace

DesktopPicture capture_desktop(const Output& output, const std::string& program) {
  std::vector<std::string> arguments{program};
  if (!output.name.empty()) {
    arguments.insert(arguments.end(), {"-o", output.name});
  } else {
    const int scale = std::max(output.scale, 1);
    arguments.insert(arguments.end(),
                     {"-g", std::to_string(output.x) + "," + std::to_string(output.y) + " " +
                                std::to_string(output.pixel_width() / scale) + "x" +
                                std::to_string(output.pixel_height() / scale)});
  }
  arguments.push_back("-");  // the PNG on standard output
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  Pipe picture_pipe;
  Pipe error_pipe;
  if (!picture_pipe.ok() || !error_pipe.ok()) return {std::nullopt, "no pipe for grim"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, picture_pipe.write_end(), 1);
  posix_spawn_file_actions_adddup2(&actions, error_pipe.write_end(), 2);
  // grim gets the default signal mask, whatever this process blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  picture_pipe.close_write();
  error_pipe.close_write();
  if (spawned != 0) {
    if (spawned == ENOENT) return {std::nullopt, program + " is not installed"};
    return {std::nullopt, "cannot start " + program + ": " + std::strerror(spawned)};
  }

  std::vector<std::uint8_t> bytes;
  std::string errors;
  bool too_large = false;
  bool timed_out = false;
  const auto deadline = std::chrono::steady_clock::now() + kGrimTimeout;
  bool picture_open = true;
  bool errors_open = true;
  while (picture_open || errors_open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd fds[2] = {{picture_open ? picture_pipe.read_end() : -1, POLLIN, 0},
                     {errors_open ? error_pipe.read_end() : -1, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char chunk[65536];
    if (picture_open && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t got = read(picture_pipe.read_end(), chunk, sizeof chunk);
      if (got <= 0) {
        picture_open = false;
      } else if (bytes.size() + static_cast<std::size_t>(got) > kMaxPictureBytes) {
        too_large = true;
        break;
      } else {
        bytes.insert(bytes.end(), chunk, chunk + got);
      }
    }
    if (errors_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t got = read(error_pipe.read_end(), chunk, sizeof chunk);
      if (got <= 0) {
        errors_open = false;
      } else if (errors.size() < 4096) {
        errors.append(chunk, static_cast<std::size_t>(got));
      }
    }
  }
  if (timed_out || too_large) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) return {std::nullopt, program + " did not answer within 10 s"};
  if (too_large) return {std::nullopt, program + "'s picture is too large"};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string said = first_line(errors);
    return {std::nullopt, program + " failed" + (said.empty() ? "" : ": " + said)};
  }
  try {
    return {decode_picture(bytes, program + "'s picture"), {}};
  } catch (const BadInput& error) {
    return {std::nullopt, error.what()};
  }
}

}  // namespace nagiroo::wayland
