/*
 * Answers whether this run may go on beside another copy, and records how it ended in flags and an
 * exit code that the rest of the front end reads afterwards.
 */
#include "platform/x11/x11_session.h"

#include <cstdio>

#include "program/translation.h"

namespace nagiroo::x11 {

bool X11Session::claim_single_instance() {
  return place_.hosted() ? !x11::InstanceClaim::held_by_another(display_) : claim_.take(display_);
}

bool X11Session::other_instance_running() {
  return x11::InstanceClaim::held_by_another(display_);
}

void X11Session::end_program() {
  ended_ = true;
  pointer_.release_keyboard();
  loop_.quit();
}

// Only records the failure: neither ended_ nor the loop is touched here.
void X11Session::no_window_to_show_in(const char* why) {
  // TRANSLATORS: stands for the window id after /p when none was given.
  const std::string given = window_as_given_.empty() ? tr("(none given)") : window_as_given_;
  const std::string message = fill_in(tr(why), {{"window", given}});
  std::fprintf(stderr, "nagiroo: %s\n", message.c_str());
  exit_code_ = 1;
}

}  // namespace nagiroo::x11
