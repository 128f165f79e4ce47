/*
 * Turns the command line into a RenderOptions, and holds the help text that describes the same
 * options. Parsing looks for help and version first, then reads the options from left to right,
 * and only then checks them against each other, so their order on the line does not matter. Any
 * bad input leaves by a BadInput with a translated message, so a caller never gets half-read
 * options. The ranges come from the shared settings, and compile-time checks tie several of them
 * to the numbers written out in the help.
 */
#include "platform/headless/render_options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "program/help_text.h"
#include "program/stored_settings.h"
#include "program/translation.h"

namespace nagiroo {
namespace {

// Both bounds are inclusive. A number too large for Number is an error from from_chars and does
// not wrap: "70000" for a 16-bit type is refused, with the same message as any other bad value.
// Leading zeros are accepted, so "007" is 7.
template <typename Number>
Number parse_number(std::string_view option, std::string_view text, Number min, Number max) {
  Number value{};
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // Plain decimal digits only: no sign, no spaces, nothing after the number.
  const bool digits_only =
      !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  const auto [end, error] = std::from_chars(first, last, value);
  // For a signed type from_chars would read "-0" as 0, which lies inside a range that starts at 0;
  // only the digit test refuses it.
  if (!digits_only || error != std::errc{} || end != last || value < min || value > max) {
    throw BadInput(fill_in(tr("{option} wants a whole number from {lowest} to {highest}, not "
                              "'{value}'"),
                           {{"option", option},
                            {"lowest", std::to_string(min)},
                            {"highest", std::to_string(max)},
                            {"value", text}}));
  }
  return value;
}

// Splits at the first lower-case x: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2"
// for the height, which parse_number refuses.
void parse_size(std::string_view text, RenderOptions& options) {
  const auto fail = [&] {
    throw BadInput(
        fill_in(tr("--size wants WIDTHxHEIGHT, each from {lowest} to {highest}, not '{value}'"),
                {{"lowest", std::to_string(kMinScreenSide)},
                 {"highest", std::to_string(kMaxScreenSide)},
                 {"value", text}}));
  };
  const std::size_t cross = text.find('x');
  // Without this throw "640" would pass as 640x640: npos + 1 wraps to 0, so both halves would be
  // the whole text.
  if (cross == std::string_view::npos) fail();
  try {
    options.width = parse_number("--size", text.substr(0, cross), kMinScreenSide, kMaxScreenSide);
    options.height = parse_number("--size", text.substr(cross + 1), kMinScreenSide, kMaxScreenSide);
  } catch (const BadInput&) {
    // Replaces the message about one number with one that shows the expected form and quotes the
    // whole value.
    fail();
  }
}

// Refuses just the empty name, as in `--gif=`; whether the file exists or can be opened is not
// looked at here.
std::string non_empty_path(std::string_view option, std::string_view text) {
  if (text.empty()) throw BadInput(fill_in(tr("{option} wants a file name"), {{"option", option}}));
  return std::string(text);
}

}  // namespace

// After an early return for help or version the other fields keep their defaults and nothing has
// been checked, so the caller has to look at those two first. Help is found even where it stands
// as a value: `--gif --help` shows the help.
RenderOptions parse_render_options(std::span<const std::string_view> args) {
  RenderOptions options;
  // Help is shown whatever else the line holds.
  for (std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
  }
  // So does the version, after help.
  for (std::string_view arg : args) {
    if (arg == "--version") {
      options.version = true;
      return options;
    }
  }
  // Holds names without their values, so `--seed=1 --seed 2` counts as a repeat. It also tells
  // later whether an option was given at all, which a value equal to the default cannot.
  std::set<std::string, std::less<>> seen;
  // Set by the options that --preview refuses. `--speed 20` must be refused too, although it
  // leaves the default unchanged.
  bool animation_option = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    // Only the first equals sign splits, so `--gif=a=b.gif` names the file a=b.gif.
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      name = arg.substr(0, equals);
      inline_value = arg.substr(equals + 1);
    }
    const auto flag = [&] {
      if (inline_value) throw BadInput(fill_in(tr("{option} takes no value"), {{"option", name}}));
    };
    // Call it once per option: without an inline value it moves `i` on, so that the loop skips the
    // argument it took. That argument is taken whatever it looks like: `--gif --trace` writes to a
    // file named --trace.
    const auto value = [&]() -> std::string_view {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) {
        throw BadInput(fill_in(tr("{option} wants a value"), {{"option", name}}));
      }
      return args[++i];
    };
    if (!seen.insert(std::string(name)).second) {
      throw BadInput(fill_in(tr("{option} is given more than once"), {{"option", name}}));
    }
    if (name == "--size") {
      parse_size(value(), options);
    } else if (name == "--mode") {
      options.background_mode = parse_number<std::int16_t>(
          "--mode", value(), kBackgroundModeSetting.lowest, kBackgroundModeSetting.highest);
    } else if (name == "--ticks") {
      // 0 is allowed and gives the first frame alone. The upper limit also keeps N + 1 well inside
      // 32 bits.
      options.ticks = parse_number<std::uint32_t>("--ticks", value(), 0, 100'000'000);
      animation_option = true;
    } else if (name == "--seed") {
      // The upper bound is the type's own maximum, so 2^64 is caught by the overflow error of
      // from_chars and not by the range comparison.
      options.seed = parse_number<std::uint64_t>("--seed", value(), 0,
                                                 std::numeric_limits<std::uint64_t>::max());
      animation_option = true;
    } else if (name == "--speed") {
      // Both bounds are made int so that the template deduces a single Number type from them.
      options.speed_ms =
          parse_number("--speed", value(), int{kSpeedSetting.lowest}, int{kRendererHighestSpeed});
      animation_option = true;
    } else if (name == "--scale") {
      options.scale = parse_number("--scale", value(), int{kLeastFixedBearScale},
                                   int{kBearScaleSetting.highest});
    } else if (name == "--desktop") {
      options.desktop_file = non_empty_path(name, value());
    } else if (name == "--png-dir") {
      options.png_dir = non_empty_path(name, value());
      animation_option = true;
    } else if (name == "--gif") {
      options.gif_file = non_empty_path(name, value());
      animation_option = true;
    } else if (name == "--png") {
      options.png_file = non_empty_path(name, value());
    } else if (name == "--preview") {
      flag();
      options.preview = true;
    } else if (name == "--trace") {
      flag();
      options.trace = true;
      animation_option = true;
    } else if (arg.starts_with("-")) {
      // Quotes the whole argument with its value. A lone "-" ends here, and so does `--help=x`,
      // which the search for help does not match.
      throw BadInput(fill_in(tr("unknown option '{option}'"), {{"option", arg}}));
    } else {
      throw BadInput(fill_in(tr("unexpected argument '{argument}'"), {{"argument", arg}}));
    }
  }
  // Waits until the loop is done because --size may follow --scale. The scene's grid is the screen
  // divided by the scale, rounded down: a width of 7 at scale 8 would give 0 columns.
  if (options.scale > options.width || options.scale > options.height) {
    throw BadInput(fill_in(tr("--scale {scale} needs a screen of at least {scale}x{scale} pixels"),
                           {{"scale", std::to_string(options.scale)}}));
  }
  if (options.preview) {
    // Asks `seen` and not the value, since `--scale 1` looks like the default.
    if (seen.contains("--scale")) {
      throw BadInput(tr("--preview draws the preview as it is: --scale does not apply"));
    }
    if (animation_option) {
      throw BadInput(
          tr("--preview draws one still picture: --ticks, --seed, --speed, --gif, --png-dir and "
             "--trace do not apply"));
    }
    if (!options.png_file) throw BadInput(tr("--preview wants --png FILE"));
  } else {
    if (options.png_file) throw BadInput(tr("--png is the output of --preview; use --png-dir"));
    // One output is enough, and the three may be combined.
    if (!options.gif_file && !options.png_dir && !options.trace) {
      throw BadInput(tr("nothing to write: give --gif FILE, --png-dir DIR or --trace"));
    }
  }
  return options;
}

// 25 ms is 2.5 and gives 2, 35 ms is 3.5 and gives 4, and 1 ms rounds to 0 and is raised to 2. The
// longest, 32767 ms, gives 3277, which fits the 16-bit delay field of a GIF. Halves go to even
// because that is the default rounding mode lrint follows.
int gif_delay_centiseconds(int speed_ms) {
  // Nearest hundredth, halves to even; viewers play delays under 2 as 10, so 2 is the least.
  const long rounded = std::lrint(static_cast<double>(speed_ms) / 10.0);
  return static_cast<int>(std::max(2L, rounded));
}

// The help names the ranges and defaults in its words.
static_assert(kBackgroundModeSetting.lowest == 0 && kBackgroundModeSetting.highest == 2 &&
              kBackgroundModeSetting.default_value == 0);
// A changed bound stops the build here until the help's wording, and with it the translations, has
// been brought into line.
static_assert(kSpeedSetting.lowest == 1 && kRendererHighestSpeed == 32767 &&
              kSpeedSetting.default_value == 20);
static_assert(kLeastFixedBearScale == 1 && kBearScaleSetting.highest == 8);

// Option names stay outside tr, so a translation cannot change the spelling the parser accepts in
// these entries. A new option needs a branch in parse_render_options and an entry here.
std::string render_usage() {
  // Counted from 0, so it is the 19th column of the translators' note. The longest name,
  // `--desktop FILE`, takes 14 characters.
  constexpr std::size_t kColumn = 18;  // where the descriptions start
  std::string text = tr("usage: nagiroo-render [options]\n");
  text +=
      tr("Runs the Nagiroo animation on a virtual screen, without a display, and writes its "
         "frames.\n");
  text += "\n";
  text += help_entry("--size WxH",
                     // TRANSLATORS: the descriptions of the options in `nagiroo-render --help`
                     // start at the 19th column, after the option's name; break their lines so
                     // that none is longer than 90 columns.
                     tr("screen size in pixels, 1x1 to 16384x16384 (default 640x480)"), kColumn);
  text += help_entry(
      "--mode 0|1|2",
      tr("background: 0 black, 1 desktop, 2 desktop wiped out by the bear (default 0)"), kColumn);
  text += help_entry("--ticks N",
                     tr("ticks after the first frame; frames 0 to N are rendered, N+1 in all\n"
                        "(default 500)"),
                     kColumn);
  text += help_entry("--seed N",
                     tr("seed of the random draws, 0 to 2^64-1 (default 1, so every run without\n"
                        "--seed gives the same frames)"),
                     kColumn);
  text += help_entry("--speed MS",
                     tr("timer interval in milliseconds, 1 to 32767 (default 20); each GIF frame\n"
                        "shows for MS rounded to the nearest 10 ms, and for at least 20 ms"),
                     kColumn);
  // For 640x480 and K = 3 the grid is 213x160, which covers 639x480 screen pixels.
  text += help_entry("--scale K",
                     tr("draw the bear K times larger, 1 to 8 (default 1): the scene runs on a\n"
                        "grid of (W div K) x (H div K) and each of its pixels covers K x K screen\n"
                        "pixels; the desktop keeps its full resolution"),
                     kColumn);
  text +=
      help_entry("--desktop FILE",
                 tr("the screen picture that modes 1 and 2 capture (PNG, or BMP with 1, 4, 8 or\n"
                    "24 bits per pixel); its top-left corner is used, and a picture smaller than\n"
                    "the screen leaves the rest black. Without it a built-in desktop is drawn."),
                 kColumn);
  text += help_entry("--gif FILE", tr("write the frames as a looping animated GIF"), kColumn);
  text +=
      help_entry("--png-dir DIR",
                 tr("write one PNG per frame, DIR/frame_000000.png on (DIR is created if needed;\n"
                    "frames of an earlier run that this one does not write are removed)"),
                 kColumn);
  // The trace's field names are what its readers look for: never translated.
  text += help_entry("--trace",
                     std::string(tr("print one line per frame on standard output:")) +
                         "\ntick= sheet= frame= x= y= scene= phase= step= drift= drift_tick=\n"
                         "seq_tick= pos_x= pos_y= draws=",
                     kColumn);
  text += help_entry(
      "--preview", tr("compose the still preview picture at --size instead of animating"), kColumn);
  text += help_entry("--png FILE", tr("where --preview writes its picture"), kColumn);
  text += help_entry("--help", tr("show this text"), kColumn);
  text += help_entry("--version", tr("print the version"), kColumn);
  text += "\n";
  text +=
      tr("The desktop must be a regular file; an output may be a link (the file it names is "
         "written),\n"
         "a device or a pipe (written in place; a pipe that no program reads within 10 s is an "
         "error),\n"
         "but never the desktop picture itself.\n");
  text += "\n";
  // 129, 130 and 143 come from SIGHUP (1), SIGINT (2) and SIGTERM (15). 141 is 128 + 13, the
  // number of SIGPIPE, although main ignores that signal and the lost reader shows up as a write
  // error.
  text +=
      tr("Exit status: 0 done; 2 bad options, unreadable or corrupt input, or an output that "
         "cannot be\n"
         "created; 1 a failure while rendering or writing; 129, 130 or 143 stopped by a hang-up,\n"
         "Ctrl-C or kill (128 + the signal); 141 the reader of the trace went away. On any failure "
         "no\n"
         "output is left behind, and a file of the same name is kept as it was.\n");
  return text;
}

}  // namespace nagiroo
