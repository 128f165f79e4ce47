#include "platform/wayland/input.h"

namespace nagiroo::wayland {

std::vector<SaverInput> DisplayInput::take_input() {
  std::vector<SaverInput> input;
  input.swap(pending_);
  return input;
}

bool DisplayInput::take_monitors_changed() {
  const bool changed = monitors_changed_;
  monitors_changed_ = false;
  return changed;
}

void DisplayInput::output_added(Output& /*output*/) {
  monitors_changed_ = true;
}

void DisplayInput::output_changed(Output& /*output*/) {
  monitors_changed_ = true;
}

void DisplayInput::output_removed(Output& output) {
  if (on_output_removed) on_output_removed(output);
  monitors_changed_ = true;
}

// Keys and clicks reach the program from the loop, after the dispatch: the program never runs
// inside libwayland's dispatch, so nothing it throws crosses libwayland's C frames.
void DisplayInput::key_pressed(std::uint32_t /*key*/) {
  pending_.push_back(SaverInput::key);
}

void DisplayInput::button_clicked(std::uint32_t /*button*/) {
  pending_.push_back(SaverInput::click);
}

void DisplayInput::pointer_moved(double dx, double dy) {
  if (on_pointer_moved) on_pointer_moved(dx, dy);
}

}  // namespace nagiroo::wayland
