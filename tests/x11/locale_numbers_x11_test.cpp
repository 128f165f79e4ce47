// Under a German locale every number the program reads from the system and from its settings
// file reads as under C: nagiroo takes only the language and the character type from the
// environment, so a decimal point stays a decimal point. Read as the program reads them: the
// density from Xft.dpi (144.5, where a German LC_NUMERIC would stop at the point), the settings
// file's values, NAGIROO_SEED, window ids, the command line's numbers and /p's window handle.
// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/linux_services/command_line.h"
#include "platform/linux_services/ini_settings_store.h"
#include "platform/posix/user_language.h"
#include "platform/x11/monitor_layout.h"
#include "program/settings_store.h"
#include "program/translation.h"
#include "startup/run_program.h"
#include "startup/windows_switches.h"

namespace nagiroo::x11test {
namespace {

// A number as text, the same in every locale.
template <typename Number>
std::string text_of(Number value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : "(unprintable)";
}

// The locale a user sets, as NAME=value.
class NumbersUnderALocale : public X11Test, public ::testing::WithParamInterface<const char*> {
 protected:
  // Each number the program reads, by where it comes from.
  std::map<std::string, std::string> numbers_read() {
    std::map<std::string, std::string> read;
    const std::optional<double> dpi = x11::resource_dpi(display());
    read["Xft.dpi"] = dpi ? text_of(*dpi) : "(none)";
    linux_entry::IniSettingsStore store(config_home());
    Options options;
    load_options(options, store);
    read["mouse mode"] = text_of(options.mouse_mode);
    read["tiko speed"] = text_of(options.speed);
    read["kage mode"] = text_of(options.background_mode);
    read["bear scale"] = text_of(load_bear_scale(store));
    const SeedSetting seed = read_seed_setting("18446744073709551615");
    read["NAGIROO_SEED"] = seed.seed ? text_of(*seed.seed) : "(none)";
    read["window id in hexadecimal"] =
        text_of(linux_entry::parse_window_id("0x1c00007").value_or(0));
    read["window id in decimal"] = text_of(linux_entry::parse_window_id("29360135").value_or(0));
    const linux_entry::CommandLine command =
        linux_entry::parse_command_line({"--speed", "35", "--scale", "2", "--mode", "1"});
    const OneRunSettings& settings = command.start.settings;
    read["--speed"] = text_of(settings.speed.value_or(-1));
    read["--scale"] = text_of(settings.bear_scale.value_or(-1));
    read["--mode"] = text_of(settings.background_mode.value_or(-1));
    read["/p handle"] = text_of(read_windows_switches("/p 123.5").host_window.handle);
    return read;
  }
};

TEST_P(NumbersUnderALocale, ReadAsUnderC) {
  ASSERT_NO_FATAL_FAILURE(merge_resources("Xft.dpi: 144.5\n"));
  write_settings(config_home(),
                 "[Option]\nmouse mode=1\ntiko speed=35\nkage mode=2\nbear scale=3\n");
  const std::map<std::string, std::string> expected = {{"Xft.dpi", "144.5"},
                                                       {"mouse mode", "1"},
                                                       {"tiko speed", "35"},
                                                       {"kage mode", "2"},
                                                       {"bear scale", "3"},
                                                       {"NAGIROO_SEED", "18446744073709551615"},
                                                       {"window id in hexadecimal", "29360135"},
                                                       {"window id in decimal", "29360135"},
                                                       {"--speed", "35"},
                                                       {"--scale", "2"},
                                                       {"--mode", "1"},
                                                       {"/p handle", "124"}};
  EXPECT_EQ(numbers_read(), expected) << "under the C locale";

  // As nagiroo starts.
  for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"}) {
    ::unsetenv(name);
  }
  const std::string setting = GetParam();
  const std::string value = setting.substr(setting.find('=') + 1);
  ::setenv(setting.substr(0, setting.find('=')).c_str(), value.c_str(), 1);
  posix::use_user_language();
  const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
  const std::map<std::string, std::string> under_the_locale = numbers_read();
  std::setlocale(LC_ALL, "C");
  use_catalogue(nullptr);
  ASSERT_EQ(messages, value) << "the locale " << value
                             << " is not installed: run scripts/install-deps test";
  EXPECT_EQ(under_the_locale, expected) << "under " << setting;
}

INSTANTIATE_TEST_SUITE_P(
    German, NumbersUnderALocale, ::testing::Values("LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"),
    [](const auto& setting) {
      return std::string(setting.param).substr(0, std::string(setting.param).find('='));
    });

}  // namespace
}  // namespace nagiroo::x11test
