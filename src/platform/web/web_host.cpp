/*
 * Hands the program its parts and passes it due ticks until end_program() sets `ended_`; from then
 * on no tick is taken and no wait reported.
 */
#include "platform/web/web_host.h"

#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::web {

Host WebHost::parts() {
  Host host{display_, saver_window_, pointer_, settings_, *this};
  // These pointers lead into this object, so it must outlive the Host.
  host.pointer_shape = &pointer_;
  host.monitor_list = &display_;
  return host;
}

void WebHost::serve_timer(Program& program) {
  if (ended_ || !saver_window_.take_due_tick()) return;
  ++timer_ticks_;
  saver_timer_ticked(program);
}

std::optional<double> WebHost::milliseconds_to_tick() const {
  if (ended_) return std::nullopt;
  return saver_window_.milliseconds_to_tick();
}

}  // namespace nagiroo::web
