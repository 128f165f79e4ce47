// The full-screen saver: the window's set-up, the tick, the input watch and the dismissal.
#pragma once

#include <cstdint>

#include "program/host.h"

namespace nagiroo {

struct Program;

// On the primary monitor, from its top-left corner.
inline constexpr Rect kCursorCage{250, 250, 50, 50};
inline constexpr std::int32_t kCursorHomeX = 275;
inline constexpr std::int32_t kCursorHomeY = 275;
// The saver window's focus holder: 30 x 30 pixels left of the window, where it is never seen.
inline constexpr Rect kFocusHolderArea{-50, 0, 30, 30};

// The pointer's square on a screen of `width` x `height` pixels: kCursorCage, moved up and left
// only as far as it must to lie inside the screen (and cut to a screen smaller than it).
Rect cursor_cage_for(std::int32_t width, std::int32_t height);

// Builds the full-screen window while hidden, starts the show, sets the timer, shows it
// top-most. Every further monitor gets a window and a bear of its own, set up beside it.
void open_saver(Program& program);
// Asks the host for the monitors again: a new one gets a window and a bear, a gone one loses
// them, a changed one starts afresh; the bears of the others run on undisturbed.
void monitors_changed(Program& program);
// Why a tick runs: the timer, or the user clicked or pressed a key, which always asks to end.
enum class TickReason { timer, click_or_key };

// One frame on every monitor, then the dismissal watch: when the user asked to end, the
// password check and, on its consent, the end of the program.
void tick_and_watch(Program& program, TickReason reason);

// The timer interval a stored speed gives: the speed itself, or the default 20 below 1.
std::int16_t timer_interval_for(std::int16_t speed);

// The events of the saver window; each acts only in the full-screen run.
void saver_timer_ticked(Program& program);
void saver_clicked(Program& program);
void saver_key_pressed(Program& program);

}  // namespace nagiroo
