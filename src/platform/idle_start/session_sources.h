// The idle sources of a Wayland compositor and of GNOME's session bus.
#pragma once

#include <chrono>
#include <memory>

#include "platform/idle_start/idle_source.h"
#include "platform/idle_start/session_bus.h"

namespace nagiroo::idle_start {

// The compositor of $WAYLAND_DISPLAY's ext-idle-notify-v1, else its org_kde_kwin_idle; null
// when it offers neither (or there is no compositor). The compositor itself keeps either
// quiet while a client inhibits idleness.
std::unique_ptr<IdleSource> open_wayland_source(std::chrono::milliseconds threshold);

// org.gnome.Mutter.IdleMonitor on `bus`, with org.gnome.SessionManager's inhibitions; null
// when nobody owns the monitor's name.
std::unique_ptr<IdleSource> open_gnome_source(SessionBus& bus, std::chrono::milliseconds threshold);

}  // namespace nagiroo::idle_start
