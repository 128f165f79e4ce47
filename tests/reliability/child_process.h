// Running a helper program to its end and collecting what it said, for the fault tests.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace nagiroo::reliability {

struct ChildResult {
  int exit_code = -1;  // 128 + n when signal n ended it
  std::string out;
  std::string err;
};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts argv[0] (looked up on PATH) with its output sent to files in `folder`, under the C
// locale, so that its messages are the English ones the tests read. The child is killed when
// the test process ends, so a test that dies or times out never leaves a long render writing
// frames behind it.
inline pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int out = open((folder / "child.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((folder / "child.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    setenv("LC_ALL", "C", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits for the child; one still running after `timeout` is killed and reported as exit code
// -2 ("hung").
inline ChildResult collect(pid_t pid, const std::filesystem::path& folder,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return {-2, slurp(folder / "child.out"), "hung, killed after the timeout"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return {exit_code_of(status), slurp(folder / "child.out"), slurp(folder / "child.err")};
}

// Runs to the end; output files live in `folder`, which must exist.
inline ChildResult run_child(const std::vector<std::string>& argv,
                             const std::filesystem::path& folder) {
  return collect(spawn(argv, folder), folder);
}

// A fresh folder under /tmp that every user may enter, removed with its contents at the end.
class Scratch {
 public:
  Scratch() {
    std::string name = (std::filesystem::temp_directory_path() / "nagiroo-rel-XXXXXX").string();
    path_ = mkdtemp(name.data());
    chmod(path_.c_str(), 0755);
  }
  ~Scratch() {
    std::error_code ec;
    // Undo any permission a test took away, so everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace nagiroo::reliability
