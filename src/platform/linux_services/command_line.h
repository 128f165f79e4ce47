// nagiroo's command line on Linux: the switches of a Windows screen saver (/s, /p ID, /c, /a,
// read as Windows reads them, and ID also in X11's 0x form), or the options of an XScreenSaver
// hack, with one dash or two:
//   -root            the screen saver: in $XSCREENSAVER_WINDOW when XScreenSaver names one
//   -window-id ID    inside the window ID (0x... hexadecimal, or decimal), at its size
//   -window          in an ordinary window of its own (also when no place is given)
//   -mode N, -speed MS, -scale K    the settings for this run only
//   -help, -version, -add-to-xscreensaver, -remove-from-xscreensaver
//   -idle MINUTES    watch the session and run the saver after MINUTES without input
//   -install-autostart [MINUTES], -remove-autostart    the session's autostart entry for it
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "startup/start_request.h"

namespace nagiroo::linux_entry {

// An X window, as Xlib's Window (an XID).
using WindowId = unsigned long;

// Where the animation runs.
enum class Place {
  as_switch,   // as the Windows-style switch says
  root,        // the screen saver; XScreenSaver's window when $XSCREENSAVER_WINDOW names one
  window_id,   // a window someone else made
  own_window,  // an ordinary window made for it
};

enum class Action {
  run,
  help,
  version,
  add_to_xscreensaver,
  remove_from_xscreensaver,
  idle,
  install_autostart,
  remove_autostart,
  usage_error
};

// The minutes of idleness --install-autostart writes when it is given none.
inline constexpr std::string_view kDefaultIdleMinutes = "5";
// The most minutes --idle takes: a day.
inline constexpr double kMostIdleMinutes = 1440;

struct CommandLine {
  Action action = Action::run;
  Place place = Place::as_switch;
  // What the run does: the switch's mode and window, or the saver for a hack's place; with the
  // settings -mode, -speed and -scale give for this run.
  StartRequest start;
  std::string host_window_text;  // the switch's window as written, for messages; "" for none
  WindowId window = 0;           // for Place::window_id
  std::string error;             // for Action::usage_error: one line saying what is wrong
  // For Action::idle and Action::install_autostart: the minutes without input, and as written.
  double idle_minutes = 0;
  std::string idle_minutes_text;
};

// Splits the process arguments (without the program's name). Arguments that start with '/'
// or with no dash at all are a Windows-style argument text, joined by single spaces, whose
// window may also be 0x and up to 16 hex digits (as xwininfo prints it; above 2^31-1 it names
// none); -root
// and --root may stand anywhere in it. The switches take no options: any other word of the
// text after its first that looks like one (-x, --x; not a number such as /p's -5) is a usage
// error. An argument list that starts with a dash is read as a hack's options: each at most
// once, and one place (--root, --window-id or --window), except that --window-id may come with
// --root.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// A window id as XScreenSaver writes it: 0x and hexadecimal digits, or decimal digits; never
// 0 and at most 32 bits. nullopt for anything else.
std::optional<WindowId> parse_window_id(std::string_view text);

// Minutes as --idle takes them: decimal digits with at most one '.' and digits after it (a
// fraction such as 0.5 or .5), more than 0 and at most kMostIdleMinutes. nullopt otherwise,
// also for signs, exponents, "inf" and the locale's decimal comma.
std::optional<double> parse_idle_minutes(std::string_view text);

// The usage text, ending in a newline.
std::string usage_text();

}  // namespace nagiroo::linux_entry
