#include "platform/x11/x11_host.h"

namespace nagiroo::x11 {

X11Host::X11Host(Connection& connection, StartMode mode, std::string host_window_text,
                 AnimationWindow animation)
    : place_(connection.display(), mode, animation),
      pointer_(connection.display(), place_),
      session_(connection.display(), place_, std::move(host_window_text), loop_, pointer_),
      invisible_cursor_(connection.display()),
      saver_window_(connection, place_, session_, pointer_, invisible_cursor_, loop_,
                    [this] { dispatch_.tick(); }),
      monitors_(connection.display(), place_, invisible_cursor_),
      dialogs_(connection.display()),
      dispatch_(connection.display(), loop_, place_, session_, pointer_, saver_window_, monitors_,
                dialogs_) {
  if (mode == StartMode::saver || mode == StartMode::preview) {
    // From the start, so that a signal during the set-up too ends the run the orderly way.
    loop_.catch_termination([this](int /*signal*/) {
      session_.end();
      loop_.quit();
    });
    saver_window_.watch_termination(loop_.termination_fd());
  }
}

X11Host::~X11Host() {
  // The dialog and the grabs go before the windows, the server told at the end.
  dialogs_.close();
  saver_window_.drop_image();
  pointer_.release();
}

Host X11Host::parts() {
  Host host{place_, saver_window_, pointer_, settings_, session_};
  host.visibility = &saver_window_;
  host.placement = &saver_window_;
  host.keyboard_focus = &pointer_;
  host.pointer_shape = &saver_window_;
  host.confinement = &pointer_;
  host.monitor_list = &monitors_;
  host.monitor_windows = &monitors_;
  host.preview = &saver_window_;
  host.embedding = &saver_window_;
  host.instance_claim = &session_;
  host.settings_dialog = &dialogs_;
  return host;
}

}  // namespace nagiroo::x11
