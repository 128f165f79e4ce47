// The page of out/web in Debian's Chromium, served by a static server: its frames against
// nagiroo-render's, what ends a run, the settings in localStorage, what it loads, its size.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "picture_files/picture_decoder.h"
#include "platform/headless/png_writer.h"
#include "web/chromium_session.h"
#include "web/rendered_frames.h"
#include "wine/expected_frames.h"

namespace nagiroo::webtest {
namespace {

using wine_test::differing_pixels;
using wine_test::pixel_hash;

// A desktop picture with every colour channel varying, larger than every canvas here.
Surface test_desktop(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto r = static_cast<std::uint32_t>((x * 255) / (width - 1));
      const auto g = static_cast<std::uint32_t>((y * 255) / (height - 1));
      const auto b = static_cast<std::uint32_t>(((x / 8 + y / 8) % 2) * 200 + 20);
      picture.set_pixel(x, y, r << 16 | g << 8 | b);
    }
  }
  return picture;
}

void write_png_file(const Surface& picture, const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  write_png(file, picture, path.string());
  std::fclose(file);
}

// One Chromium and one static server for every test here; each test opens the page afresh.
class PageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = std::make_unique<ScratchFolder>();
    server = std::make_unique<StaticServer>(web_site_folder());
    browser = std::make_unique<Chromium>(800, 600);
    desktop_png = folder->path() / "desktop.png";
    write_png_file(test_desktop(1400, 800), desktop_png);
  }
  static void TearDownTestSuite() {
    browser.reset();
    server.reset();
    folder.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(web_site_folder() / "nagiroo.js"))
        << "the page is not built: run `make web` first";
    // Every test starts from no stored settings.
    browser->open_page(url(""));
    browser->evaluate("localStorage.clear(), true");
  }

  static std::string url(const std::string& query) {
    return server->origin() + "/index.html" + query;
  }

  // Where an element's centre is, in CSS pixels, once it is scrolled into view.
  static std::pair<double, double> centre_of(const std::string& selector) {
    const Json box = browser->evaluate(
        "(() => { const e = document.querySelector('" + selector +
        "'); e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect(); "
        "return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    return {box[0].get<double>(), box[1].get<double>()};
  }

  static inline std::unique_ptr<ScratchFolder> folder;
  static inline std::unique_ptr<StaticServer> server;
  static inline std::unique_ptr<Chromium> browser;
  static inline std::filesystem::path desktop_png;
};

// --- Frames ---

// The ticks, for one size and seed, at which the bear walks in, rides, turns and wipes out to
// the right and to the left (nagiroo-render --trace shows the scenes).
struct FrameCase {
  const char* name;
  int width;
  int height;
  std::uint64_t seed;
  std::array<int, 5> ticks;  // walk-in, ride, turn, wipe-out right, wipe-out left
};

void PrintTo(const FrameCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr std::array<Scene, 5> kScenesOfTheTicks{Scene::walk_in, Scene::ride, Scene::turn,
                                                 Scene::wipeout_right, Scene::wipeout_left};

constexpr FrameCase kFrameCases[] = {
    {"640x480Seed1", 640, 480, 1, {60, 340, 369, 636, 1561}},
    {"640x480Seed2", 640, 480, 2, {60, 340, 384, 1293, 1487}},
    {"640x480Seed3", 640, 480, 3, {60, 340, 605, 9270, 641}},
    {"1280x720Seed1", 1280, 720, 1, {100, 530, 592, 5001, 1794}},
    {"1280x720Seed2", 1280, 720, 2, {100, 530, 4378, 1804, 2967}},
    {"1280x720Seed3", 1280, 720, 3, {100, 530, 1802, 2396, 2646}},
};

class PageFrames : public PageTest,
                   public ::testing::WithParamInterface<std::tuple<FrameCase, int>> {};

// The canvas after N ticks holds nagiroo-render's frame N, pixel for pixel.
TEST_P(PageFrames, AreTheRenderersFrames) {
  const auto& [c, mode_number] = GetParam();
  const auto mode = static_cast<std::int16_t>(mode_number);
  std::vector<int> ticks(c.ticks.begin(), c.ticks.end());
  std::sort(ticks.begin(), ticks.end());
  const Surface desktop = read_picture_file(desktop_png.string());
  const auto expected = rendered_frames(c.width, c.height, mode, c.seed, desktop, ticks);
  for (std::size_t i = 0; i < c.ticks.size(); ++i) {
    ASSERT_EQ(expected.at(c.ticks[i]).scene, kScenesOfTheTicks[i])
        << "tick " << c.ticks[i] << " of the table shows another scene";
  }

  browser->evaluate("localStorage.setItem('kage mode', '" + std::to_string(mode) + "'), true");
  browser->open_page(url("?seed=" + std::to_string(c.seed) + "&size=" + std::to_string(c.width) +
                         "x" + std::to_string(c.height) + "&ticks=manual"));
  if (mode != 0) {
    browser->choose_file("#picture-file", desktop_png);
    ASSERT_TRUE(browser->wait_until("nagiroo.picture() !== null"));
  }
  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  int at = 0;
  for (const int tick : ticks) {
    ASSERT_EQ(browser->evaluate("nagiroo.step(" + std::to_string(tick - at) + ")"), true);
    at = tick;
    const Chromium::CanvasHash shown = browser->canvas_hash();
    const Surface& frame = expected.at(tick).frame;
    ASSERT_EQ(shown.width, c.width);
    ASSERT_EQ(shown.height, c.height);
    if (shown.hash != pixel_hash(frame)) {
      const Surface canvas = browser->canvas_pixels();
      write_png_file(canvas, folder->path() / "canvas.png");
      FAIL() << "tick " << tick << ": " << differing_pixels(canvas, frame)
             << " pixels differ from nagiroo-render's frame";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SizesSeedsModes, PageFrames,
    ::testing::Combine(::testing::ValuesIn(kFrameCases), ::testing::Values(0, 1, 2)),
    [](const ::testing::TestParamInfo<std::tuple<FrameCase, int>>& param_info) {
      return std::string(std::get<0>(param_info.param).name) + "Mode" +
             std::to_string(std::get<1>(param_info.param));
    });

// With ?ticks=manual the ticks come from nagiroo.step() only: a start that takes longer than
// the timer's first interval (50 ms), as on a busy machine, delivers no tick of its own.
TEST_F(PageTest, ManualTicksComeOnlyFromStep) {
  browser->open_page(url("?seed=1&size=640x480&ticks=manual"));
  browser->evaluate(R"JS((() => {
    const ccall = Module.ccall;
    Module.ccall = function () {
      const result = ccall.apply(null, arguments);
      for (const until = performance.now() + 200; performance.now() < until;) {}
      return result;
    };
    return true;
  })())JS");
  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  ASSERT_EQ(browser->evaluate("nagiroo.step(60)"), true);
  const auto expected = rendered_frames(640, 480, 0, 1, Surface(), {60, 61});
  ASSERT_NE(pixel_hash(expected.at(60).frame), pixel_hash(expected.at(61).frame));
  EXPECT_EQ(browser->canvas_hash().hash, pixel_hash(expected.at(60).frame));
}

// step() delivers every tick of a count it takes and refuses, with a RangeError, one the front
// end cannot hold (2^31 would wrap around to a negative count and deliver nothing) or that is
// no whole number; the run goes on after a refusal.
TEST_F(PageTest, StepDeliversItsTicksOrRefusesTheCount) {
  browser->open_page(url("?seed=1&size=640x480&ticks=manual"));
  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  for (const char* count : {"2 ** 31", "2 ** 32 + 5", "-1", "1.5", "'5'", "NaN"}) {
    EXPECT_EQ(
        browser->evaluate(std::string("(() => { try { nagiroo.step(") + count +
                          "); return 'delivered'; } catch (error) { return error.name; } })()"),
        "RangeError")
        << count;
  }
  ASSERT_EQ(browser->evaluate("nagiroo.step(0)"), true);
  ASSERT_EQ(browser->evaluate("nagiroo.step(60)"), true);
  const auto expected = rendered_frames(640, 480, 0, 1, Surface(), {60});
  EXPECT_EQ(browser->canvas_hash().hash, pixel_hash(expected.at(60).frame));
}

// A desktop mode without a picture: black, and a line on the page saying why.
TEST_F(PageTest, DesktopModeWithoutAPictureRunsOverBlackAndSaysWhy) {
  browser->evaluate("localStorage.setItem('kage mode', '2'), true");
  browser->open_page(url("?seed=1&size=640x480&ticks=manual"));
  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  ASSERT_EQ(browser->evaluate("nagiroo.step(60)"), true);
  const auto expected = rendered_frames(640, 480, 0, 1, Surface(), {60});
  EXPECT_EQ(browser->canvas_hash().hash, pixel_hash(expected.at(60).frame));
  const std::string notice = browser->evaluate("document.getElementById('notice').textContent");
  EXPECT_NE(notice.find("no desktop picture"), std::string::npos) << notice;
}

struct DensityCase {
  const char* name;
  double device_pixel_ratio;
  const char* stored_bear_scale;  // nullptr: none stored
  int scale;                      // the bear's, as nagiroo-render --scale draws it
};

void PrintTo(const DensityCase& c, std::ostream* out) {
  *out << c.name;
}

class PageDensity : public PageTest, public ::testing::WithParamInterface<DensityCase> {
 protected:
  void TearDown() override { browser->call("Emulation.clearDeviceMetricsOverride"); }
};

// The bear's scale follows the window's devicePixelRatio as it follows a monitor's density,
// unless "bear scale" fixes it.
TEST_P(PageDensity, ScalesTheBearAsAMonitorsDensityDoes) {
  const DensityCase& c = GetParam();
  browser->call("Emulation.setDeviceMetricsOverride", {{"width", 800},
                                                       {"height", 600},
                                                       {"deviceScaleFactor", c.device_pixel_ratio},
                                                       {"mobile", false}});
  if (c.stored_bear_scale != nullptr) {
    browser->evaluate(std::string("localStorage.setItem('bear scale', '") + c.stored_bear_scale +
                      "'), true");
  }
  browser->open_page(url("?seed=1&size=640x480&ticks=manual"));
  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  ASSERT_EQ(browser->evaluate("nagiroo.step(340)"), true);
  const auto expected = rendered_frames(640, 480, 0, 1, Surface(), {340}, c.scale);
  EXPECT_EQ(browser->canvas_hash().hash, pixel_hash(expected.at(340).frame));
}

INSTANTIATE_TEST_SUITE_P(Ratios, PageDensity,
                         ::testing::Values(DensityCase{"Ratio1", 1, nullptr, 1},
                                           DensityCase{"Ratio2", 2, nullptr, 2},
                                           DensityCase{"Ratio1Point5RoundsUp", 1.5, nullptr, 2},
                                           DensityCase{"StoredScaleWins", 2, "3", 3}),
                         [](const ::testing::TestParamInfo<DensityCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A window that changes size while the saver runs: the canvas and the saver follow it.
TEST_F(PageTest, AResizedWindowIsFollowed) {
  browser->open_page(url("?seed=1&ticks=manual"));
  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  const Json before = browser->evaluate("[nagiroo.canvas.width, nagiroo.canvas.height]");
  browser->call("Emulation.setDeviceMetricsOverride",
                {{"width", 500}, {"height", 300}, {"deviceScaleFactor", 1}, {"mobile", false}});
  EXPECT_TRUE(browser->wait_until("nagiroo.canvas.width === 500 && nagiroo.canvas.height === 300"))
      << before.dump();
  ASSERT_EQ(browser->evaluate("nagiroo.step(100)"), true);
  const auto expected = rendered_frames(500, 300, 0, 1, Surface(), {100});
  EXPECT_EQ(browser->canvas_hash().hash, pixel_hash(expected.at(100).frame));
  browser->call("Emulation.clearDeviceMetricsOverride");
}

struct AddressCase {
  const char* name;
  const char* query;
  bool starts;
  const char* said;  // a part of the line the page shows
};

void PrintTo(const AddressCase& c, std::ostream* out) {
  *out << c.name;
}

class PageAddress : public PageTest, public ::testing::WithParamInterface<AddressCase> {};

// A bad ?seed= refuses the run, a bad ?size= falls back to the window; each says so in a line.
TEST_P(PageAddress, BadParametersAreSaid) {
  const AddressCase& c = GetParam();
  browser->open_page(url(c.query));
  EXPECT_EQ(browser->evaluate("nagiroo.start()"), c.starts);
  const std::string line = browser->evaluate("document.getElementById('status').textContent");
  EXPECT_NE(line.find(c.said), std::string::npos) << line;
  if (c.starts) {
    EXPECT_EQ(
        browser->evaluate("nagiroo.canvas.width === Math.round(innerWidth * devicePixelRatio)"),
        true);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Queries, PageAddress,
    ::testing::Values(AddressCase{"SeedWord", "?seed=seven&ticks=manual", false, "?seed="},
                      AddressCase{"SeedHex", "?seed=0x10&ticks=manual", false, "?seed="},
                      // Refused as the native saver refuses them, not wrapped or saturated.
                      AddressCase{"SeedMinusOne", "?seed=-1&ticks=manual", false, "?seed="},
                      AddressCase{"SeedPlus", "?seed=%2B5&ticks=manual", false, "?seed="},
                      AddressCase{"SeedBlank", "?seed=+5&ticks=manual", false, "?seed="},
                      AddressCase{"SeedTooLarge", "?seed=18446744073709551616&ticks=manual", false,
                                  "?seed="},
                      AddressCase{"SizeZero", "?size=0x480&ticks=manual", true, "?size="},
                      AddressCase{"SizeTooLarge", "?size=40000x480&ticks=manual", true, "?size="},
                      AddressCase{"SizeWord", "?size=big&ticks=manual", true, "?size="}),
    [](const ::testing::TestParamInfo<AddressCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct CaptureCase {
  const char* name;
  const char* capture;  // what navigator.mediaDevices.getDisplayMedia becomes
  bool taken;
  const char* said;  // a part of the status line, or of the picture's line when taken
};

void PrintTo(const CaptureCase& c, std::ostream* out) {
  *out << c.name;
}

class PageCapture : public PageTest, public ::testing::WithParamInterface<CaptureCase> {};

// "Capture the screen" takes one frame of the capture the browser hands over as the desktop
// picture and stops the capture; a refused or missing capture is said. (Headless Chromium
// shows no picker, so the capture here is a canvas's stream, a real MediaStream.)
TEST_P(PageCapture, TakesOneFrameOrSaysWhyNot) {
  const CaptureCase& c = GetParam();
  browser->open_page(url(""));
  browser->evaluate(std::string(R"JS((() => {
    const source = document.createElement("canvas");
    source.width = 320; source.height = 200;
    const drawing = source.getContext("2d");
    setInterval(() => { drawing.fillStyle = "#3366cc"; drawing.fillRect(0, 0, 320, 200); }, 20);
    const stream = source.captureStream(30);
    window.stoppedTracks = 0;
    for (const track of stream.getTracks()) {
      const stop = track.stop.bind(track);
      track.stop = () => { window.stoppedTracks++; stop(); };
    }
    const capture = )JS") +
                    c.capture + R"JS(;
    if (capture === null) delete MediaDevices.prototype.getDisplayMedia;
    else navigator.mediaDevices.getDisplayMedia = capture;
    return true;
  })())JS");
  const auto [x, y] = centre_of("#capture");
  browser->click(x, y);
  if (c.taken) {
    ASSERT_TRUE(browser->wait_until("nagiroo.picture() !== null"))
        << browser->evaluate("document.getElementById('status').textContent");
    EXPECT_EQ(browser->evaluate("nagiroo.picture()"), Json::parse(R"({"width":320,"height":200})"));
    EXPECT_TRUE(browser->wait_until("window.stoppedTracks === 1")) << "the capture goes on";
    const std::string state =
        browser->evaluate("document.getElementById('picture-state').textContent");
    EXPECT_NE(state.find(c.said), std::string::npos) << state;
    // The frame is the desktop of mode 1, pixel for pixel.
    browser->evaluate("localStorage.setItem('kage mode', '1'), nagiroo.start()");
    EXPECT_EQ(browser->evaluate("Array.from(nagiroo.canvas.getContext('2d')"
                                ".getImageData(5, 5, 1, 1).data)"),
              Json::parse("[51, 102, 204, 255]"));
    browser->press_key("a", "KeyA", 65);
  } else {
    ASSERT_TRUE(browser->wait_until("document.getElementById('status').textContent !== ''"));
    const std::string line = browser->evaluate("document.getElementById('status').textContent");
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
    EXPECT_EQ(browser->evaluate("nagiroo.picture()"), Json());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Captures, PageCapture,
    ::testing::Values(
        CaptureCase{"Granted", "async () => stream", true, "a frame of the screen, 320 x 200"},
        CaptureCase{"Refused", "async () => { throw new DOMException('no', 'NotAllowedError'); }",
                    false, "refused"},
        CaptureCase{"NotOffered", "null", false, "no screen capture"}),
    [](const ::testing::TestParamInfo<CaptureCase>& param_info) {
      return std::string(param_info.param.name);
    });

// --- What ends a run ---

enum class Input { key, enter, space, click, pointer_move, wheel, none };

struct EndingCase {
  const char* name;
  int mouse_mode;  // the stored "mouse mode"
  bool full_screen;
  Input input;
  bool ends;
};

void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

class PageEndings : public PageTest, public ::testing::WithParamInterface<EndingCase> {};

// A run started as the user starts it, with the page's own timer: a key and a click end it,
// a pointer move too unless mouse mode 1 says otherwise; the page then leaves full screen and
// shows its form again.
TEST_P(PageEndings, FollowTheMouseMode) {
  const EndingCase& c = GetParam();
  browser->evaluate("localStorage.setItem('mouse mode', '" + std::to_string(c.mouse_mode) +
                    "'), true");
  browser->open_page(url("?seed=1"));
  const auto [x, y] = centre_of(c.full_screen ? "#full-screen" : "#start");
  browser->click(x, y);
  ASSERT_TRUE(browser->wait_until("nagiroo.running()"));
  if (c.full_screen) {
    ASSERT_TRUE(browser->wait_until("document.fullscreenElement !== null"));
  }
  // The saver runs on by itself: several ticks of its timer go by.
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(browser->evaluate("nagiroo.running()"), true);
  switch (c.input) {
    case Input::key:
      browser->press_key("a", "KeyA", 65);
      break;
    case Input::enter:
      browser->press_key("Enter", "Enter", 13, "\r");
      break;
    case Input::space:
      browser->press_key(" ", "Space", 32, " ");
      break;
    case Input::click:
      browser->click(200, 200);
      break;
    case Input::pointer_move:
      browser->move_pointer(x + 40, y + 30);
      break;
    case Input::wheel:
      browser->turn_wheel(x, y);
      break;
    case Input::none:
      break;
  }
  if (c.ends) {
    EXPECT_TRUE(browser->wait_until("!nagiroo.running()", 3s));
    EXPECT_TRUE(browser->wait_until("document.fullscreenElement === null", 3s));
    EXPECT_EQ(browser->evaluate("getComputedStyle(document.getElementById('settings')).display"),
              "block");
  } else {
    EXPECT_FALSE(browser->wait_until("!nagiroo.running()", 600ms));
    browser->press_key("a", "KeyA", 65);
    EXPECT_TRUE(browser->wait_until("!nagiroo.running()", 3s));
  }
  // The keys go back to the button that started the run, and the input that ended it does not
  // press that button again.
  EXPECT_EQ(browser->evaluate("document.activeElement.id"),
            std::string(c.full_screen ? "full-screen" : "start"));
  EXPECT_FALSE(browser->wait_until("nagiroo.running()", 300ms)) << "the run started again";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PageEndings,
    ::testing::Values(EndingCase{"KeyEndsIt", 0, false, Input::key, true},
                      EndingCase{"EnterEndsIt", 0, false, Input::enter, true},
                      EndingCase{"SpaceEndsIt", 0, false, Input::space, true},
                      EndingCase{"ClickEndsIt", 0, false, Input::click, true},
                      EndingCase{"PointerMoveEndsIt", 0, false, Input::pointer_move, true},
                      EndingCase{"WheelEndsIt", 0, false, Input::wheel, true},
                      EndingCase{"WheelEndsItInMouseMode1", 1, false, Input::wheel, true},
                      EndingCase{"NothingEndsNothing", 0, false, Input::none, false},
                      EndingCase{"KeyEndsItInMouseMode1", 1, false, Input::key, true},
                      EndingCase{"ClickEndsItInMouseMode1", 1, false, Input::click, true},
                      EndingCase{"PointerMoveGoesOnInMouseMode1", 1, false, Input::pointer_move,
                                 false},
                      EndingCase{"KeyEndsFullScreen", 0, true, Input::key, true},
                      EndingCase{"PointerMoveEndsFullScreen", 0, true, Input::pointer_move, true}),
    [](const ::testing::TestParamInfo<EndingCase>& param_info) {
      return std::string(param_info.param.name);
    });

// --- What the page says, and to whom ---

// Full screen refused (by the browser, or a setting of it): the run goes on in the window and
// says so on the screen while it runs, not only once it is over.
TEST_F(PageTest, FullScreenRefusedIsSaidDuringTheRun) {
  browser->open_page(url("?seed=1"));
  browser->evaluate(
      "document.documentElement.requestFullscreen = () => Promise.reject(new TypeError('no')), "
      "true");
  const auto [x, y] = centre_of("#full-screen");
  browser->click(x, y);
  ASSERT_TRUE(browser->wait_until("nagiroo.running()"));
  const std::string notice = browser->evaluate("document.getElementById('notice').textContent");
  EXPECT_NE(notice.find("did not go full screen"), std::string::npos) << notice;
  EXPECT_EQ(browser->evaluate("getComputedStyle(document.getElementById('notice')).display"),
            "block");
  browser->press_key("a", "KeyA", 65);
  EXPECT_TRUE(browser->wait_until("!nagiroo.running()", 3s));
}

// The notice at the start of a run goes within a few seconds, off the bear's path.
TEST_F(PageTest, TheRunsNoticeGoes) {
  browser->evaluate("localStorage.setItem('kage mode', '2'), true");
  browser->open_page(url("?seed=1&size=640x480&ticks=manual"));
  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  const Json goes = browser->evaluate(R"JS((() => {
    const notice = document.getElementById("notice");
    const shown = getComputedStyle(notice).opacity;
    const animations = notice.getAnimations();
    if (animations.length !== 1) return [shown, -1, ""];
    const ends = animations[0].effect.getComputedTiming().endTime;
    animations[0].finish();
    return [shown, ends, getComputedStyle(notice).visibility];
  })())JS");
  EXPECT_EQ(goes[0], "1") << "not shown at the start";
  EXPECT_GT(goes[1].get<double>(), 2000) << goes.dump();
  EXPECT_LE(goes[1].get<double>(), 6000) << goes.dump();
  EXPECT_EQ(goes[2], "hidden");
}

// The speed bar has a name and says its value with its unit, for a screen reader.
TEST_F(PageTest, TheSpeedBarHasANameAndAUnit) {
  browser->evaluate("localStorage.setItem('tiko speed', '35'), true");
  browser->open_page(url(""));
  browser->call("Accessibility.enable");
  const Json root = browser->call("DOM.getDocument");
  const int node = browser->call(
      "DOM.querySelector", {{"nodeId", root["root"]["nodeId"]}, {"selector", "#speed"}})["nodeId"];
  const Json tree = browser->call("Accessibility.getPartialAXTree",
                                  {{"nodeId", node}, {"fetchRelatives", false}});
  const Json& bar = tree["nodes"][0];
  EXPECT_EQ(bar["name"]["value"], "Speed") << bar.dump();
  // Said with its value (Chromium gives a native bar's aria-valuetext as the number alone).
  std::string value_text;
  for (const Json& property : bar["properties"]) {
    if (property["name"] == "valuetext") value_text = property["value"]["value"];
  }
  const std::string description = bar.contains("description") ? bar["description"]["value"] : "";
  EXPECT_TRUE(value_text == "a step every 35 ms" || description == "a step every 35 ms")
      << bar.dump();
}

// Every text of the form stands out from its grey by 4.5:1 at least (3:1 for large text), as
// WCAG asks; a control switched off is exempt.
TEST_F(PageTest, EveryTextIsReadableOnItsGrey) {
  browser->open_page(url("?size=0x0"));  // the status line shows too
  const Json too_faint = browser->evaluate(R"JS((() => {
    const luminance = (colour) => {
      const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
        const v = Number(c) / 255;
        return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => {
      const [dark, light] = [luminance(a), luminance(b)].sort((x, y) => x - y);
      return (light + 0.05) / (dark + 0.05);
    };
    const grey = getComputedStyle(document.getElementById("settings")).backgroundColor;
    const faint = [];
    const walk = document.createTreeWalker(document.getElementById("settings"), NodeFilter.SHOW_TEXT);
    for (let node = walk.nextNode(); node; node = walk.nextNode()) {
      const element = node.parentElement;
      if (!node.textContent.trim() || element.closest("noscript, [hidden]")) continue;
      const label = element.closest("label");
      if (label && label.querySelector(":disabled")) continue;
      const style = getComputedStyle(element);
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
      const ratio = contrast(style.color, grey);
      if (ratio < (large ? 3 : 4.5)) faint.push(node.textContent.trim() + ": " + ratio.toFixed(2));
    }
    return faint;
  })())JS");
  EXPECT_EQ(too_faint, Json::array()) << too_faint.dump();
}

// With storage blocked (a browser's setting, or a private window that refuses it) the settings
// still change for the visit, and a run uses them; the page says they were not stored.
TEST_F(PageTest, BlockedStorageStillChangesTheSettingsForTheVisit) {
  const std::string script =
      browser->call("Page.addScriptToEvaluateOnNewDocument",
                    {{"source",
                      "Object.defineProperty(window, 'localStorage', {get() { throw new "
                      "DOMException('blocked', 'SecurityError'); }});"}})["identifier"];
  browser->open_page(url("?seed=1"));
  const auto [mouse_x, mouse_y] = centre_of("#mouse");
  browser->click(mouse_x, mouse_y);
  EXPECT_EQ(browser->evaluate("document.getElementById('mouse').checked"), true);
  const std::string line = browser->evaluate("document.getElementById('status').textContent");
  EXPECT_NE(line.find("could not be stored"), std::string::npos) << line;
  const auto [x, y] = centre_of("#start");
  browser->click(x, y);
  ASSERT_TRUE(browser->wait_until("nagiroo.running()"));
  browser->move_pointer(x + 40, y + 30);  // mouse mode 1: a move does not end it
  EXPECT_FALSE(browser->wait_until("!nagiroo.running()", 600ms));
  browser->press_key("a", "KeyA", 65);
  EXPECT_TRUE(browser->wait_until("!nagiroo.running()", 3s));
  EXPECT_EQ(browser->evaluate("document.getElementById('mouse').checked"), true);
  browser->call("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", script}});
}

// --- The screen kept awake, and a hidden page ---

// Makes the page hidden or shown as switching tabs or minimizing the window does, as far as
// the page can tell: document.visibilityState and the visibilitychange event.
std::string show_page(bool shown) {
  return std::string("Object.defineProperty(document, 'visibilityState', {value: '") +
         (shown ? "visible" : "hidden") +
         "', configurable: true}), document.dispatchEvent(new Event('visibilitychange')), true";
}

struct WakeLockCase {
  const char* name;
  const char* wake_lock;  // what navigator.wakeLock becomes
  const char* recorded;   // window.lockLog once the run has ended (JSON)
};

void PrintTo(const WakeLockCase& c, std::ostream* out) {
  *out << c.name;
}

class PageWakeLock : public PageTest, public ::testing::WithParamInterface<WakeLockCase> {};

// A run asks for the screen's wake lock, asks again when the page is shown again (the browser
// lets go of it while hidden) and lets go at the end; where the browser has none, or refuses
// it, the run goes on without it.
TEST_P(PageWakeLock, IsHeldForTheRun) {
  const WakeLockCase& c = GetParam();
  browser->open_page(url("?seed=1"));
  browser->evaluate(std::string(R"JS((() => {
    window.lockLog = [];
    const recorded = (type) => {
      lockLog.push("request " + type + (nagiroo.running() ? " running" : ""));
      const lock = { release: async () => { lockLog.push("release"); } };
      return lock;
    };
    Object.defineProperty(navigator, "wakeLock", { configurable: true, value: )JS") +
                    c.wake_lock + R"JS( });
    return true;
  })())JS");
  const auto [x, y] = centre_of("#start");
  browser->click(x, y);
  ASSERT_TRUE(browser->wait_until("nagiroo.running()"));
  browser->evaluate(show_page(false));
  browser->evaluate(show_page(true));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(browser->evaluate("nagiroo.running()"), true);
  EXPECT_GT(browser->evaluate("nagiroo.ticks()").get<int>(), 3) << "the run does not go on";
  browser->press_key("a", "KeyA", 65);
  ASSERT_TRUE(browser->wait_until("!nagiroo.running()", 3s));
  browser->wait_until("false", 100ms);  // a release is a promise
  EXPECT_EQ(browser->evaluate("lockLog"), Json::parse(c.recorded));
}

INSTANTIATE_TEST_SUITE_P(
    Browsers, PageWakeLock,
    ::testing::Values(
        WakeLockCase{"Granted", "{ request: async (type) => recorded(type) }",
                     R"(["request screen running", "request screen running", "release"])"},
        WakeLockCase{"Refused",
                     "{ request: async (type) => { recorded(type); "
                     "throw new DOMException('no', 'NotAllowedError'); } }",
                     R"(["request screen running", "request screen running"])"},
        WakeLockCase{"NotOffered", "undefined", "[]"}),
    [](const ::testing::TestParamInfo<WakeLockCase>& param_info) {
      return std::string(param_info.param.name);
    });

// A hidden page delivers no tick and arms no timer; shown again, it goes on with one late
// tick at once, not the ticks it missed, and then on the timer's beat.
TEST_F(PageTest, AHiddenPageSleeps) {
  browser->evaluate("localStorage.setItem('tiko speed', '200'), true");  // a tick every 200 ms
  browser->open_page(url("?seed=1"));
  const auto [x, y] = centre_of("#start");
  browser->click(x, y);
  ASSERT_TRUE(browser->wait_until("nagiroo.running() && nagiroo.ticks() >= 2"));
  browser->evaluate(R"JS((() => {
    window.timersArmed = 0;
    const setTimeoutOfTheWindow = window.setTimeout;
    window.setTimeout = function () {
      timersArmed++;
      return setTimeoutOfTheWindow.apply(window, arguments);
    };
    return true;
  })())JS");
  const int before = browser->evaluate("nagiroo.ticks()");
  browser->evaluate(show_page(false));
  std::this_thread::sleep_for(900ms);
  EXPECT_EQ(browser->evaluate("nagiroo.ticks()"), before) << "ticks while hidden";
  EXPECT_EQ(browser->evaluate("timersArmed"), 0) << "a timer armed while hidden";
  EXPECT_EQ(browser->evaluate(show_page(true) + " && nagiroo.ticks()"), before + 1)
      << "shown again, the late tick comes at once, and only one";
  // The next is due on the timer's own beat, within one interval: a burst of the four missed
  // would come sooner.
  std::this_thread::sleep_for(150ms);
  EXPECT_LE(browser->evaluate("nagiroo.ticks()").get<int>(), before + 2) << "a burst of ticks";
  EXPECT_TRUE(browser->wait_until("nagiroo.ticks() >= " + std::to_string(before + 3), 2s))
      << "the timer does not go on";
  browser->press_key("a", "KeyA", 65);
  EXPECT_TRUE(browser->wait_until("!nagiroo.running()", 3s));
}

// --- The preview in the form ---

// The form shows the saver at once: a second run, drawn by the same engine at the form's
// settings (nagiroo-render's frames at the preview's size), started afresh when a setting
// changes, stopped while a run goes on and started again after it.
TEST_F(PageTest, TheFormShowsAPreviewAtItsSettings) {
  browser->open_page(url("?seed=1&ticks=manual"));
  ASSERT_EQ(browser->evaluate("nagiroo.previewing()"), true);
  const Json size = browser->evaluate("[nagiroo.preview.width, nagiroo.preview.height]");
  const int width = size[0];
  const int height = size[1];
  EXPECT_EQ(size, Json::parse("[256, 160]"));
  // Ticks at which the bear is in sight, at each scale.
  const std::uint64_t black = pixel_hash(Surface(width, height));
  ASSERT_EQ(browser->evaluate("nagiroo.stepPreview(200)"), true);
  const auto at_scale_1 = rendered_frames(width, height, 0, 1, Surface(), {200});
  ASSERT_NE(pixel_hash(at_scale_1.at(200).frame), black);
  EXPECT_EQ(browser->canvas_hash("nagiroo.preview").hash, pixel_hash(at_scale_1.at(200).frame));

  browser->evaluate(R"JS((() => {
    const scale = document.getElementById("bear-scale");
    scale.value = "2";
    scale.dispatchEvent(new Event("change"));
    return true;
  })())JS");
  ASSERT_EQ(browser->evaluate("nagiroo.stepPreview(360)"), true);
  const auto at_scale_2 = rendered_frames(width, height, 0, 1, Surface(), {360}, 2);
  ASSERT_NE(pixel_hash(at_scale_2.at(360).frame), black);
  EXPECT_EQ(browser->canvas_hash("nagiroo.preview").hash, pixel_hash(at_scale_2.at(360).frame));

  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  EXPECT_EQ(browser->evaluate("nagiroo.previewing()"), false) << "the preview runs beside a run";
  browser->evaluate("nagiroo.stop(), true");
  EXPECT_EQ(browser->evaluate("nagiroo.previewing()"), true);
}

// With its own timer, the preview moves while the form shows, and not while the page is hidden.
TEST_F(PageTest, ThePreviewMovesByItselfWhileSeen) {
  browser->open_page(url("?seed=1"));
  const std::string first = browser->evaluate("nagiroo.preview.toDataURL()");
  EXPECT_TRUE(browser->wait_until("nagiroo.preview.toDataURL() !== " + Json(first).dump(), 5s))
      << "the preview stands still";
  browser->evaluate(show_page(false));
  std::this_thread::sleep_for(100ms);
  const std::string hidden = browser->evaluate("nagiroo.preview.toDataURL()");
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(browser->evaluate("nagiroo.preview.toDataURL()"), hidden) << "it moved while hidden";
  browser->evaluate(show_page(true));
  EXPECT_TRUE(browser->wait_until("nagiroo.preview.toDataURL() !== " + Json(hidden).dump(), 5s));
}

// --- Settings ---

struct FormState {
  int speed = 0;
  bool mouse_ticked = false;
  std::string background;  // black ("Show desktop" unticked), desktop or wipeOut
  std::string bear_scale;
  friend bool operator==(const FormState&, const FormState&) = default;
};

void PrintTo(const FormState& s, std::ostream* out) {
  *out << "{speed " << s.speed << ", mouse " << s.mouse_ticked << ", " << s.background << ", scale "
       << s.bear_scale << "}";
}

FormState form_state(Chromium& page) {
  const Json state = page.evaluate(R"JS(({
    speed: Number(document.getElementById("speed").value),
    mouse: document.getElementById("mouse").checked,
    background: !document.getElementById("show-desktop").checked ? "black"
        : ["desktop", "wipeOut"].find((n) => document.getElementById("background-" + n).checked)
          || "",
    scale: document.getElementById("bear-scale").value,
  }))JS");
  return {state["speed"], state["mouse"], state["background"], state["scale"]};
}

const FormState kDefaults{20, false, "black", "0"};

// Settings made in the form are stored under the native key names and shown again after a
// reload.
TEST_F(PageTest, SettingsSurviveAReload) {
  browser->open_page(url(""));
  ASSERT_EQ(form_state(*browser), kDefaults);
  browser->evaluate(R"JS((() => {
    const speed = document.getElementById("speed");
    speed.value = "120";
    speed.dispatchEvent(new Event("change"));
    const scale = document.getElementById("bear-scale");
    scale.value = "3";
    scale.dispatchEvent(new Event("change"));
    return true;
  })())JS");
  for (const char* selector :
       {"#mouse", "#show-desktop", "#background-desktop", "#background-wipeOut"}) {
    const auto [x, y] = centre_of(selector);
    browser->click(x, y);
  }
  browser->open_page(url(""));
  EXPECT_EQ(form_state(*browser), (FormState{120, true, "wipeOut", "3"}));
  const Json stored = browser->evaluate(
      "['mouse mode', 'tiko speed', 'kage mode', 'bear scale'].map((k) => "
      "localStorage.getItem(k))");
  EXPECT_EQ(stored, Json::parse(R"(["1", "120", "2", "3"])"));
}

// The background as the settings dialog chooses it: "Leave it as is" and "Wipe it out" choose
// only while "Show desktop" is ticked, and keep their choice while it is not; opened over black,
// ticking it wipes the desktop out, as the dialog has it. Each change is stored at once.
TEST_F(PageTest, TheBackgroundChoicesFollowShowDesktop) {
  browser->open_page(url(""));
  const std::string state = R"JS([localStorage.getItem("kage mode"),
      document.getElementById("background-desktop").disabled,
      document.getElementById("background-wipeOut").disabled])JS";
  EXPECT_EQ(browser->evaluate(state), Json::parse("[null, true, true]"));
  struct Step {
    const char* click;
    const char* state;  // what `state` reads after it
  };
  for (const Step& step : {Step{"#show-desktop", R"(["2", false, false])"},
                           Step{"#background-desktop", R"(["1", false, false])"},
                           Step{"#show-desktop", R"(["0", true, true])"},
                           Step{"#show-desktop", R"(["1", false, false])"},
                           Step{"#background-wipeOut", R"(["2", false, false])"}}) {
    const auto [x, y] = centre_of(step.click);
    browser->click(x, y);
    EXPECT_EQ(browser->evaluate(state), Json::parse(step.state))
        << "after a click on " << step.click;
  }
}

struct StoredCase {
  const char* name;
  const char* key;
  const char* text;
  FormState shown;  // kDefaults but for the key's control
};

void PrintTo(const StoredCase& c, std::ostream* out) {
  *out << c.name;
}

class PageStoredSettings : public PageTest, public ::testing::WithParamInterface<StoredCase> {};

// What localStorage holds is read as the native stores read it: text that is no 16-bit decimal
// number counts as absent, a bear scale outside 1 to 8 as 0; the controls show a value they
// cannot hold as the nearest one they can.
TEST_P(PageStoredSettings, ReadAsTheNativeStoresReadThem) {
  const StoredCase& c = GetParam();
  browser->evaluate(std::string("localStorage.setItem('") + c.key + "', '" + c.text + "'), true");
  browser->open_page(url(""));
  EXPECT_EQ(form_state(*browser), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PageStoredSettings,
    ::testing::Values(
        StoredCase{"SpeedNumber", "tiko speed", "35", {35, false, "black", "0"}},
        StoredCase{"SpeedWord", "tiko speed", "fast", kDefaults},
        StoredCase{"SpeedEmpty", "tiko speed", "", kDefaults},
        StoredCase{"SpeedPastSixteenBits", "tiko speed", "70000", kDefaults},
        StoredCase{"SpeedWithBlank", "tiko speed", " 35", kDefaults},
        StoredCase{"SpeedAboveTheBar", "tiko speed", "500", {200, false, "black", "0"}},
        StoredCase{"SpeedBelowTheBar", "tiko speed", "-5", {1, false, "black", "0"}},
        StoredCase{"MouseMode1", "mouse mode", "1", {20, true, "black", "0"}},
        StoredCase{"MouseMode2", "mouse mode", "2", kDefaults},
        StoredCase{"MouseModeWord", "mouse mode", "yes", kDefaults},
        StoredCase{"BackgroundDesktop", "kage mode", "1", {20, false, "desktop", "0"}},
        StoredCase{"BackgroundWipeOut", "kage mode", "2", {20, false, "wipeOut", "0"}},
        StoredCase{"BackgroundUnknown", "kage mode", "3", kDefaults},
        StoredCase{"BackgroundJunk", "kage mode", "2x", kDefaults},
        StoredCase{"BearScale3", "bear scale", "3", {20, false, "black", "3"}},
        StoredCase{"BearScale9", "bear scale", "9", kDefaults},
        StoredCase{"BearScaleNegative", "bear scale", "-1", kDefaults},
        StoredCase{"BearScaleFraction", "bear scale", "2.5", kDefaults}),
    [](const ::testing::TestParamInfo<StoredCase>& param_info) {
      return std::string(param_info.param.name);
    });

// --- Kiosk use: the settings and the start in the address ---

struct KioskCase {
  const char* name;
  const char* query;
  FormState shown;
  const char* said;  // a part of the status line, or "" for none
  int scale;         // the bear's in a run at tick 340 (0: no run here)
};

void PrintTo(const KioskCase& c, std::ostream* out) {
  *out << c.name;
}

class PageKiosk : public PageTest, public ::testing::WithParamInterface<KioskCase> {};

// The address's settings are the visit's: the form shows them, a run uses them, nothing is
// stored; a bad one is said, and the stored setting stays.
TEST_P(PageKiosk, TheAddressGivesTheVisitsSettings) {
  const KioskCase& c = GetParam();
  browser->open_page(url(std::string(c.query) + "&seed=1&size=640x480&ticks=manual"));
  EXPECT_EQ(form_state(*browser), c.shown);
  const std::string line = browser->evaluate("document.getElementById('status').textContent");
  if (std::string(c.said).empty()) {
    EXPECT_EQ(line, "");
  } else {
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
  }
  EXPECT_EQ(browser->evaluate("localStorage.length"), 0) << "the address's settings were stored";
  if (c.scale != 0) {
    ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
    ASSERT_EQ(browser->evaluate("nagiroo.step(340)"), true);
    const auto expected = rendered_frames(640, 480, 0, 1, Surface(), {340}, c.scale);
    EXPECT_EQ(browser->canvas_hash().hash, pixel_hash(expected.at(340).frame));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Queries, PageKiosk,
    ::testing::Values(
        KioskCase{"All", "?mode=2&speed=120&mouse=1&scale=3", {120, true, "wipeOut", "3"}, "", 3},
        KioskCase{"Scale2", "?scale=2", {20, false, "black", "2"}, "", 2},
        KioskCase{"SpeedPastTheBar", "?speed=500", kDefaults, "?speed=", 0},
        KioskCase{"SpeedZero", "?speed=0", kDefaults, "?speed=", 0},
        KioskCase{"ModeWord", "?mode=black", kDefaults, "?mode=", 0},
        KioskCase{"ModeThree", "?mode=3", kDefaults, "?mode=", 0},
        KioskCase{"MouseTwo", "?mouse=2", kDefaults, "?mouse=", 0},
        KioskCase{"ScaleNine", "?scale=9", kDefaults, "?scale=", 0},
        KioskCase{"ScaleSigned", "?scale=%2B2", kDefaults, "?scale=", 0},
        KioskCase{"IdleWord", "?idle=soon", kDefaults, "?idle=", 0},
        KioskCase{"StartSideways", "?start=sideways", kDefaults, "?start=", 0}),
    [](const ::testing::TestParamInfo<KioskCase>& param_info) {
      return std::string(param_info.param.name);
    });

// ?start= starts a run as soon as the page is ready; full screen where the browser allows it
// without a click, else in the window, saying so.
TEST_F(PageTest, TheAddressStartsARun) {
  browser->open_page(url("?seed=1&start=window"));
  EXPECT_TRUE(browser->wait_until("nagiroo.running()"));
  browser->press_key("a", "KeyA", 65);
  ASSERT_TRUE(browser->wait_until("!nagiroo.running()", 3s));
  browser->open_page(url("?seed=1&start=fullscreen"));
  EXPECT_TRUE(browser->wait_until("nagiroo.running()"));
  const std::string notice = browser->evaluate(
      "document.fullscreenElement ? 'full screen' : document.getElementById('notice').textContent");
  EXPECT_TRUE(notice == "full screen" || notice.find("did not go full screen") != std::string::npos)
      << notice;
  browser->press_key("a", "KeyA", 65);
  EXPECT_TRUE(browser->wait_until("!nagiroo.running()", 3s));
}

// "Start after N minutes without input" starts a run once the form has had no input for that
// long; an input begins the wait again. (The minutes are made milliseconds here.)
TEST_F(PageTest, NoInputForTheMinutesStartsARun) {
  browser->open_page(url("?seed=1"));
  browser->evaluate(R"JS((() => {
    const setTimeoutOfTheWindow = window.setTimeout;
    window.setTimeout = (handler, wait) =>
        setTimeoutOfTheWindow(handler, wait >= 60000 ? wait / 60000 * 300 : wait);
    const minutes = document.getElementById("idle-minutes");
    minutes.value = "2";
    minutes.dispatchEvent(new Event("change"));
    return true;
  })())JS");
  EXPECT_EQ(browser->evaluate("localStorage.getItem('idle minutes')"), "2");
  // Inputs every 200 ms keep it waiting.
  for (int i = 0; i < 5; ++i) {
    browser->move_pointer(10 + i, 10);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(browser->evaluate("nagiroo.running()"), false) << "started while used";
  }
  EXPECT_TRUE(browser->wait_until("nagiroo.running()", 3s));
  browser->press_key("a", "KeyA", 65);
  EXPECT_TRUE(browser->wait_until("!nagiroo.running()", 3s));
  browser->open_page(url(""));
  EXPECT_EQ(browser->evaluate("document.getElementById('idle-minutes').value"), "2");
}

// Junk in localStorage never stops the saver: it runs with the defaults.
TEST_F(PageTest, JunkInStorageRunsWithTheDefaults) {
  browser->evaluate(R"JS((() => {
    for (const key of ["mouse mode", "tiko speed", "kage mode", "bear scale"])
      localStorage.setItem(key, "\u0000junk\u00ff");
    return true;
  })())JS");
  browser->open_page(url("?seed=2&size=640x480&ticks=manual"));
  EXPECT_EQ(form_state(*browser), kDefaults);
  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  ASSERT_EQ(browser->evaluate("nagiroo.step(340)"), true);
  const auto expected = rendered_frames(640, 480, 0, 2, Surface(), {340});
  EXPECT_EQ(browser->canvas_hash().hash, pixel_hash(expected.at(340).frame));
}

// --- What the page loads ---

// Every request goes to the page's own folder and is answered; the browser's own request for
// the icon too.
TEST_F(PageTest, LoadsOnlyItsOwnFilesAndAllOfThemAnswer) {
  browser->open_page(url(""));  // once: the icon is asked for on the first visit
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(web_site_folder())) {
    files.insert("/" + entry.path().filename().string());
  }
  browser->open_page(url("?seed=1"));
  const auto [x, y] = centre_of("#start");
  browser->click(x, y);
  ASSERT_TRUE(browser->wait_until("nagiroo.running()"));
  browser->press_key("a", "KeyA", 65);
  std::map<std::string, std::string> url_of;  // by request id
  std::set<std::string> answered;
  std::vector<std::string> problems;
  for (const Json& event : browser->events()) {
    const std::string method = event["method"];
    const Json& params = event["params"];
    if (method == "Network.requestWillBeSent") {
      const std::string request_url = params["request"]["url"];
      url_of[params["requestId"]] = request_url;
      const std::string own = server->origin() + "/";
      // The program, embedded in nagiroo.js, is compiled from a data: address.
      if (request_url.starts_with("data:application/octet-stream;base64,")) continue;
      if (!request_url.starts_with(own)) {
        problems.push_back("a request outside the page's folder: " + request_url);
        continue;
      }
      std::string path = request_url.substr(own.size() - 1);
      path = path.substr(0, path.find('?'));
      if (path == "/") path = "/index.html";
      if (files.count(path) == 0) problems.push_back("a request for no file of out/web: " + path);
    } else if (method == "Network.responseReceived") {
      const int status = params["response"]["status"];
      if (status != 200) {
        problems.push_back("status " + std::to_string(status) + " for " +
                           params["response"]["url"].get<std::string>());
      }
      answered.insert(params["response"]["url"]);
    } else if (method == "Network.loadingFailed") {
      problems.push_back("failed: " + url_of[params["requestId"]] + " " +
                         params["errorText"].get<std::string>());
    }
  }
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  for (const char* file : {"/index.html?seed=1", "/texts.js", "/nagiroo.js"}) {
    EXPECT_EQ(answered.count(server->origin() + file), 1u) << file << " was not loaded";
  }
  // The server saw every request, the browser's own for the icon among them, and answered
  // each with its file.
  const std::string log = server->request_log();
  EXPECT_NE(log.find("\"GET /favicon.ico HTTP/1.1\" 200"), std::string::npos) << log;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"GET ") != std::string::npos) {
      EXPECT_NE(line.find("\" 200 "), std::string::npos) << line;
    }
  }
  EXPECT_EQ(browser->evaluate("document.querySelector('link[rel=icon]').getAttribute('href')"),
            "favicon.ico");
}

// --- Opened as a file, and a page that does not load ---

// Opened as a file, as someone who unzips the page and double-clicks index.html does: the
// form has its words and a run draws nagiroo-render's frames.
TEST_F(PageTest, OpensFromAFileAndRuns) {
  browser->open_page("file://" + (web_site_folder() / "index.html").string() +
                     "?seed=1&size=640x480&ticks=manual");
  EXPECT_EQ(browser->evaluate("document.getElementById('start').textContent"), "Start");
  EXPECT_EQ(browser->evaluate("document.getElementById('load-problem').hidden"), true);
  ASSERT_EQ(browser->evaluate("nagiroo.start()"), true);
  ASSERT_EQ(browser->evaluate("nagiroo.step(340)"), true);
  const auto expected = rendered_frames(640, 480, 0, 1, Surface(), {340});
  EXPECT_EQ(browser->canvas_hash().hash, pixel_hash(expected.at(340).frame));
}

struct LoadFaultCase {
  const char* name;
  const char* missing;         // a file of the page taken away, or nullptr
  const char* cut_short;       // a file of the page cut to its first 1000 bytes, or nullptr
  const char* before_scripts;  // run in the page before its scripts, or nullptr
  const char* said;            // a part of the line the page shows
  const char* start_button;    // the Start button's words
};

void PrintTo(const LoadFaultCase& c, std::ostream* out) {
  *out << c.name;
}

class PageLoadFaults : public PageTest, public ::testing::WithParamInterface<LoadFaultCase> {
 protected:
  void TearDown() override {
    if (script_id_.empty()) return;
    browser->call("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", script_id_}});
  }
  std::string script_id_;
};

// A part of the page that does not load, or does not run, is said on the page in words.
TEST_P(PageLoadFaults, AreSaidInWords) {
  const LoadFaultCase& c = GetParam();
  ScratchFolder site;
  std::filesystem::copy(web_site_folder(), site.path(), std::filesystem::copy_options::recursive);
  if (c.missing != nullptr) std::filesystem::remove(site.path() / c.missing);
  if (c.cut_short != nullptr) std::filesystem::resize_file(site.path() / c.cut_short, 1000);
  if (c.before_scripts != nullptr) {
    script_id_ = browser->call("Page.addScriptToEvaluateOnNewDocument",
                               {{"source", c.before_scripts}})["identifier"];
  }
  StaticServer faulty(site.path());
  browser->load(faulty.origin() + "/index.html");
  ASSERT_TRUE(browser->wait_until("!document.getElementById('load-problem').hidden"))
      << "nothing is said";
  const std::string line = browser->evaluate("document.getElementById('load-problem').textContent");
  EXPECT_NE(line.find(c.said), std::string::npos) << line;
  EXPECT_EQ(browser->evaluate("window.nagiroo === undefined"), true);
  // The form's words come before the program, and without it.
  EXPECT_EQ(browser->evaluate("document.getElementById('start').textContent"), c.start_button);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PageLoadFaults,
    ::testing::Values(LoadFaultCase{"NoProgram", "nagiroo.js", nullptr, nullptr,
                                    "nagiroo.js did not load", "Start"},
                      LoadFaultCase{"ProgramCutShort", nullptr, "nagiroo.js", nullptr,
                                    "nagiroo.js did not load", "Start"},
                      // Without the words, in English.
                      LoadFaultCase{"NoTexts", "texts.js", nullptr, nullptr,
                                    "texts.js did not load", ""},
                      LoadFaultCase{"NoWebAssembly", nullptr, nullptr, "delete window.WebAssembly;",
                                    "could not run in this browser", "Start"}),
    [](const ::testing::TestParamInfo<LoadFaultCase>& param_info) {
      return std::string(param_info.param.name);
    });

// With JavaScript switched off the page says that it needs it.
TEST_F(PageTest, WithoutJavaScriptSaysSo) {
  browser->call("Emulation.setScriptExecutionDisabled", {{"value", true}});
  browser->load(url(""));
  const Json root = browser->call("DOM.getDocument", {{"depth", -1}});
  const int node = browser->call("DOM.querySelector", {{"nodeId", root["root"]["nodeId"]},
                                                       {"selector", "noscript"}})["nodeId"];
  const std::string html = browser->call("DOM.getOuterHTML", {{"nodeId", node}})["outerHTML"];
  browser->call("Emulation.setScriptExecutionDisabled", {{"value", false}});
  EXPECT_NE(html.find("runs in JavaScript"), std::string::npos) << html;
}

// --- Size ---

std::size_t gzipped_size(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<Bytef> out(size);
  EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                      static_cast<uLong>(bytes.size()), 9),
            Z_OK);
  return size + 18 - 6;  // a gzip frame is 18 bytes around the deflate stream, zlib's 6
}

TEST(PageSize, ScriptAndProgramUnder400KiBGzipped) {
  const std::filesystem::path site = web_site_folder();
  const std::size_t total = gzipped_size(site / "nagiroo.js") + gzipped_size(site / "texts.js");
  std::printf("nagiroo.js + texts.js gzipped: %zu bytes\n", total);
  EXPECT_LT(total, 400u * 1024u);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(site)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"favicon.ico", "index.html", "manifest.webmanifest",
                                          "nagiroo-192.png", "nagiroo-512.png", "nagiroo.js",
                                          "service-worker.js", "texts.js"}));
}

}  // namespace
}  // namespace nagiroo::webtest
