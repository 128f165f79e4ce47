// The run every front end makes: the seed's reading, the random numbers of each monitor, and
// shutdown on every way out of the run.
#include "startup/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "program/fake_host.h"

namespace nagiroo::testing {
namespace {

// A result has three forms: a seed; no seed and not bad, as for a variable that is not set; and no
// seed but bad, for text that was refused.
struct SeedCase {
  const char* name;
  const char* text;  // nullptr: not set
  std::optional<std::uint64_t> seed;
  bool bad;
};

// GoogleTest finds this by its name and argument types and uses it to print the parameter in
// messages, in place of the raw bytes of the struct.
void PrintTo(const SeedCase& c, std::ostream* out) {
  *out << c.name;
}

class SeedSettingTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedSettingTest, IsADecimalNumberOrNoneOrBad) {
  const SeedCase& c = GetParam();
  const SeedSetting setting = read_seed_setting(c.text);
  EXPECT_EQ(setting.seed, c.seed);
  EXPECT_EQ(setting.bad, c.bad);
}

// The limits lie at 2^64 - 1: 18446744073709551615 is the largest seed, and one more would wrap to
// 0 in 64 bits. Leading zeros do not switch to octal, so "007" is 7.
INSTANTIATE_TEST_SUITE_P(
    Texts, SeedSettingTest,
    ::testing::Values(SeedCase{"NotSet", nullptr, std::nullopt, false},
                      SeedCase{"Empty", "", std::nullopt, false}, SeedCase{"Number", "7", 7, false},
                      SeedCase{"Zero", "0", 0, false}, SeedCase{"LeadingZeros", "007", 7, false},
                      SeedCase{"Largest", "18446744073709551615",
                               std::numeric_limits<std::uint64_t>::max(), false},
                      // Refused, not wrapped or saturated.
                      SeedCase{"MinusOne", "-1", std::nullopt, true},
                      SeedCase{"Plus", "+5", std::nullopt, true},
                      SeedCase{"BlankBefore", " 5", std::nullopt, true},
                      SeedCase{"TabBefore", "\t42", std::nullopt, true},
                      SeedCase{"OneTooLarge", "18446744073709551616", std::nullopt, true},
                      SeedCase{"FarTooLarge", "99999999999999999999999", std::nullopt, true},
                      SeedCase{"TrailingLetters", "7x", std::nullopt, true},
                      SeedCase{"TrailingBlank", "7 ", std::nullopt, true},
                      SeedCase{"Letters", "seven", std::nullopt, true},
                      SeedCase{"OnlyBlanks", "  ", std::nullopt, true},
                      SeedCase{"Hexadecimal", "0x10", std::nullopt, true}),
    [](const ::testing::TestParamInfo<SeedCase>& param_info) {
      // GoogleTest accepts only letters, digits and underscores in these names and wants each to
      // be unique, so the case names have no blanks.
      return std::string(param_info.param.name);
    });

// Reseeds before each of two draws and folds both into one number. The factor 2 makes the order
// count: 0.25 then 0.5 gives 1.25, but 0.5 then 0.25 gives 1.0.
double first_values(RandomSource& random) {
  random.reseed_from_clock();
  const double a = random.next_uniform();
  random.reseed_from_clock();
  return a + 2 * random.next_uniform();
}

TEST(RandomForMonitor, MonitorITakesSeedNPlusI) {
  // Seed 7 gives the monitors 0, 1 and 2 the seeds 7, 8 and 9. Both sources go through the same
  // calls, so equal seeds give exactly equal numbers and a plain comparison is enough.
  const RandomForMonitor random = random_for_monitor(7);
  for (int monitor = 0; monitor < 3; ++monitor) {
    const auto source = random(monitor);
    SeededRandom expected(7 + static_cast<std::uint64_t>(monitor));
    EXPECT_EQ(first_values(*source), first_values(expected)) << "monitor " << monitor;
  }
}

TEST(RandomForMonitor, WithoutASeedEachMonitorReseedsFromTheClock) {
  const RandomForMonitor random = random_for_monitor(std::nullopt);
  for (int monitor = 0; monitor < 2; ++monitor) {
    const auto source = random(monitor);
    // Numbers drawn from the clock cannot be predicted, so the type of the source is checked
    // instead. The cast gives a null pointer for any other type.
    EXPECT_NE(dynamic_cast<ClockRandom*>(source.get()), nullptr) << "monitor " << monitor;
  }
}

// The events of a front end whose serving returns a code, or throws; or whose start-up
// throws once start_up has confined the cursor.
enum class Way { serving_returns, serving_throws, start_up_throws };

// Stands in for a front end and leaves by the way it is given. attach has to come before
// serve_events, which follows program_ without a check; the pointer does not own the Program.
class ScriptedEvents final : public FrontEndEvents {
 public:
  explicit ScriptedEvents(Way way) : way_(way) {}
  void attach(Program& program) override { program_ = &program; }
  void deliver_start_up(const std::function<void()>& start_up) override {
    start_up();
    if (way_ == Way::start_up_throws) throw std::runtime_error("start-up failed");
  }
  int serve_events() override {
    // Noted during serving, because by the time run_program returns the cursor has been released
    // again. It comes before the throw, so that way records it too.
    confined_while_serving = program_->cursor_confined;
    if (way_ == Way::serving_throws) throw std::runtime_error("serving failed");
    // A code other than 0, so that the test can tell it was passed through from a plain success.
    return 3;
  }
  bool confined_while_serving = false;

 private:
  Way way_;
  Program* program_ = nullptr;
};

struct WayOut {
  const char* name;
  Way way;
};

void PrintTo(const WayOut& c, std::ostream* out) {
  *out << c.name;
}

class RunProgramTest : public ::testing::TestWithParam<WayOut> {};

// The saver confines the cursor at its start; whichever way the run ends, the cursor is free
// afterwards, and an exception goes on to the front end.
TEST_P(RunProgramTest, EveryWayOutReleasesTheCursor) {
  const Way way = GetParam().way;
  FakeHost host;
  const SpriteSheets sheets = make_test_sheets();
  ScriptedEvents events(way);
  const RunParts parts{request_for(StartMode::saver), host.parts(), events, sheets,
                       random_for_monitor(7)};
  if (way == Way::serving_returns) {
    EXPECT_EQ(run_program(parts), 3);
    EXPECT_TRUE(events.confined_while_serving);
  } else {
    EXPECT_THROW(run_program(parts), std::runtime_error);
  }
  // The log entry goes on after the call's name, so only its beginning is compared.
  const auto confined = std::find_if(host.log.begin(), host.log.end(), [](const std::string& c) {
    return c.starts_with("confine_cursor");
  });
  // Without this stop the search below would start at the end of the log and blame a missing
  // release, when the cursor was never confined. Searching from the confining onwards also means
  // that an earlier release does not count.
  ASSERT_NE(confined, host.log.end());
  EXPECT_NE(std::find(confined, host.log.end(), "release_cursor"), host.log.end())
      << "the cursor stays confined";
}

INSTANTIATE_TEST_SUITE_P(Ways, RunProgramTest,
                         ::testing::Values(WayOut{"ServingReturns", Way::serving_returns},
                                           WayOut{"ServingThrows", Way::serving_throws},
                                           WayOut{"StartUpThrows", Way::start_up_throws}),
                         [](const ::testing::TestParamInfo<WayOut>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace nagiroo::testing
