/*
 * Keeps one settings dialog in dialog_, made on demand, and answers false for it while there is
 * none. close_dialog() ends only its window; the object lives until discard_dialog(), the next
 * creation after a close, or the host's own end.
 */
#include "platform/win32/dialog_host.h"

#include "platform/win32/settings_dialog_view.h"

namespace nagiroo::win32 {

Win32DialogHost::Win32DialogHost(HINSTANCE instance, Win32Session& session, HWND owner)
    : instance_(instance), session_(session), owner_(owner) {}

Win32DialogHost::~Win32DialogHost() = default;

void Win32DialogHost::serve_pending_events() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has taken WM_QUIT off the queue, so it is posted again with its exit code for the
    // next message loop to find.
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

SettingsDialogView& Win32DialogHost::create_settings_dialog(SettingsDialog& dialog) {
  if (dialog_ == nullptr || !dialog_->is_open()) {
    dialog_.reset();
    dialog_ = std::make_unique<Win32SettingsDialog>(instance_, session_, dialog, owner_);
  }
  return *dialog_;
}

bool Win32DialogHost::is_open() const {
  return dialog_ != nullptr && dialog_->is_open();
}

bool Win32DialogHost::translate(const MSG& message) {
  return dialog_ != nullptr && dialog_->translate(message);
}

void Win32DialogHost::close_dialog() {
  if (dialog_ != nullptr) dialog_->close();
}

void Win32DialogHost::discard_dialog() {
  dialog_.reset();
}

}  // namespace nagiroo::win32
