/*
 * Runs the message loop and brings the program to a single end. finish sets ending_ and posts the
 * quit message that wakes a waiting loop; serve_events then shuts the program down before it
 * destroys the windows and drops program_.
 */
#include "platform/win32/session.h"

#include <cstdio>

#include "platform/win32/dialog_host.h"
#include "platform/win32/monitor_window.h"
#include "platform/win32/saver_window.h"
#include "program/program.h"

namespace nagiroo::win32 {

int Win32Session::serve_events() {
  MSG message;
  while (!ending_ && !program_ended() && any_window_open()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // 0 is WM_QUIT and -1 an error, which leaves no message to dispatch.
    if (got == 0 || got == -1) break;
    if (dialog_host_.translate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Every way out releases what the program holds; it does nothing a second time.
  if (program_ != nullptr) shutdown(*program_);
  dialog_host_.discard_dialog();
  saver_window_.destroy();
  program_ = nullptr;
  return exit_code_;
}

bool Win32Session::program_ended() const {
  return program_ != nullptr && program_->ended;
}

bool Win32Session::any_window_open() const {
  return saver_window_.is_open() || dialog_host_.is_open();
}

void Win32Session::check_end() {
  if (ending_) return;
  if (program_ended() || !any_window_open()) finish(exit_code_);
}

void Win32Session::fail(const char* what) {
  std::fprintf(stderr, "nagiroo: %s\n", what);
  std::fflush(stderr);
  OutputDebugStringA(what);
  if (program_ != nullptr) shutdown(*program_);
  finish(1);
}

void Win32Session::finish(int exit_code) {
  // The first call decides the exit code: after fail has set 1, a window that goes away cannot
  // change it.
  if (ending_) return;
  ending_ = true;
  exit_code_ = exit_code;
  saver_window_.hide();
  monitor_windows_.hide_all();
  PostQuitMessage(exit_code);
}

void Win32Session::saver_window_went_away() {
  if (program_ != nullptr) shutdown(*program_);
  finish(exit_code_);
}

void Win32Session::end_program() {
  dialog_host_.close_dialog();
  // destroy() marks the destruction as intended, so WM_DESTROY does not lead into
  // saver_window_went_away.
  saver_window_.destroy();
  finish(exit_code_);
}

}  // namespace nagiroo::win32
