// The run's session on Windows: the message loop that serves the program's events, and the
// program's end.
#pragma once

#include "platform/win32/windows_api.h"

#include <exception>
#include <functional>

#include "program/session.h"
#include "startup/run_program.h"

namespace nagiroo {
struct Program;
}

namespace nagiroo::win32 {

class Win32SaverWindow;
class Win32DialogHost;
class Win32MonitorWindows;

class Win32Session final : public FrontEndEvents, public ProgramEnd {
 public:
  // The windows whose going ends the run; only kept here, not used before the loop runs.
  Win32Session(Win32SaverWindow& saver_window, Win32DialogHost& dialog_host,
               Win32MonitorWindows& monitor_windows)
      : saver_window_(saver_window), dialog_host_(dialog_host), monitor_windows_(monitor_windows) {}
  Win32Session(const Win32Session&) = delete;
  Win32Session& operator=(const Win32Session&) = delete;

  // FrontEndEvents: start_up runs as every handler does (deliver), then the window messages
  // are served until the program is over; serve_events returns the process exit code.
  void attach(Program& program) override { program_ = &program; }
  void deliver_start_up(const std::function<void()>& start_up) override {
    deliver([&start_up](Program&) { start_up(); });
  }
  int serve_events() override;

  // Runs one event handler of the program, unless the program is over. An exception ends
  // the program after shutdown() released what it holds.
  template <typename Handler>
  void deliver(Handler&& handler) {
    if (ending_ || program_ == nullptr || program_ended()) return;
    try {
      handler(*program_);
    } catch (const std::exception& error) {
      fail(error.what());
    } catch (...) {
      fail("unknown error");
    }
    check_end();
  }

  void end_program() override;
  // The saver window went away without the program asking (closed by the system, the
  // session's end, the preview's host window gone): what the program holds is released.
  void saver_window_went_away();

 private:
  bool program_ended() const;
  bool any_window_open() const;
  void check_end();
  void fail(const char* what);
  void finish(int exit_code);

  Win32SaverWindow& saver_window_;
  Win32DialogHost& dialog_host_;
  Win32MonitorWindows& monitor_windows_;
  Program* program_ = nullptr;
  bool ending_ = false;
  int exit_code_ = 0;
};

}  // namespace nagiroo::win32
