// The Host's confinement of the cursor, and how it is kept where the window system drops it.
#include "platform/win32/win32_host.h"

namespace nagiroo::win32 {

void Win32Host::confine_cursor(const Rect& rect) {
  confinement_ = gdi_rect(rect);
  confined_ = true;
  confinement_in_doubt_ = true;
  ClipCursor(&confinement_);
}

void Win32Host::release_cursor() {
  confined_ = false;
  confinement_in_doubt_ = false;
  ClipCursor(nullptr);
}

// The confinement lasts until it is released. Some systems (Wine among them) drop it when
// the foreground window changes, as when the saver window comes up; it is put back then. A
// look costs a call into the window system, so each tick looks only while the activation is
// elsewhere or something may have undone it since the last look.
void Win32Host::keep_confinement() {
  if (confined_ && (confinement_in_doubt_ || !active_)) check_confinement();
}

void Win32Host::check_confinement() {
  if (!confined_) return;
  confinement_in_doubt_ = false;
  RECT now{};
  GetClipCursor(&now);
  if (!EqualRect(&now, &confinement_)) ClipCursor(&confinement_);
}

}  // namespace nagiroo::win32
