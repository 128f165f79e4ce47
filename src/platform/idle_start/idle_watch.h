// `nagiroo --idle MINUTES`: watches the session and runs the saver (`nagiroo /s`, a child it
// waits for) once the user has left it alone for MINUTES, and again each time the saver has
// ended and MINUTES have passed once more without input.
//
// Idleness comes from the compositor on Wayland (ext-idle-notify-v1, else org_kde_kwin_idle),
// from GNOME's org.gnome.Mutter.IdleMonitor, or from the X server's idle time. On X11 it owns
// org.freedesktop.ScreenSaver, so that players' inhibitions reach it; where XScreenSaver runs
// or another program owns that name, that one starts savers, and the watch leaves it to it.
#pragma once

#include <chrono>
#include <filesystem>

namespace nagiroo::idle_start {

// The watch, until a termination signal or the session ends; its exit status: 0 when it
// leaves the session to another saver, 1 when the session cannot tell idleness.
int watch_and_start(std::chrono::milliseconds threshold, const std::filesystem::path& saver);

}  // namespace nagiroo::idle_start
