/*
 * Wires the Windows parts to one another and hands out pointers to them as a Host. The parts live
 * inside Win32Host, so the Host from parts() must not outlive it.
 */
#include "platform/win32/win32_host.h"

#include "platform/win32/settings_dialog_view.h"

namespace nagiroo::win32 {
namespace {

bool opens_settings(const StartRequest& request) {
  return request.mode == StartMode::settings;
}

HWND dialog_owner(const StartRequest& request) {
  if (!opens_settings(request)) return nullptr;
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(request.host_window.handle));
}

// An empty function leaves a start that is not for the settings with nothing to call when the
// claim is refused.
std::function<void()> when_claim_refused(const StartRequest& request) {
  if (!opens_settings(request)) return {};
  return bring_other_copys_dialog_to_front;
}

}  // namespace

// Members are made in the header's order, not this list's: session_ binds references to windows
// not made yet, and saver_window_ must precede monitor_windows_, which asks it for the cursor.
Win32Host::Win32Host(HINSTANCE instance, const StartRequest& request)
    : instance_claim_(when_claim_refused(request)),
      session_(saver_window_, dialog_host_, monitor_windows_),
      saver_window_(instance, session_, pointer_),
      monitor_windows_(instance, session_, saver_window_.invisible_cursor()),
      password_(saver_window_, pointer_),
      dialog_host_(instance, session_, dialog_owner(request)) {}

Host Win32Host::parts() {
  Host host{screen_, saver_window_, pointer_, settings_, session_};
  host.visibility = &saver_window_;
  host.placement = &saver_window_;
  host.keyboard_focus = &saver_window_;
  host.focus_holder = &saver_window_;
  host.pointer_shape = &saver_window_;
  host.confinement = &pointer_;
  host.caret = &pointer_;
  host.monitor_list = &monitor_list_;
  host.monitor_windows = &monitor_windows_;
  host.preview = &saver_window_;
  host.embedding = &saver_window_;
  host.instance_claim = &instance_claim_;
  host.password = &password_;
  host.settings_dialog = &dialog_host_;
  return host;
}

}  // namespace nagiroo::win32
