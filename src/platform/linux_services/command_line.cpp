/*
 * Turns the process arguments into one CommandLine, or into a usage error that carries its message
 * for the caller to print. parse_command_line looks at the first word that is no root switch: a
 * dash there, or nothing but root switches, sends the whole list to parse_hack_options, and
 * otherwise the words are joined and read as a Windows-style switch text. The number parsers take
 * a whole text or refuse it, so a number with trailing characters is an error and is not cut
 * short. usage_text builds the help from translated pieces, with the settings' ranges held to its
 * wording by static_asserts.
 */
#include "platform/linux_services/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <set>

#include "program/help_text.h"
#include "program/stored_settings.h"
#include "program/translation.h"
#include "startup/windows_switches.h"

namespace nagiroo::linux_entry {
namespace {

bool is_root_switch(std::string_view argument) {
  return argument == "-root" || argument == "--root";
}

// Spaces before the dash are skipped, so " -mode" goes to the hack's options, where it matches no
// name and is reported as unknown. An empty argument or one of spaces alone has no dash.
bool starts_with_dash(std::string_view argument) {
  const std::size_t first = argument.find_first_not_of(' ');
  return first != std::string_view::npos && argument[first] == '-';
}

// A decimal number from `low` to `high`, digits only.
std::optional<int> parse_in_range(std::string_view text, int low, int high) {
  // from_chars would take a minus sign for an int, so anything but digits is refused before it
  // runs.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for int, such as 99999999999, leaves value at 0, which is within the range
  // of --mode and --scale; only the error test refuses it.
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Starts from a fresh CommandLine, so whatever was read before the mistake is dropped and only the
// message goes back.
CommandLine usage_error(std::string message) {
  CommandLine command;
  command.action = Action::usage_error;
  command.error = std::move(message);
  return command;
}

// An option's name, one dash or two before a letter; "-5" is a number, as a /p id can be.
bool looks_like_an_option(std::string_view word) {
  if (word.starts_with("--")) return true;
  // A lone "-" is no option. "-.5" is one, as only a digit right after the dash makes a number.
  return word.size() > 1 && word[0] == '-' && (word[1] < '0' || word[1] > '9');
}

// The first word after the switch (the text's first word) that looks like an option: the
// switches take none, so one there would be ignored.
std::optional<std::string> option_after_switch(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n";
  bool first = true;
  while (!text.empty()) {
    // With only blanks left the search gives npos, which min turns into the remaining length; the
    // text then becomes empty and the word test below ends the loop.
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(kBlanks)));
    const std::string_view word = text.substr(0, text.find_first_of(kBlanks));
    text.remove_prefix(word.size());
    if (word.empty()) break;
    // For "/p -5 --mode 1" this passes over "/p" as the first word and "-5" as a number, and
    // returns "--mode".
    if (!first && looks_like_an_option(word)) return std::string(word);
    first = false;
  }
  return std::nullopt;
}

std::string first_word(std::string_view text) {
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t\n")));
  return std::string(text.substr(0, text.find_first_of(" \t\n")));
}

// An empty word at the front adds no space, so the switch still begins the text: "" and "/s" give
// "/s". One further on leaves two spaces in a row, which window_word and option_after_switch skip.
std::string join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// Reads the options from left to right and stops at the first mistake. The places are only noted
// during the loop and settled after it, so their order does not matter.
CommandLine parse_hack_options(const std::vector<std::string>& arguments) {
  CommandLine command;
  bool root = false;
  bool own_window = false;
  bool list_edit = false;
  // The views point into the strings of `arguments`, which outlive the set; they must not be made
  // from temporaries.
  std::set<std::string_view> seen;  // the options given so far, by their one-dash names
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // One dash or two.
    const std::string_view name =
        std::string_view(argument).substr(argument.starts_with("--") ? 1 : 0);
    // The insertion is part of the test, so each dashed name is recorded as it is met, and "-mode
    // 1 --mode 2" fails at the second. Values never get here, because value() steps over them.
    if (name.starts_with('-') && !seen.insert(name).second && name != "-help" && name != "-h" &&
        name != "-version") {
      return usage_error(fill_in(tr("{option} is given more than once"), {{"option", argument}}));
    }
    // Takes the next argument whatever it looks like and moves i onto it, so the loop does not
    // read it as an option. In "--window-id --root" the word "--root" is therefore refused as a
    // window id.
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return std::string_view(arguments[++i]);
    };
    // The rest of the list goes unread: "--help --nonsense" shows the help, while "--nonsense
    // --help" is an error.
    if (name == "-help" || name == "-h") {
      command.action = Action::help;
      return command;
    }
    if (name == "-version") {
      command.action = Action::version;
      return command;
    }
    if (name == "-root") {
      root = true;
    } else if (name == "-window") {
      own_window = true;
    } else if (name == "-window-id") {
      const auto text = value();
      if (!text)
        return usage_error(fill_in(tr("{option} needs a window id"), {{"option", argument}}));
      const auto window = parse_window_id(*text);
      if (!window) {
        return usage_error(fill_in(
            tr("{option} takes a window id in hexadecimal (0x...) or decimal, not '{value}'"),
            {{"option", argument}, {"value", *text}}));
      }
      command.window = *window;
    } else if (name == "-mode" || name == "-speed" || name == "-scale") {
      const auto text = value();
      if (!text) return usage_error(fill_in(tr("{option} needs a number"), {{"option", argument}}));
      // This choice and the one of the field to store into, further down, must pair the same
      // names; otherwise a value is checked against another setting's range.
      const IntegerSetting& setting = name == "-mode"    ? kBackgroundModeSetting
                                      : name == "-speed" ? kSpeedSetting
                                                         : kBearScaleSetting;
      const int low = setting.lowest;
      const int high = setting.highest;
      const auto number = parse_in_range(*text, low, high);
      if (!number) {
        return usage_error(fill_in(tr("{option} takes {lowest} to {highest}, not '{value}'"),
                                   {{"option", argument},
                                    {"lowest", std::to_string(low)},
                                    {"highest", std::to_string(high)},
                                    {"value", *text}}));
      }
      // The ranges asserted above usage_text end at 200, so the cast to 16 bits loses nothing.
      OneRunSettings& settings = command.start.settings;
      (name == "-mode"    ? settings.background_mode
       : name == "-speed" ? settings.speed
                          : settings.bear_scale) = static_cast<std::int16_t>(*number);
    } else if (name == "-idle" || name == "-install-autostart") {
      // In "--install-autostart --mode 1" the next word looks like an option, so the minutes fall
      // back to the default and the count below refuses the extra words. A word such as "-5" is
      // taken as the minutes and then refused by parse_idle_minutes.
      const bool install = name == "-install-autostart";
      // --install-autostart's minutes may be left out; --idle's may not.
      const bool minutes_given =
          !install || (i + 1 < arguments.size() && !looks_like_an_option(arguments[i + 1]));
      std::string_view text = kDefaultIdleMinutes;
      if (minutes_given) {
        const auto given = value();
        // Only --idle can fail here, since --install-autostart asks for a value only after seeing
        // that a word follows.
        if (!given) {
          return usage_error(
              fill_in(tr("{option} needs a number of minutes"), {{"option", argument}}));
        }
        text = *given;
      }
      const auto minutes = parse_idle_minutes(text);
      if (!minutes) {
        return usage_error(fill_in(
            tr("{option} takes minutes, more than 0 and at most {highest} (such as 5 or 0.5), "
               "not '{value}'"),
            {{"option", argument}, {"highest", "1440"}, {"value", text}}));
        static_assert(kMostIdleMinutes == 1440);
      }
      // The option must be the whole list, with its minutes or without: "--idle 5" is 2 words,
      // while "--mode 1 --idle 5" is 4 and fails. Bad minutes are reported before this.
      if (arguments.size() != (minutes_given ? 2U : 1U)) {
        return usage_error(fill_in(tr("{option} takes no other options"), {{"option", argument}}));
      }
      command.action = install ? Action::install_autostart : Action::idle;
      command.idle_minutes = *minutes;
      // Keeps the user's spelling, such as "0.5", because the autostart entry is written from this
      // text and not from the double.
      command.idle_minutes_text = text;
      return command;
    } else if (name == "-remove-autostart") {
      if (arguments.size() != 1) {
        return usage_error(fill_in(tr("{option} takes no other options"), {{"option", argument}}));
      }
      command.action = Action::remove_autostart;
      return command;
    } else if (name == "-add-to-xscreensaver" || name == "-remove-from-xscreensaver") {
      if (arguments.size() != 1) {
        return usage_error(fill_in(tr("{option} takes no other options"), {{"option", argument}}));
      }
      command.action = name == "-add-to-xscreensaver" ? Action::add_to_xscreensaver
                                                      : Action::remove_from_xscreensaver;
      list_edit = true;
    } else if (starts_with_dash(argument)) {
      // A mistyped option lands here, and so does a negative number that no option took as its
      // value.
      return usage_error(fill_in(tr("unknown option '{option}'"), {{"option", argument}}));
    } else {
      return usage_error(
          fill_in(tr("unexpected '{argument}' among the options"), {{"argument", argument}}));
    }
  }
  // A list edit stood alone in the arguments, so there is no place to settle and `place` keeps its
  // default.
  if (list_edit) return command;
  // Each place is one option; only --root and --window-id go together, as XScreenSaver's
  // settings program passes both, and then the window named wins.
  if (own_window && (root || command.window != 0)) {
    return usage_error(
        fill_in(tr("{first} and {second} cannot be given together"),
                {{"first", root ? "--root" : "--window-id"}, {"second", "--window"}}));
  }
  // 0 can mean "not given" because parse_window_id never returns it. Testing the window before
  // `root` is what lets it win when both are given.
  if (command.window != 0) {
    command.place = Place::window_id;
  } else if (root) {
    command.place = Place::root;
  } else {
    command.place = Place::own_window;
  }
  // This route never calls read_windows_switches, so the mode has to be set here.
  command.start.mode = StartMode::saver;
  return command;
}

// The word of the argument text from its 4th character on, where the switches' window stands.
std::string_view window_word(std::string_view text) {
  // "/p 12" and "/p:12" both give "12", since three characters are dropped whatever they are. A
  // text as short as "/s" has no window.
  if (text.size() < 4) return {};
  std::string_view word = text.substr(3);
  word.remove_prefix(std::min(word.size(), word.find_first_not_of(" \t\n")));
  return word.substr(0, word.find_first_of(" \t\n"));
}

// The window as X11 writes it: 0x and 1 to 16 hex digits. X window ids take 29 bits, so a larger
// number names no window (0).
std::optional<std::int32_t> x11_window_handle(std::string_view word) {
  // The limit of 16 digits makes each accepted number fit 64 bits, which is why the result of
  // from_chars below goes unchecked. A bare "0x" is refused.
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') &&
                   word.size() <= 2 + 16 &&
                   word.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string_view::npos;
  if (!hex) return std::nullopt;
  std::uint64_t value = 0;
  std::from_chars(word.data() + 2, word.data() + word.size(), value, 16);
  // 0x7fffffff is the largest handle kept; 0x80000000 gives 0. That differs from nullopt, which
  // tells the caller to leave the window as read_windows_switches read it.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return 0;
  return static_cast<std::int32_t>(value);
}

}  // namespace

// The prefix is cut off first because from_chars does not take "0x" itself, even in base 16.
// "0x2a" and "42" name the same window.
std::optional<WindowId> parse_window_id(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const std::string_view digits = hex ? text.substr(2) : text;
  const std::string_view allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.empty() || digits.find_first_not_of(allowed) != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  // Reading into 64 bits lets 4294967296, one past the largest id, be seen as too large; numbers
  // beyond 64 bits fail through `error`. 0 is refused because CommandLine uses it for no window.
  if (error != std::errc{} || end != digits.data() + digits.size() || value == 0 ||
      value > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<WindowId>(value);
}

// The text is split at its first point only to check its characters; the number is then read from
// the whole text. In "1.2.3" the second point falls into the fraction and fails the digit check.
std::optional<double> parse_idle_minutes(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits_only = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // from_chars would accept "-5", "inf" and "nan", so the characters are checked beforehand. One
  // side of the point may be empty, as in ".5", but not both.
  if (!digits_only(whole) || !digits_only(fraction) || (whole.empty() && fraction.empty()) ||
      text.size() > 32) {
    return std::nullopt;
  }
  double minutes = 0;
  // from_chars ignores the locale, so the point is the decimal sign even where the user's
  // language, set at the start of main, writes a comma.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), minutes, std::chars_format::fixed);
  // "0.0" passes the digit check and is refused here; 1440 is accepted and 1440.5 is not.
  if (error != std::errc{} || end != text.data() + text.size() || !(minutes > 0) ||
      minutes > kMostIdleMinutes) {
    return std::nullopt;
  }
  return minutes;
}

// Root switches are left out of `words` only to find what the rest begins with. "--root /s" is
// thus read as plain "/s", while "--root --mode 1" is a hack's list.
CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  bool root = false;
  for (const std::string& argument : arguments) {
    if (is_root_switch(argument)) {
      root = true;
    } else {
      words.push_back(argument);
    }
  }
  // Only -root (once) is the saver, as a hack's options say.
  if ((!words.empty() && starts_with_dash(words.front())) || (words.empty() && root)) {
    // Gets the full list and not `words`, since the hack's options need the root switch itself and
    // must notice when it is given twice.
    return parse_hack_options(arguments);
  }

  const std::string text = join(words);
  // Checked before the switches are read, so "/s --mode 1" is an error and does not run with the
  // mode dropped.
  if (const auto option = option_after_switch(text)) {
    return usage_error(fill_in(tr("unexpected option '{option}' after the switch '{switch}'"),
                               {{"option", *option}, {"switch", first_word(text)}}));
  }
  CommandLine command;
  command.start = read_windows_switches(text);
  const std::string_view window = window_word(text);
  // The view points into the local `text`, so the word is copied into the CommandLine's own string
  // before that goes away.
  command.host_window_text = window;
  // Replaces the window only for the 0x form: "/p 0x1f" gives 31, while a decimal id stays as
  // read_windows_switches left it.
  if (const auto handle = x11_window_handle(window)) command.start.host_window = {*handle};
  return command;
}

// The help names the settings' ranges in its words.
static_assert(kBackgroundModeSetting.lowest == 0 && kBackgroundModeSetting.highest == 2);
static_assert(kSpeedSetting.lowest == 1 && kSpeedSetting.highest == 200);
static_assert(kBearScaleSetting.lowest == 0 && kBearScaleSetting.highest == 8);

std::string usage_text() {
  // The column the descriptions start at, and that of the two list edits.
  constexpr std::size_t kColumn = 19;
  constexpr std::size_t kListColumn = 30;
  // "--install-autostart [MINUTES]" is 29 characters long, so this group needs a wider column than
  // the list edits.
  constexpr std::size_t kIdleColumn = 33;
  std::string text =
      // TRANSLATORS: the synopsis of `nagiroo --help`. Keep every switch and its value's name
      // (ID, N, MS, K) as they are, and line the second and third lines up under the first
      // "nagiroo".
      tr("usage: nagiroo [--root | --window-id ID | --window] [--mode N] [--speed MS] [--scale K]\n"
         "       nagiroo /s | /p ID | /c | /a\n"
         "       nagiroo --add-to-xscreensaver | --remove-from-xscreensaver | --help\n");
  // Names only, nothing to translate; lined up under the synopsis's last "nagiroo", which
  // follows the translation's "usage:".
  const std::size_t last_line = text.rfind('\n', text.size() - 2) + 1;
  // The search for the last line began before the closing newline, so it finds the newline ahead
  // of that line. A translation on a single line has none, and npos + 1 wraps round to 0, its
  // start.
  const std::size_t program = text.find("nagiroo", last_line);
  // In English the last line has 7 spaces before "nagiroo", the width of "usage: "; the same 7
  // serves when a translation lacks the name there.
  const std::string indent(program == std::string::npos ? 7 : program - last_line, ' ');
  text += indent + "nagiroo --idle MINUTES | --install-autostart [MINUTES]\n";
  text += indent + "nagiroo --remove-autostart\n";
  text += tr("A cartoon bear with a surfboard, as a screen saver. Options take one dash or two.\n");
  text += "\n";
  text += help_entry("--root",
                     // TRANSLATORS: the descriptions of the options in `nagiroo --help` start
                     // at the 20th column, after the option's name; break their lines so that
                     // none is longer than 80 columns.
                     tr("the screen saver; in XScreenSaver's window when it names one\n"
                        "in $XSCREENSAVER_WINDOW, otherwise full screen as /s"),
                     kColumn);
  text += help_entry("--window-id ID",
                     tr("inside the X window ID (0x... hexadecimal, or decimal), at its\n"
                        "size; starts again when it is resized, ends when it goes"),
                     kColumn);
  text += help_entry("--window",
                     tr("in an ordinary window of its own (also when no place is given)"), kColumn);
  text += help_entry("--mode N",
                     tr("background for this run: 0 black, 1 the desktop, 2 the desktop\n"
                        "wiped out by the bear"),
                     kColumn);
  text += help_entry("--speed MS", tr("time between frames for this run, 1 to 200 milliseconds"),
                     kColumn);
  text += help_entry("--scale K", tr("size of the bear for this run: 0 follows the screen, 1 to 8"),
                     kColumn);
  text += help_entry("--add-to-xscreensaver",
                     tr("add Nagiroo to the programs: list of ~/.xscreensaver"), kListColumn);
  text += help_entry("--remove-from-xscreensaver", tr("take it out again"), kListColumn);
  text += help_entry("--idle MINUTES",
                     tr("watch the session and start the saver after\n"
                        "MINUTES without input (such as 5 or 0.5), and\n"
                        "again each time it has ended"),
                     kIdleColumn);
  text += help_entry("--install-autostart [MINUTES]",
                     tr("start --idle MINUTES with the session, 5\n"
                        "when no MINUTES are given"),
                     kIdleColumn);
  text += help_entry("--remove-autostart", tr("take that out again"), kIdleColumn);
  text += help_entry("--help", tr("show this text"), kColumn);
  text += help_entry("--version", tr("print the version"), kColumn);
  text += "\n";
  // From here on come the switches of the Windows-style text, which parse_hack_options does not
  // know.
  text += help_entry("/s", tr("full screen until a key, a click or a mouse move"), kColumn);
  text += help_entry("/p ID", tr("the still preview inside the X window ID (decimal or 0x...)"),
                     kColumn);
  text += help_entry("/c", tr("the settings dialog (also with no switch at all)"), kColumn);
  text += help_entry("/a", tr("nothing: X11 has no screen-saver password of its own"), kColumn);
  return text;
}

}  // namespace nagiroo::linux_entry
