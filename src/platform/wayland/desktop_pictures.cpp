#include "platform/wayland/desktop_pictures.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/posix/event_loop.h"
#include "platform/wayland/session.h"
#include "platform/wayland/wayland_display.h"
#include "program/program.h"
#include "program/translation.h"

namespace nagiroo::wayland {

namespace {

bool all_black(const Surface& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint32_t* row = picture.row(y);
    if (std::any_of(row, row + picture.width(), [](std::uint32_t pixel) { return pixel != 0; })) {
      return false;
    }
  }
  return true;
}

}  // namespace

void DesktopPictures::take_before_surfaces() {
  if (surfaces_made_ || set_up_done_) return;
  surfaces_made_ = true;
  const Program* program = session_.program();
  if (program == nullptr || !shows_desktop(program->options.background_mode)) return;
  if (session_.finished()) return;
  const std::vector<Output*> described = display_.outputs();
  if (described.empty()) return;
  const std::vector<const Output*> outputs(described.begin(), described.end());
  std::vector<DesktopPicture> desktops =
      capture_desktops(outputs, loop_.termination_fd(), display_.fd());
  // A signal that stopped grim ends the run now, before anything shows.
  loop_.serve_termination_signals();
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // Stopped by a signal, the run ends before the program asks for any: said now.
    if (desktops[i].stopped_by_signal) report(desktops[i]);
    set_up_desktops_[outputs[i]->global] = std::move(desktops[i]);
  }
}

DesktopPicture DesktopPictures::take(std::uint32_t global) {
  const Output* output = display_.find_output(global);
  // TRANSLATORS: the monitor (a Wayland output) the picture was for is gone.
  if (output == nullptr) return {std::nullopt, tr("no output")};
  if (const auto taken = set_up_desktops_.find(output->global); taken != set_up_desktops_.end()) {
    DesktopPicture desktop = std::move(taken->second);
    set_up_desktops_.erase(taken);
    return desktop;
  }
  std::vector<const Output*> outputs{output};
  if (!set_up_done_) {
    for (const Output* other : display_.outputs()) {
      if (other != output) outputs.push_back(other);
    }
  }
  std::vector<DesktopPicture> desktops =
      capture_desktops(outputs, loop_.termination_fd(), display_.fd());
  // A signal that stopped grim ends the run now, before anything shows.
  loop_.serve_termination_signals();
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    set_up_desktops_[outputs[i]->global] = std::move(desktops[i]);
  }
  return std::move(desktops.front());
}

void DesktopPictures::capture_into(std::uint32_t global, Surface& into) {
  if (session_.finished()) return;  // ended during the set-up: black, and no more waiting
  DesktopPicture desktop = take(global);
  if (desktop.picture) {
    blit(into, into.bounds(), *desktop.picture, {0, 0}, Rop::SRCCOPY);
    if (!all_black(*desktop.picture)) return;
    // TRANSLATORS: the reason there is no desktop picture: grim took one, but of black only (a
    // compositor that shows grim nothing, or a black desktop).
    desktop.why_not = tr("grim's picture is all black");
  }
  report(desktop);
}

void DesktopPictures::report(const DesktopPicture& desktop) {
  if (reported_) return;
  const std::string message =
      desktop.stopped_by_signal
          ? desktop.why_not
          : fill_in(tr("no desktop picture ({reason}); the background is black"),
                    {{"reason", desktop.why_not}});
  std::fprintf(stderr, "nagiroo: %s\n", message.c_str());
  reported_ = true;
}

void DesktopPictures::set_up_over() {
  set_up_done_ = true;
  set_up_desktops_.clear();
}

}  // namespace nagiroo::wayland
