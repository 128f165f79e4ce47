#include "platform/wayland/wayland_host.h"

namespace nagiroo::wayland {

WaylandHost::WaylandHost(StartMode mode) {
  input_.on_output_removed = [this](Output& output) { monitors_.output_removed(output); };
  input_.on_pointer_moved = [this](double dx, double dy) { pointer_.moved(dx, dy); };
  if (mode == StartMode::saver) {
    // From the start, so that a signal during the set-up too ends the run the orderly way.
    loop_.catch_termination([this](int /*signal*/) { session_.end_by_signal(); });
  }
}

Host WaylandHost::parts() {
  Host host{monitors_, saver_window_, pointer_, settings_, session_};
  host.visibility = &saver_window_;
  host.pointer_shape = &saver_window_;
  host.confinement = &pointer_;
  host.monitor_list = &monitors_;
  host.monitor_windows = &monitors_;
  host.instance_claim = &session_.claim();
  return host;
}

}  // namespace nagiroo::wayland
