// The POSIX event loop of the X11 and Wayland front ends: its tick's rule for late ticks, the
// tick rate over a few seconds, the look that rides on the ticks, and the termination signals.
#include "platform/posix/event_loop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace nagiroo::posix {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A tick of `work` long every `slow_every`-th time (1: each time, 0: never); the others do no
// work.
struct TickCase {
  const char* name;
  int interval_ms;
  microseconds woken_late;  // how late the loop wakes from a wait for the tick
  int slow_every;
  milliseconds work;
  int ticks_in_5s;  // the ticks that run in the first five seconds
};

void PrintTo(const TickCase& c, std::ostream* out) {
  *out << c.name;
}

class LateTicks : public ::testing::TestWithParam<TickCase> {};

// The loop's use of the schedule on a virtual clock: it waits until the tick is due and wakes
// a little late, or, when a tick fell due while it was busy, takes it at once.
TEST_P(LateTicks, AreNotMadeUpAndOneWaits) {
  const TickCase& c = GetParam();
  const Clock::time_point start{};
  TickSchedule schedule;
  schedule.start(start, milliseconds(c.interval_ms));
  Clock::time_point now = start;
  int ticks = 0;
  for (;;) {
    if (now < schedule.due()) now = schedule.due() + c.woken_late;
    if (now - start > 5s) break;
    ASSERT_TRUE(schedule.take(now));
    ASSERT_FALSE(schedule.take(now)) << "a second tick at once";
    ++ticks;
    if (c.slow_every != 0 && ticks % c.slow_every == 0) now += c.work;
  }
  EXPECT_EQ(ticks, c.ticks_in_5s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateTicks,
    ::testing::Values(
        // Due at 20, 40, ... 5000 ms.
        TickCase{"Every20msOnTime", 20, 0us, 0, 0ms, 250},
        // Woken 0.7 ms late each time, the ticks keep to their due times: the last at 4980.7.
        // (Counted from when each ran, they would come 20.7 ms apart: 241.)
        TickCase{"Every20msWokenLate", 20, 700us, 0, 0ms, 249},
        TickCase{"Every200msWokenLate", 200, 700us, 0, 0ms, 24},
        // Every tick slower than the interval: each one waits and runs when the last is done,
        // at 20, 50, 80, ... 4970 ms.
        TickCase{"Every20msEachTaking30", 20, 0us, 1, 30ms, 167},
        // At 200, 700, 1200, ... 4700 ms.
        TickCase{"Every200msEachTaking500", 200, 0us, 1, 500ms, 10},
        // Each 10th tick takes 70 ms (from 200 to 270): the three due times it covers give one
        // tick at 270, the next is due at 280. Ten ticks every 240 ms after the first nine.
        // (Made up, every due time would get its tick: 250.)
        TickCase{"Every20msEachTenthTaking70", 20, 0us, 10, 70ms, 210},
        // Each 3rd tick takes 500 ms: 200, 400, 600 (to 1100), 1100, 1200, 1400, ...: three
        // ticks every 800 ms.
        TickCase{"Every200msEachThirdTaking500", 200, 0us, 3, 500ms, 18}),
    [](const ::testing::TestParamInfo<TickCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(TickSchedule, AnIntervalOfZeroOrLessStopsTheTicks) {
  for (const auto interval : {0ms, -20ms}) {
    TickSchedule schedule;
    schedule.start(Clock::time_point{}, milliseconds(20));
    schedule.start(Clock::time_point{}, interval);
    EXPECT_FALSE(schedule.running());
    EXPECT_FALSE(schedule.take(Clock::time_point{} + 1h));
  }
}

// --- The loop on the real clock ---

double milliseconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs the loop for about five seconds with a tick every `interval_ms` that does `work(n)` for
// tick n; returns when each tick began and ended.
struct TickTimes {
  Clock::time_point set;  // when the tick was set
  std::vector<Clock::time_point> began;
  std::vector<Clock::time_point> ended;
};

TickTimes run_ticks(int interval_ms, const std::function<milliseconds(int)>& work) {
  EventLoop loop;
  TickTimes times;
  times.set = Clock::now();
  loop.set_tick(interval_ms, [&] {
    const auto began = Clock::now();
    times.began.push_back(began);
    const milliseconds busy = work(static_cast<int>(times.began.size()));
    if (busy > 0ms) std::this_thread::sleep_until(began + busy);
    times.ended.push_back(Clock::now());
    if (times.ended.back() - times.set >= 5s) loop.quit();
  });
  loop.run();
  return times;
}

// At 20 and 200 ms, with a tick that does no work: the ticks over five seconds are within 2 %
// of five seconds' worth, counted against the time that really passed.
class TickRate : public ::testing::TestWithParam<int> {};

TEST_P(TickRate, IsOneTickAnIntervalWithinTwoPercent) {
  const int interval_ms = GetParam();
  const TickTimes times = run_ticks(interval_ms, [](int) { return 0ms; });
  ASSERT_GE(times.began.size(), 2u);
  const double elapsed = milliseconds_between(times.began.front(), times.began.back());
  const double intervals = elapsed / interval_ms;
  const auto ticks = static_cast<double>(times.began.size() - 1);
  EXPECT_GE(elapsed, 4500.0);
  EXPECT_NEAR(ticks, intervals, intervals * 0.02)
      << ticks << " ticks in " << elapsed << " ms at " << interval_ms << " ms";
}

INSTANTIATE_TEST_SUITE_P(Intervals, TickRate, ::testing::Values(20, 200),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return "Every" + std::to_string(param_info.param) + "ms";
                         });

struct SlowCase {
  const char* name;
  int slow_every;
  milliseconds work;
};

void PrintTo(const SlowCase& c, std::ostream* out) {
  *out << c.name;
}

class SlowTicks : public ::testing::TestWithParam<SlowCase> {};

// Every 200 ms, ticks that take longer: no tick runs before it is due; after a tick during
// which one fell due, the next runs at once (not at the next due time, and only one).
TEST_P(SlowTicks, RunOneTickAtOnceAfterALateOneAndNoneEarly) {
  constexpr int kInterval = 200;
  const SlowCase& c = GetParam();
  const TickTimes times =
      run_ticks(kInterval, [&](int n) { return n % c.slow_every == 0 ? c.work : 0ms; });
  ASSERT_GE(times.began.size(), 3u);
  const auto due_after = [&](Clock::time_point at) {
    // The first due time after `at`: the set time and a whole number of intervals.
    const auto intervals = (at - times.set) / milliseconds(kInterval) + 1;
    return times.set + intervals * milliseconds(kInterval);
  };
  for (std::size_t i = 0; i + 1 < times.began.size(); ++i) {
    SCOPED_TRACE("tick " + std::to_string(i + 2) + " at " +
                 std::to_string(milliseconds_between(times.set, times.began[i + 1])) + " ms");
    const Clock::time_point due = due_after(times.began[i]);
    const Clock::time_point next = times.began[i + 1];
    // No tick early: one that did not wait runs after the one before it.
    EXPECT_GE(next, std::max(due - 1ms, times.ended[i]));
    if (due <= times.ended[i]) {
      // It fell due during the one before: it runs when that one is done, well before the
      // next due time.
      EXPECT_LT(milliseconds_between(times.ended[i], next), kInterval / 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SlowTicks,
                         ::testing::Values(SlowCase{"EachTaking300", 1, 300ms},
                                           SlowCase{"EachThirdTaking500", 3, 500ms}),
                         [](const ::testing::TestParamInfo<SlowCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A display connection with nothing to say, that counts the loop's waits.
class QuietConnection final : public DisplayConnection {
 public:
  int fd() const override { return -1; }
  Wait prepare_wait() override {
    ++waits;
    return {};
  }
  void serve(short /*revents*/) override {}
  int waits = 0;
};

struct WatchCase {
  const char* name;
  int tick_interval_ms;
  int own_wake_ups;  // how many times the loop wakes for the look alone
};

void PrintTo(const WatchCase& c, std::ostream* out) {
  *out << c.name;
}

class Watch : public ::testing::TestWithParam<WatchCase> {};

// A look every half second: while ticks come every 30 ms it takes no wake-up of its own; with
// ticks every two seconds it wakes the loop itself. Either way no two looks are more than a
// half second apart (give or take a wake-up's lateness) nor less than two fifths.
TEST_P(Watch, LooksEveryHalfSecondRidingOnTheTicks) {
  const WatchCase& c = GetParam();
  EventLoop loop;
  QuietConnection connection;
  loop.serve_connection(connection);
  const auto start = Clock::now();
  int ticks = 0;
  loop.set_tick(c.tick_interval_ms, [&] { ++ticks; });
  std::vector<Clock::time_point> looks{start};
  loop.set_watch(500ms, [&] {
    looks.push_back(Clock::now());
    if (looks.back() - start >= 2200ms) loop.quit();
  });
  loop.run();
  ASSERT_GE(looks.size(), 5u);
  for (std::size_t i = 1; i < looks.size(); ++i) {
    const double apart = milliseconds_between(looks[i - 1], looks[i]);
    EXPECT_GE(apart, 399.0) << "look " << i;
    EXPECT_LE(apart, 600.0) << "look " << i;
  }
  // Each wait ends in a tick, in a look of its own, or in the quit.
  EXPECT_EQ(connection.waits - ticks, c.own_wake_ups);
}

INSTANTIATE_TEST_SUITE_P(Cases, Watch,
                         ::testing::Values(WatchCase{"TicksEvery30ms", 30, 0},
                                           WatchCase{"TicksEvery2s", 2000, 4}),
                         [](const ::testing::TestParamInfo<WatchCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A termination signal reaches the handler from the wait, and the run ends as the handler asks.
TEST(Termination, ASignalDuringTheWaitReachesTheHandlerAndEndsTheRun) {
  EventLoop loop;
  int received = 0;
  loop.catch_termination([&](int signal) {
    received = signal;
    loop.quit();
  });
  loop.set_tick(50, [] { raise(SIGHUP); });  // blocked: it waits on the loop's signalfd
  loop.run();
  EXPECT_EQ(received, SIGHUP);
}

}  // namespace
}  // namespace nagiroo::posix
