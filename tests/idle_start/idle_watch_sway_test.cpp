// The idle watch on a headless sway (and a weston, which has no idle protocol): idleness from the
// compositor's protocol (sway 1.7 offers org_kde_kwin_idle, later ones ext-idle-notify-v1 too),
// typing holding it off, and a client's idle inhibitor honoured by the compositor.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "idle_start/session_fixtures.h"

namespace nagiroo::idle_test {
namespace {

constexpr std::chrono::milliseconds kThreshold = 1500ms;

class IdleWatchOnSway : public ::testing::Test {
 protected:
  void SetUp() override { sway_.hand_over(saver_.folder()); }
  std::unique_ptr<Child> start_watch() const {
    return sway_.start(
        {NAGIROO_IDLE_WATCH_PROBE, std::to_string(kThreshold.count()), saver_.program().string()});
  }
  bool saver_starts_within(std::size_t count, std::chrono::milliseconds timeout) const {
    return wait_until([&] { return saver_.starts().size() >= count; }, timeout);
  }

  PrivateCompositor sway_;
  StandInSaver saver_{1000ms};
};

TEST_F(IdleWatchOnSway, StartsTheSaverAfterTheThresholdAndAgainAfterEachEnd) {
  const double begun = monotonic_seconds();
  const auto watch = start_watch();
  ASSERT_TRUE(saver_starts_within(3, 15s)) << watch->errors();
  const std::vector<double> starts = saver_.starts();
  const double threshold = static_cast<double>(kThreshold.count()) / 1000.0;
  EXPECT_GE(starts[0] - begun, threshold - 0.02);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], 1.0 + threshold - 0.02) << "start " << i;
    EXPECT_LT(starts[i] - starts[i - 1], 1.0 + threshold + 1.5) << "start " << i;
  }
  EXPECT_EQ(watch->errors(), "");
}

TEST_F(IdleWatchOnSway, TypingHoldsItOff) {
  const auto watch = start_watch();
  const auto typing_ends = std::chrono::steady_clock::now() + 4s;
  while (std::chrono::steady_clock::now() < typing_ends) {
    sway_.type_key();
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_TRUE(saver_.starts().empty()) << "started while someone typed";
  EXPECT_TRUE(saver_starts_within(1, 5s)) << watch->errors();
}

// A visible window with an idle inhibitor (as a video player shows one): the compositor
// holds the idle notice back while it is there.
TEST_F(IdleWatchOnSway, AClientsIdleInhibitorHoldsItOff) {
  const auto player = sway_.start({NAGIROO_INHIBITING_CLIENT});
  std::this_thread::sleep_for(500ms);
  const auto watch = start_watch();
  std::this_thread::sleep_for(kThreshold + 2000ms);
  EXPECT_TRUE(saver_.starts().empty()) << "started while a client inhibited idleness";
  player->send_signal(SIGTERM);
  player->wait_for_exit(5s);
  EXPECT_TRUE(saver_starts_within(1, kThreshold + 5s)) << watch->errors() << player->errors();
}

// Weston tells no client about idleness: one line, exit 1, and no saver.
TEST(IdleWatchOnWeston, SaysItCannotTellIdlenessInOneLine) {
  PrivateCompositor weston(Compositor::weston);
  StandInSaver saver(1000ms);
  weston.hand_over(saver.folder());
  const auto watch = weston.start({NAGIROO_IDLE_WATCH_PROBE, "200", saver.program().string()});
  EXPECT_EQ(watch->wait_for_exit(10s), 1);
  const std::string errors = watch->errors();
  EXPECT_NE(errors.find("this session tells no program how long its user has been idle"),
            std::string::npos)
      << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_TRUE(saver.starts().empty());
}

}  // namespace
}  // namespace nagiroo::idle_test
