// Small helpers shared by the Wine tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "expected_frames.h"
#include "wine_session.h"

namespace nagiroo::wine_test {

// A session named after the running test.
inline std::unique_ptr<WineSession> session_for_this_test(int width = 800, int height = 600) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return std::make_unique<WineSession>(name, width, height);
}

// Polls `condition` every 50 ms until it holds or `timeout` has passed.
inline bool eventually(const std::function<bool()>& condition, Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline int count_lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// Screenshots of the session matched against the engine's own frames of the walk-in: the tick
// each one shows, in the order taken (up to `wanted`). `between` runs after each match.
// Screenshots that match no frame are kept in the session's folder.
inline std::vector<int> matching_show_ticks(
    WineSession& session, std::int16_t mode, const Surface& desktop, int wanted,
    const std::function<void()>& between = [] {}) {
  const Surface background = mode == 0 ? Surface(desktop.width(), desktop.height()) : desktop;
  const std::uint64_t background_hash = pixel_hash(background);
  std::map<std::uint64_t, int> tick_of;
  for_each_show_frame(mode, desktop, 200, [&](int tick, const Surface& frame) {
    tick_of.emplace(pixel_hash(frame), tick);
    return true;
  });
  std::vector<int> ticks;
  for (int attempt = 0; attempt < 40 && static_cast<int>(ticks.size()) < wanted; ++attempt) {
    const Surface shot = session.screenshot();
    const std::uint64_t hash = pixel_hash(shot);
    // The background alone (before the first paint, or with the bear off screen) could be
    // any of several ticks.
    if (hash == background_hash) {
      std::this_thread::sleep_for(100ms);
      continue;
    }
    const auto found = tick_of.find(hash);
    if (found == tick_of.end()) {
      save_png(shot, session.dir() / ("unmatched-" + std::to_string(attempt) + ".png"));
    } else if (ticks.empty() || found->second > ticks.back()) {
      ticks.push_back(found->second);
      save_png(shot, session.dir() / ("frame-" + std::to_string(found->second) + ".png"));
      between();
    }
    std::this_thread::sleep_for(300ms);
  }
  return ticks;
}

}  // namespace nagiroo::wine_test
