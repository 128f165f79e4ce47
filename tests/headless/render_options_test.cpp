/*
 * Splits command lines written as one string, hands the words to parse_render_options and checks
 * the result: the fields of the RenderOptions for accepted lines, the text of the BadInput thrown
 * for refused ones. The tables of good and bad lines meet at the limits, so moving a limit means
 * editing both. The seed test builds its arguments by hand and holds two other readers of the same
 * text to the same answer.
 */
#include "platform/headless/render_options.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include <sstream>
#include <string>
#include <vector>

#include "startup/run_program.h"

namespace nagiroo {
namespace {

// The views returned point into `store`, which must outlive them unchanged. All words are pushed
// before the first view is made, because a growing vector moves its strings.
std::vector<std::string_view> split(const std::string& line, std::vector<std::string>& store) {
  std::istringstream in(line);
  store.clear();
  for (std::string word; in >> word;) store.push_back(word);
  return {store.begin(), store.end()};
}

RenderOptions parse(const std::string& line) {
  std::vector<std::string> store;
  const auto args = split(line, store);
  // `store` dies on return, so the options must own their file names: FilesAndPreview compares
  // them after the words are gone.
  return parse_render_options(args);
}

TEST(RenderOptions, DefaultsNeedOnlyAnOutput) {
  // A line that asks for no output is refused with "nothing to write"; --trace is an output that
  // needs no file name.
  const RenderOptions o = parse("--trace");
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 480);
  EXPECT_EQ(o.background_mode, 0);
  EXPECT_EQ(o.ticks, 500u);
  EXPECT_EQ(o.seed, 1u);
  EXPECT_EQ(o.speed_ms, 20);
  EXPECT_FALSE(o.desktop_file || o.gif_file || o.png_dir || o.png_file || o.preview);
}

TEST(RenderOptions, GoodLines) {
  struct Case {
    std::string line;
    int width, height, mode;
    std::uint32_t ticks;
    std::uint64_t seed;
    int speed;
  };
  // An option's value may follow a blank or a '='. The extreme rows hold the last values allowed:
  // 1 and 16384 for a side, 100000000 ticks, 2^64-1 for the seed, 1 and 32767 for the speed.
  const std::vector<Case> cases = {
      {"--size 800x600 --gif a.gif", 800, 600, 0, 500, 1, 20},
      {"--size=1x1 --mode=2 --trace", 1, 1, 2, 500, 1, 20},
      {"--size 16384x16384 --trace", 16384, 16384, 0, 500, 1, 20},
      {"--ticks 0 --seed 0 --trace", 640, 480, 0, 0, 0, 20},
      {"--seed 18446744073709551615 --trace", 640, 480, 0, 500, 18446744073709551615u, 20},
      {"--mode 1 --speed 1 --png-dir d", 640, 480, 1, 500, 1, 1},
      {"--speed 32767 --ticks 100000000 --trace", 640, 480, 0, 100000000, 1, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const RenderOptions o = parse(c.line);
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
    EXPECT_EQ(o.background_mode, c.mode);
    EXPECT_EQ(o.ticks, c.ticks);
    EXPECT_EQ(o.seed, c.seed);
    EXPECT_EQ(o.speed_ms, c.speed);
  }
}

TEST(RenderOptions, FilesAndPreview) {
  const RenderOptions a = parse("--desktop d.png --gif out.gif --png-dir frames --trace");
  EXPECT_EQ(a.desktop_file, "d.png");
  EXPECT_EQ(a.gif_file, "out.gif");
  EXPECT_EQ(a.png_dir, "frames");
  EXPECT_TRUE(a.trace);
  const RenderOptions p = parse("--preview --size 152x112 --mode 2 --png p.png");
  EXPECT_TRUE(p.preview);
  EXPECT_EQ(p.png_file, "p.png");
  EXPECT_TRUE(parse("--help --size 0x0").help);        // help wins over anything else
  EXPECT_TRUE(parse("--size 0x0 --version").version);  // so does the version, after help
  EXPECT_TRUE(parse("--version --help").help);
}

TEST(RenderOptions, BadLinesNameTheFault) {
  struct Case {
    std::string line;
    std::string message_part;
  };
  // Number rows go one step past what GoodLines accepts, such as 16385, 100000001 and 32768. Rows
  // whose fault lies elsewhere carry --trace so that a missing output cannot be the reason. A
  // scale must fit in both sides: 3 fails on 2x480, and 2 on 640x1.
  const std::vector<Case> cases = {
      {"--size 0x480 --trace", "--size"},
      {"--size 640x0 --trace", "--size"},
      {"--size 16385x480 --trace", "--size"},
      {"--size 640x16385 --trace", "--size"},
      {"--size 640 --trace", "--size"},
      {"--size 640x480x2 --trace", "--size"},
      {"--size -640x480 --trace", "--size"},
      {"--size x --trace", "--size"},
      {"--size 99999999999999999999x1 --trace", "--size"},
      {"--mode 3 --trace", "--mode"},
      {"--mode -1 --trace", "--mode"},
      {"--mode 1.0 --trace", "--mode"},
      {"--ticks -1 --trace", "--ticks"},
      {"--ticks 100000001 --trace", "--ticks"},
      {"--ticks 1e3 --trace", "--ticks"},
      {"--seed 18446744073709551616 --trace", "--seed"},
      {"--seed +5 --trace", "--seed"},
      {"--speed 0 --trace", "--speed"},
      {"--speed 32768 --trace", "--speed"},
      {"--trace --ticks", "--ticks wants a value"},
      {"--trace=yes", "takes no value"},
      {"--trace --trace", "more than once"},
      {"--size 10x10 --size 20x20 --trace", "more than once"},
      {"--frobnicate --trace", "unknown option"},
      {"-x --trace", "unknown option"},
      {"stray --trace", "unexpected argument"},
      {"", "nothing to write"},
      {"--mode 2", "nothing to write"},
      {"--png p.png", "--png"},
      {"--preview", "--png FILE"},
      {"--preview --png p.png --gif a.gif", "--preview"},
      {"--preview --png p.png --ticks 5", "--preview"},
      {"--preview --png p.png --trace", "--preview"},
      {"--gif= --trace", "--gif wants a file name"},
      {"--scale 0 --trace", "--scale"},
      {"--scale 9 --trace", "--scale"},
      {"--scale two --trace", "--scale"},
      {"--scale 3 --size 2x480 --trace", "--scale 3 needs a screen of at least 3x3"},
      {"--scale 2 --size 640x1 --trace", "--scale 2 needs"},
      {"--preview --png p.png --scale 2", "--scale does not apply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      parse(c.line);
      // Reached only when nothing was thrown. ADD_FAILURE records the case and lets the loop go on
      // to the next.
      ADD_FAILURE() << "accepted";
    } catch (const BadInput& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
    }
  }
}

TEST(RenderOptions, ScaleFromOneToEight) {
  EXPECT_EQ(parse("--trace").scale, 1);
  EXPECT_EQ(parse("--scale 2 --trace").scale, 2);
  // 8x8 is the smallest screen for this scale, since neither side may be less than the scale.
  EXPECT_EQ(parse("--scale=8 --size 8x8 --trace").scale, 8);
}

TEST(RenderOptions, GifDelayIsTheSpeedInHundredths) {
  // The rows fit rounding to the nearest hundredth, halves to the even one, with 2 as the least:
  // 14 ms would be 1 and becomes 2, 25 ms is 2.5 and gives 2, 35 ms is 3.5 and gives 4.
  const std::vector<std::pair<int, int>> cases = {{1, 2},  {14, 2}, {20, 2},   {25, 2},
                                                  {35, 4}, {50, 5}, {100, 10}, {32767, 3277}};
  for (const auto& [ms, cs] : cases) EXPECT_EQ(gif_delay_centiseconds(ms), cs) << ms << " ms";
}

// --seed, NAGIROO_SEED and the page's ?seed= (which goes through read_seed_setting) read one
// grammar: decimal digits for 0 to 2^64-1, nothing else.
TEST(RenderOptions, SeedReadsAsTheSaversSeed) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  // An empty `seed` marks a text that must be refused. Leading zeros are fine and do not mean
  // octal.
  const struct {
    std::string text;
    std::optional<std::uint64_t> seed;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"007", 7},
      {"18446744073709551615", kLargest},
      {"-1", {}},
      {"+5", {}},
      {" 5", {}},
      {"5 ", {}},
      {"\t5", {}},
      {"18446744073709551616", {}},
      {"99999999999999999999999", {}},
      {"0x10", {}},
      {"1e3", {}},
      {"5.0", {}},
      {"seven", {}},
      {"\xd9\xa3", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("seed '" + c.text + "'");
    EXPECT_EQ(parse_seed(c.text), c.seed);
    const SeedSetting setting = read_seed_setting(c.text.c_str());
    EXPECT_EQ(setting.seed, c.seed);
    EXPECT_EQ(setting.bad, !c.seed);
    // Not built through parse(), whose splitting would strip the blanks of " 5" and "5 " and turn
    // both into a good 5.
    const std::string_view args[] = {"--seed", c.text, "--trace"};
    // Stays empty when the parser throws, so a refusal compares equal to an empty `c.seed`.
    std::optional<std::uint64_t> rendered;
    try {
      rendered = parse_render_options(args).seed;
    } catch (const BadInput&) {
    }
    EXPECT_EQ(rendered, c.seed);
  }
}

}  // namespace
}  // namespace nagiroo
