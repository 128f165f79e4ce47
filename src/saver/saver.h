// The full-screen saver: the window's set-up, the tick, the input watch and the dismissal.
#pragma once

#include <cstdint>

#include "program/host.h"

namespace nagiroo {

struct Program;

inline constexpr ScreenRect kCursorCage{250, 250, 300, 300};
inline constexpr std::int32_t kCursorHomeX = 275;
inline constexpr std::int32_t kCursorHomeY = 275;

// Builds the full-screen window while hidden, starts the show, sets the timer, shows it
// top-most.
void open_saver(Program& program);
// Sets a control's Width, Height, Left and Top, in that order, in pixels.
void place_ctl(Program& program, Form1Control control, std::int16_t width, std::int16_t height,
               std::int16_t left, std::int16_t top);
// One frame, then the input watch: trigger 0 a timer tick, 1 a click or a key.
void tick_watch(Program& program, std::int16_t trigger);

// The timer interval a stored speed gives: the speed itself, or the default 20 below 1.
std::int16_t timer_interval_for(std::int16_t speed);

namespace Form1 {

// The event handlers of the saver window; each acts only in the full-screen run.
void Timer1_Timer(Program& program);
void Form_Click(Program& program);
void picfocus_KeyDown(Program& program, std::int16_t KeyCode, std::int16_t Shift);

}  // namespace Form1

}  // namespace nagiroo
