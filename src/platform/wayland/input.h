// What the compositor's messages tell the run, as they come inside libwayland's dispatch: keys
// and clicks wait for the loop, changed outputs are noted, and what cannot wait (an output that
// goes, the pointer's motion) goes on to the parts that keep them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/wayland/wayland_display.h"

namespace nagiroo::wayland {

enum class SaverInput { key, click };

class DisplayInput final : public DisplayEvents {
 public:
  // Where an output that goes and the pointer's motion are told; nothing hears them before
  // they are set (while the display connects, the run has no surfaces yet).
  std::function<void(Output&)> on_output_removed;
  std::function<void(double dx, double dy)> on_pointer_moved;

  // The keys and clicks since the last call, in order.
  std::vector<SaverInput> take_input();
  // Whether an output came, went or changed since the last call.
  bool take_monitors_changed();

  void output_added(Output& output) override;
  void output_changed(Output& output) override;
  void output_removed(Output& output) override;
  void key_pressed(std::uint32_t key) override;
  void button_clicked(std::uint32_t button) override;
  void pointer_moved(double dx, double dy) override;

 private:
  std::vector<SaverInput> pending_;
  bool monitors_changed_ = false;
};

}  // namespace nagiroo::wayland
