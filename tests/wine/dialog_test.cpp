// nagiroo.scr /c under Wine: the settings dialog's controls, looks, focus order and what OK
// and CANCEL store in the registry, in Japanese, the language it was designed in (the other
// languages are dialog_language_test.cpp's).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "assets/embedded_assets.h"
#include "catalogue_file.h"
#include "engine/bmp_decoder.h"
#include "expected_frames.h"
#include "settings_dialog/settings_dialog.h"
#include "test_support.h"

namespace nagiroo::wine_test {
namespace {

constexpr char kDialogTitle[] = "Nagiroo";

// One control as Windows reports it.
struct Control {
  std::string window_class;
  int x = 0, y = 0, width = 0, height = 0;
  unsigned long style = 0;
  bool enabled = false, visible = false;
  int checked = 0, scroll = 0;
  std::string face;
  long font_height = 0, weight = 0;
  int italic = 0, charset = 0;
  std::string caption;
};

// An empty part between two separators is kept, but one after the last separator is not: "a||b"
// gives "a", "", "b", while "a|" gives just "a".
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// What one run of the probe told: the dialog's own sizes and style, and its controls in the order
// they were printed. The rectangle is the outer one, title bar included, unlike the client size.
struct DialogReport {
  std::vector<Control> controls;
  int client_width = 0, client_height = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  unsigned long style = 0;
};

// Sorts the probe's lines by their shape: one that begins with "window" and has at least six
// fields describes the dialog, any other with at least eight is a control, and the rest are
// ignored. Numbers that sscanf cannot read keep their defaults.
DialogReport parse_report(const std::string& output) {
  DialogReport report;
  for (std::string line : split(output, '\n')) {
    // Windows programs end their lines with \r\n. A \r left here would end up in the last field,
    // the caption, and no comparison with it would hold.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = split(line, '|');
    if (f.size() >= 6 && f[0] == "window") {
      std::sscanf(f[1].c_str(), "client %d %d", &report.client_width, &report.client_height);
      std::sscanf(f[2].c_str(), "rect %d %d %d %d", &report.left, &report.top, &report.right,
                  &report.bottom);
      std::sscanf(f[3].c_str(), "style %lx", &report.style);
      continue;
    }
    // Eight fields, not nine: split drops an empty caption at the end of the line, and such a
    // control still counts.
    if (f.size() < 8) continue;
    Control c;
    c.window_class = f[0];
    std::sscanf(f[1].c_str(), "%d %d %d %d", &c.x, &c.y, &c.width, &c.height);
    std::sscanf(f[2].c_str(), "style %lx", &c.style);
    c.enabled = f[3] == "enabled";
    c.visible = f[4] == "visible";
    std::sscanf(f[5].c_str(), "checked %d", &c.checked);
    std::sscanf(f[6].c_str(), "scroll %d", &c.scroll);
    // "font <face> <height> <weight> <italic> <charset>"; the face may hold spaces.
    std::vector<std::string> font = split(f[7], ' ');
    // The four numbers are taken from the end, since the words of the face vary: "font MS UI
    // Gothic -16 400 0 128" has eight words, so the numbers are words 4 to 7 and the face is
    // joined from words 1 to 3.
    if (font.size() >= 5) {
      c.charset = std::stoi(font[font.size() - 1]);
      c.italic = std::stoi(font[font.size() - 2]);
      c.weight = std::stol(font[font.size() - 3]);
      c.font_height = std::stol(font[font.size() - 4]);
      for (std::size_t i = 1; i + 4 < font.size(); ++i) c.face += (i > 1 ? " " : "") + font[i];
    }
    // A caption that holds a '|' was split with the rest of the line, so its pieces are put
    // together again: fields "a" and "b" become "a|b".
    for (std::size_t i = 8; i < f.size(); ++i) c.caption += (i > 8 ? "|" : "") + f[i];
    report.controls.push_back(c);
  }
  return report;
}

// The dialog as designed, in pixels at 15 twips per pixel; a frame's controls lie at the
// frame's place plus their own.
struct Expected {
  // Names the control in failure messages; nothing is looked up by it.
  const char* what;
  const char* window_class;
  int x, y, width, height;
  const char* caption;  // nullptr: the control is told by its place
  long font_height;     // 0: the dialog's default font
  bool bold;
  bool italic;
};

// Sixteen entries stand for the seventeen controls the test counts, because the two mascot
// pictures lie at the same place and share the first entry.
const Expected kLayout[] = {
    {"mascot_1/mascot_2", "NagirooPictureBox", 8, 104, 49, 49, nullptr, 0, false, false},
    {"keep_desktop_check", "Button", 280, 8, 145, 17, "背景を黒くしない", -16, false, false},
    {"background_frame", "Button", 272, 8, 217, 65, "", 0, false, false},
    {"wipe_out_option", "Button", 312, 48, 153, 17, "画面を消していく", -16, false, false},
    {"desktop_option", "Button", 312, 32, 153, 17, "影を残さない", -16, false, false},
    {"speed_frame", "Button", 8, 8, 257, 65, "はやさ", -16, false, false},
    {"speed_bar", "ScrollBar", 24, 24, 233, 17, nullptr, 0, false, false},
    {"slow_label", "Static", 208, 48, 49, 17, "おそい", -16, false, false},
    {"fast_label", "Static", 16, 48, 49, 17, "はやい", -16, false, false},
    {"ok_button", "Button", 384, 120, 105, 33, "Ｏ    Ｋ", -13, false, false},
    {"cancel_button", "Button", 272, 120, 105, 33, "CANCEL", -13, false, false},
    {"ignore_mouse_check", "Button", 280, 88, 216, 17, "ﾏｳｽ移動でｽｸﾘｰﾝｾｲﾊﾞｰを解除しない", 0, false,
     false},
    {"mail_label", "Static", 80, 136, 185, 17, nullptr, 0, false, false},
    {"copyright_label", "Static", 80, 120, 145, 17, nullptr, 0, false, false},
    {"version_label", "Static", 192, 104, 73, 17, "Ｖｅｒ. 1.01", -16, true, false},
    {"title_label", "Static", 40, 80, 209, 25, "Nagiroo", -21, true, true},
};

// Matches the place and the window class, and the caption too where the entry has one. The size is
// left out on purpose of the match, so that a control of the wrong size is reported as such by the
// caller and not as missing. The pointer leads into the report, which must outlive it.
const Control* find_control(const DialogReport& report, const Expected& expected) {
  for (const Control& c : report.controls) {
    const bool same_place = c.x == expected.x && c.y == expected.y;
    if (expected.caption != nullptr ? c.caption == expected.caption && same_place : same_place) {
      if (c.window_class == expected.window_class) return &c;
    }
  }
  return nullptr;
}

// Finds the first control with this caption wherever it lies, which also serves when the dialog is
// scaled and kLayout's places do not apply. The result points into the report and is nullptr when
// there is none.
const Control* by_caption(const DialogReport& report, const std::string& caption) {
  for (const Control& c : report.controls) {
    if (c.caption == caption) return &c;
  }
  return nullptr;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = session_for_this_test();
    // This has to come before the program starts: the tests find their controls by the Japanese
    // captions.
    session->set_language("ja_JP.UTF-8");
  }

  // This returns a value, so it cannot use ASSERT, which needs a void function. It only records
  // the failure, and each test asserts `window` itself before it goes on.
  Process open_dialog() {
    Process dialog = session->start("nagiroo.scr", {"/c"});
    window = session->wait_for_window(kDialogTitle);
    EXPECT_TRUE(window) << dialog.output();
    if (window) {
      // The keyboard goes where the pointer is (no window manager): into the dialog.
      click_at(2, 2);
    }
    return dialog;
  }

  // A snapshot taken by running the probe anew. It does not follow the dialog, so a test that
  // changes something has to ask again.
  DialogReport report() {
    std::string output;
    session->run("win_probe.exe", {"controls", kDialogTitle}, &output);
    return parse_report(output);
  }

  // Cuts the class and caption out of the probe's line: "focus Button|CANCEL|active" gives
  // "Button|CANCEL", and a scroll bar, which has no caption, gives "ScrollBar|". Output without
  // "focus " is returned whole, so that a failed comparison shows it.
  std::string focus() {
    std::string output;
    session->run("win_probe.exe", {"focus", kDialogTitle}, &output);
    const auto start = output.find("focus ");
    const auto end = output.find("|active");
    return start == std::string::npos ? output : output.substr(start + 6, end - start - 6);
  }

  // The title of the foreground window.
  std::string foreground() {
    std::string output;
    session->run("win_probe.exe", {"focus", kDialogTitle}, &output);
    const auto start = output.find("|foreground ");
    if (start == std::string::npos) return output;
    std::string title = output.substr(start + 12);
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
    return title;
  }

  // A click at a point of the dialog's client area.
  void click_at(int x, int y) {
    // The button press goes to wherever the pointer is, so the pointer is moved first, to the
    // point in screen coordinates.
    session->input({"mousemove", std::to_string(window->x + x), std::to_string(window->y + y)});
    session->input({"click", "1"});
  }

  std::unique_ptr<WineSession> session;
  std::optional<XWindow> window;
};

TEST_F(DialogTest, EveryControlInItsPlaceWithItsCaptionAndState) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  const DialogReport r = report();

  EXPECT_EQ(r.client_width, 494);
  EXPECT_EQ(r.client_height, 156);
  EXPECT_EQ(window->width, 494);  // with no window manager the X window is the client area
  EXPECT_EQ(window->height, 156);
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the result is compared with the
  // whole mask: a window with a mere border would also give something other than zero.
  EXPECT_EQ(r.style & 0x00C00000UL, 0x00C00000UL);
  EXPECT_EQ(r.style & 0x00080000UL, 0u) << "no system menu";
  EXPECT_EQ(r.style & 0x00070000UL, 0u) << "no sizing border, minimise or maximise box";
  // Centred on the 800 x 600 screen by its outer size.
  EXPECT_NEAR(r.left, (800 - (r.right - r.left)) / 2.0, 1.0);
  // An odd remainder leaves half a pixel, so a tolerance of one lets the dialog round either way.
  EXPECT_NEAR(r.top, (600 - (r.bottom - r.top)) / 2.0, 1.0);

  // A control too many would go unnoticed in the loop below, which only looks for the ones it
  // knows.
  EXPECT_EQ(r.controls.size(), 17u);
  for (const Expected& expected : kLayout) {
    const Control* c = find_control(r, expected);
    ASSERT_NE(c, nullptr) << expected.what << " not found at " << expected.x << "," << expected.y;
    EXPECT_EQ(c->width, expected.width) << expected.what;
    EXPECT_EQ(c->height, expected.height) << expected.what;
  }
  // Nothing stored: mouse mode 0, speed 20, background 0.
  EXPECT_EQ(by_caption(r, "ﾏｳｽ移動でｽｸﾘｰﾝｾｲﾊﾞｰを解除しない")->checked, 0);
  // The loop above has asserted that these captions are there, so the pointers are used without a
  // check.
  EXPECT_EQ(by_caption(r, "背景を黒くしない")->checked, 0);
  // The wiping option is selected although it is disabled. That is why ticking the background box
  // alone makes OK store kage mode 2.
  EXPECT_EQ(by_caption(r, "画面を消していく")->checked, 1);
  EXPECT_EQ(by_caption(r, "影を残さない")->checked, 0);
  EXPECT_FALSE(by_caption(r, "画面を消していく")->enabled);
  EXPECT_FALSE(by_caption(r, "影を残さない")->enabled);
  for (const Control& c : r.controls) {
    // The scroll bar has no caption to look it up by, so it is told by its class.
    if (c.window_class == "ScrollBar") {
      EXPECT_EQ(c.scroll, 20);
    }
  }
  EXPECT_TRUE(dialog.running());
}

TEST_F(DialogTest, LooksAsDesignedAndTheMascotWaves) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  // The window can be found before its controls are painted, and the colour checks below all read
  // one screenshot.
  std::this_thread::sleep_for(300ms);
  const Surface shot = session->screenshot(window->x, window->y, window->width, window->height);
  save_png(shot, session->dir() / "windows-dialog.png");

  // The dialog's own light grey around the controls.
  for (const auto& [x, y] : {std::pair{2, 2}, {491, 2}, {2, 153}, {3, 100}}) {
    EXPECT_EQ(shot.pixel(x, y), 0xC0C0C0u) << x << "," << y;
  }
  // Brown captions, and the other brown of "はやい".
  auto has_colour = [&](std::uint32_t colour, int x0, int y0, int x1, int y1) {
    // The right and bottom edges are exclusive, and a single pixel is enough. The match is exact
    // because the two browns, 0x804000 and 0x804040, differ only in their last byte.
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (shot.pixel(x, y) == colour) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has_colour(0x804000, 8, 0, 80, 20)) << "はやさ";
  EXPECT_TRUE(has_colour(0x804000, 40, 80, 249, 105)) << "Nagiroo";
  EXPECT_TRUE(has_colour(0x804040, 16, 48, 65, 65)) << "はやい";
  EXPECT_FALSE(has_colour(0x804000, 16, 48, 65, 65)) << "はやい";
  // The sizes of the fonts, by the height of the captions' ink: 12 pt (16 pixels) for
  // "はやさ", 15.75 pt (21 pixels) for the title.
  auto ink_height = [&](std::uint32_t colour, int x0, int y0, int x1, int y1) {
    // Start values that any ink replaces. Without ink the result is y0 - y1, so -20 for the rows 0
    // to 20, which fails the lower bounds below.
    int top = y1;
    int bottom = y0 - 1;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (shot.pixel(x, y) == colour) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    return bottom - top + 1;
  };
  EXPECT_GE(ink_height(0x804000, 8, 0, 80, 20), 10) << "はやさ";
  EXPECT_GE(ink_height(0x804000, 40, 80, 249, 105), 15) << "Nagiroo";
  // The control starts at x = 280; measuring from 296 leaves its check box out and takes the
  // caption alone.
  EXPECT_LE(ink_height(0x804000, 296, 88, 494, 105), 13)
      << "ignore_mouse_check, in the default font";

  // The mascot: one of its two pictures, pixel for pixel, and they take turns.
  const Surface mascot1 = decode_bmp(embedded_asset("mascot_1.bmp")).surface;
  const Surface mascot2 = decode_bmp(embedded_asset("mascot_2.bmp")).surface;
  auto mascot_shown = [&]() {
    // A new screenshot for each call, of the mascot's place in kLayout; the shot taken above would
    // show the same picture for ever.
    const Surface box = session->screenshot(window->x + 8, window->y + 104, 49, 49);
    if (differing_pixels(box, mascot1) == 0) return 1;
    if (differing_pixels(box, mascot2) == 0) return 2;
    return 0;
  };
  // Waiting for 1, 2 and 1 again shows that the pictures alternate; the first two alone would also
  // hold if the picture changed once and stayed.
  EXPECT_TRUE(eventually([&] { return mascot_shown() == 1; }, 5s));
  EXPECT_TRUE(eventually([&] { return mascot_shown() == 2; }, 5s));
  EXPECT_TRUE(eventually([&] { return mascot_shown() == 1; }, 5s));
}

TEST_F(DialogTest, FocusStartsOnTheMouseBoxAndTabFollowsTheTabIndex) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  // The click that brought the keyboard here landed on the grey, so the focus is as opened.
  EXPECT_EQ(focus(), "Button|ﾏｳｽ移動でｽｸﾘｰﾝｾｲﾊﾞｰを解除しない");
  // With background 0 the two options are disabled and skipped.
  for (const char* next :
       {"Button|CANCEL", "Button|Ｏ    Ｋ", "ScrollBar|", "Button|背景を黒くしない"}) {
    // One Tab for each expected control, and its arrival is awaited before the next is sent,
    // because the dialog handles the key in its own time.
    session->input({"key", "Tab"});
    EXPECT_TRUE(eventually([&] { return focus() == next; }, 3s)) << next << " got " << focus();
  }
}

// The points of this list are in pixels at 96 dpi and follow from kLayout. Those for the check
// boxes and the option lie 6 right and 8 down from the control's corner, on the box itself; OK and
// CANCEL are hit in the middle, as in 384 + 52 = 436.
constexpr std::pair<int, int> kIgnoreMouseBox{286, 96};
constexpr std::pair<int, int> kKeepDesktopBox{286, 16};
constexpr std::pair<int, int> kDesktopOption{318, 40};
// The bar spans x = 24 to 257, so this is 9 pixels from its right end, on the arrow.
constexpr std::pair<int, int> kScrollRightArrow{248, 32};
// Left of the arrow but still right of the thumb at the default speed, so a click here moves the
// bar by a page.
constexpr std::pair<int, int> kScrollTroughRight{230, 32};
constexpr std::pair<int, int> kOk{436, 136};
constexpr std::pair<int, int> kCancel{324, 136};

TEST_F(DialogTest, SpaceOnTheBackgroundBoxEnablesTheOptions) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  // From the mouse box the four steps are CANCEL, OK, the scroll bar and the background box.
  for (int i = 0; i < 4; ++i) session->input({"key", "Tab"});
  ASSERT_TRUE(eventually([&] { return focus() == "Button|背景を黒くしない"; }, 3s)) << focus();
  session->input({"key", "space"});
  EXPECT_TRUE(eventually(
      [&] {
        // Each poll takes a new report, since the options become enabled only once the dialog has
        // handled the key.
        const DialogReport r = report();
        const Control* option1 = by_caption(r, "影を残さない");
        const Control* option2 = by_caption(r, "画面を消していく");
        return option1 != nullptr && option2 != nullptr && option1->enabled && option2->enabled &&
               option2->checked == 1 && by_caption(r, "背景を黒くしない")->checked == 1;
      },
      5s));
  // Back through the selected option only, the scroll bar and OK to CANCEL; Enter there
  // closes without storing.
  for (int i = 0; i < 4; ++i) session->input({"key", "shift+Tab"});
  ASSERT_TRUE(eventually([&] { return focus() == "Button|CANCEL"; }, 3s)) << focus();
  session->input({"key", "Return"});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0) << dialog.output();
  EXPECT_TRUE(session->stored_settings().empty());
}

// There is no close box, but the system may still close the window: that is a CANCEL.
TEST_F(DialogTest, ClosedByTheSystemStoresNothing) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  // Changes a setting first, so that there is something the close has to discard.
  click_at(kIgnoreMouseBox.first, kIgnoreMouseBox.second);
  session->run("win_probe.exe", {"close", kDialogTitle});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0) << dialog.output();
  EXPECT_TRUE(session->stored_settings().empty());
}

// As the display settings open it (/c:HWND): owned by their window and modal to it; their
// window takes input again and is in front once the dialog is gone.
TEST_F(DialogTest, OpenedForAWindowIsOwnedByItAndModalToItUntilItCloses) {
  const std::string saver = WineSession::windows_path(session->run_dir() / "nagiroo.scr");
  Process owner = session->start("win_probe.exe", {"own-settings", saver});
  window = session->wait_for_window(kDialogTitle);
  ASSERT_TRUE(window) << owner.output();
  EXPECT_TRUE(eventually(
      [&] { return owner.output().find("while owner this enabled 0") != std::string::npos; }, 5s))
      << owner.output();
  click_at(2, 2);
  session->input({"key", "Escape"});
  EXPECT_EQ(owner.wait_for_exit(20s), 0) << owner.output();
  EXPECT_NE(owner.output().find("after enabled 1 foreground this"), std::string::npos)
      << owner.output();
  EXPECT_TRUE(session->stored_settings().empty());
}

// A second /c while the first one's dialog is open brings that dialog to the front, and ends.
TEST_F(DialogTest, ASecondSettingsStartBringsTheFirstToTheFront) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  Process other = session->start("win_probe.exe", {"hold-window", "Other"});
  ASSERT_TRUE(eventually([&] { return other.output().find("holding") != std::string::npos; }, 10s));
  session->input({"mousemove", "550", "450"});
  session->input({"click", "1"});
  ASSERT_TRUE(eventually([&] { return foreground() == "Other"; }, 5s)) << foreground();
  std::string output;
  EXPECT_EQ(session->run("nagiroo.scr", {"/c"}, &output, 10s), 0) << output;
  EXPECT_TRUE(eventually([&] { return foreground() == kDialogTitle; }, 5s)) << foreground();
  session->run("win_probe.exe", {"count", kDialogTitle}, &output);
  EXPECT_NE(output.find("count 1"), std::string::npos) << output;
  session->run("win_probe.exe", {"close", kDialogTitle});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0) << dialog.output();
  session->run("win_probe.exe", {"close", "other:Other"});
  EXPECT_EQ(other.wait_for_exit(10s), 0);
}

// Enter presses the focused push button, and OK wherever else the focus is.
TEST_F(DialogTest, EnterOnACheckBoxPressesOk) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  ASSERT_EQ(focus(), "Button|ﾏｳｽ移動でｽｸﾘｰﾝｾｲﾊﾞｰを解除しない");
  session->input({"key", "space"});
  session->input({"key", "Return"});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0) << dialog.output();
  EXPECT_EQ(session->stored_settings().at("mouse mode"), "1");
}

// The command line as Windows passes it: the switch after the program's name.
TEST(StartSwitchTest, OpenTheirModes) {
  auto session = session_for_this_test();
  // These cases expect the letter after the slash to decide by itself, in either case and whatever
  // follows it, and no switch at all to open the dialog.
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{}, "Nagiroo"},
      {{"/c:1234"}, "Nagiroo"},
      {{"/C"}, "Nagiroo"},
      {{"/S"}, "SAVER Screen"},
      {{"/sx"}, "SAVER Screen"}};
  for (const auto& [args, title] : cases) {
    const std::string shown = args.empty() ? "(none)" : args.front();
    Process program = session->start("nagiroo.scr", args);
    EXPECT_TRUE(session->wait_for_window(title)) << shown << program.output();
    // Each program has to be gone before the next starts: several cases share a title, and a
    // window left over would satisfy the next wait.
    session->run("win_probe.exe", {"close", title});
    EXPECT_EQ(program.wait_for_exit(10s), 0) << shown;
  }
  EXPECT_TRUE(session->stored_settings().empty());
}

// A value that is not decimal text (another type, or other text) counts as absent.
TEST_F(DialogTest, ValuesThatAreNotDecimalTextMeanTheDefaults) {
  // Written with reg to give the value a type other than text. Its number is 1, so the box would
  // be ticked below if the type were overlooked.
  session->run("reg", {"add", "HKCU\\Software\\Mopeton\\Option", "/v", "mouse mode", "/t",
                       "REG_DWORD", "/d", "1", "/f"});
  session->store_setting("tiko speed", "fast");
  session->store_setting("kage mode", "1");
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  const DialogReport r = report();
  EXPECT_EQ(by_caption(r, "ﾏｳｽ移動でｽｸﾘｰﾝｾｲﾊﾞｰを解除しない")->checked, 0);
  // The one valid value still counts: a bad neighbour does not reset it.
  EXPECT_EQ(by_caption(r, "影を残さない")->checked, 1);
  for (const Control& c : r.controls) {
    if (c.window_class == "ScrollBar") {
      EXPECT_EQ(c.scroll, 20);
    }
  }
  click_at(kOk.first, kOk.second);
  EXPECT_EQ(dialog.wait_for_exit(10s), 0);
  // OK writes what the dialog showed, so the defaults take the place of the two unusable values.
  EXPECT_EQ(session->stored_settings(),
            (std::map<std::string, std::string>{
                {"mouse mode", "0"}, {"tiko speed", "20"}, {"kage mode", "1"}}));
}

// Windows may hand over the program's path unquoted, blanks and all.
TEST(StartSwitchTest, AnUnquotedPathWithBlanksIsNotPartOfTheSwitch) {
  auto session = session_for_this_test();
  const std::filesystem::path folder = session->run_dir() / "Screen Savers";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(session->run_dir() / "nagiroo.scr", folder / "nagiroo.scr");
  const std::string program = WineSession::windows_path(folder / "nagiroo.scr");
  // The command line has no quotes, so cutting it at the first blank would leave
  // "Savers\nagiroo.scr /s" as the arguments instead of "/s".
  Process launcher = session->start("win_probe.exe", {"launch", program, program + " /s"});
  EXPECT_TRUE(session->wait_for_window("SAVER Screen")) << launcher.output();
  session->input({"key", "a"});
  EXPECT_EQ(launcher.wait_for_exit(15s), 0) << launcher.output();
}

// One way of using the dialog before OK, and what the registry must hold afterwards. The whole map
// is compared, so `stored` lists the unchanged settings too.
struct Edit {
  const char* name;
  std::vector<std::pair<int, int>> clicks;  // client-area points
  std::map<std::string, std::string> stored;
};

// GoogleTest finds this by its name and uses it to print the parameter.
void PrintTo(const Edit& edit, std::ostream* out) {
  *out << edit.name;
}

// DialogTest is a plain fixture that TEST_F uses too, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class DialogOkTest : public DialogTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(DialogOkTest, OkStoresAllThreeSettingsAsText) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  // The order matters: the desktop option is disabled until the background box has been clicked.
  for (const auto& [x, y] : GetParam().clicks) click_at(x, y);
  click_at(kOk.first, kOk.second);
  EXPECT_EQ(dialog.wait_for_exit(10s), 0) << dialog.output();
  EXPECT_EQ(session->stored_settings(), GetParam().stored);
}

// The speed starts at 20: the arrow adds 10 and gives 30, the trough adds 50 and gives 70. The
// background box alone gives kage mode 2, and with the desktop option 1. The first edit shows that
// OK writes all three even when nothing was touched.
INSTANTIATE_TEST_SUITE_P(
    Edits, DialogOkTest,
    ::testing::Values(
        Edit{"Unchanged", {}, {{"mouse mode", "0"}, {"tiko speed", "20"}, {"kage mode", "0"}}},
        Edit{"MouseBoxSpeedArrowAndWipingBackground",
             {kIgnoreMouseBox, kKeepDesktopBox, kScrollRightArrow},
             {{"mouse mode", "1"}, {"tiko speed", "30"}, {"kage mode", "2"}}},
        Edit{"TroughAndDesktopBackground",
             {kKeepDesktopBox, kDesktopOption, kScrollTroughRight},
             {{"mouse mode", "0"}, {"tiko speed", "70"}, {"kage mode", "1"}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(DialogTest, CancelStoresNothing) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  // The same clicks as in the second edit above, where OK stores 1, 30 and 2.
  for (const auto& [x, y] : {kIgnoreMouseBox, kKeepDesktopBox, kScrollRightArrow}) click_at(x, y);
  click_at(kCancel.first, kCancel.second);
  EXPECT_EQ(dialog.wait_for_exit(10s), 0) << dialog.output();
  EXPECT_TRUE(session->stored_settings().empty());
}

// Escape is CANCEL, as the system's close is.
TEST_F(DialogTest, EscapeStoresNothing) {
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  for (const auto& [x, y] : {kIgnoreMouseBox, kKeepDesktopBox, kScrollRightArrow}) click_at(x, y);
  session->input({"key", "Escape"});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0) << dialog.output();
  EXPECT_TRUE(session->stored_settings().empty());
}

// A registry that refuses the save (a volatile key where the settings' key would go, under
// which no lasting key can be made): a message names the key and the reason, the dialog stays
// open, and once the registry takes it a second OK saves.
TEST_F(DialogTest, ARefusedSaveIsToldAndASecondOkSaves) {
  // The message box is found by its title, so the title is taken from the catalogue the program's
  // text comes from.
  const std::string title = read_catalogue_file(std::filesystem::path(NAGIROO_PO_DIR) / "ja.po")
                                .text_of(kSaveFailedTitle);
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  ASSERT_EQ(session->run("win_probe.exe", {"volatile-key", "Software\\Mopeton"}), 0);
  click_at(kIgnoreMouseBox.first, kIgnoreMouseBox.second);
  click_at(kOk.first, kOk.second);
  ASSERT_TRUE(session->wait_for_window(title, 15s)) << dialog.output();
  std::string message;
  session->run("win_probe.exe", {"controls", title}, &message);
  EXPECT_NE(message.find("HKEY_CURRENT_USER\\Software\\Mopeton\\Option"), std::string::npos)
      << message;
  EXPECT_NE(message.find("(1021)"), std::string::npos) << message;  // must be volatile
  EXPECT_TRUE(dialog.running());

  session->run("win_probe.exe", {"close", title});
  // The message must be gone before the next click, or that click could land on it and not on the
  // dialog's OK.
  EXPECT_TRUE(session->wait_for_no_window(title, 10s));
  EXPECT_TRUE(dialog.running()) << "the dialog closed after the failed save";
  // Removes the volatile key, so that the next save can make a lasting one in its place.
  session->run("reg", {"delete", "HKCU\\Software\\Mopeton", "/f"});
  click_at(kOk.first, kOk.second);
  EXPECT_EQ(dialog.wait_for_exit(10s), 0) << dialog.output();
  // Mouse mode 1 comes from the click before the failed save: the dialog has kept the user's
  // changes.
  EXPECT_EQ(session->stored_settings(),
            (std::map<std::string, std::string>{
                {"mouse mode", "1"}, {"tiko speed", "20"}, {"kage mode", "0"}}));
}

TEST_F(DialogTest, ShowsTheStoredSettings) {
  // Stored before the dialog opens. All three differ from the defaults 0, 20 and 0, so a value
  // that was not read would show.
  session->store_setting("mouse mode", "1");
  session->store_setting("tiko speed", "150");
  session->store_setting("kage mode", "1");
  Process dialog = open_dialog();
  ASSERT_TRUE(window);
  const DialogReport r = report();
  EXPECT_EQ(by_caption(r, "ﾏｳｽ移動でｽｸﾘｰﾝｾｲﾊﾞｰを解除しない")->checked, 1);
  EXPECT_EQ(by_caption(r, "背景を黒くしない")->checked, 1);
  EXPECT_EQ(by_caption(r, "影を残さない")->checked, 1);
  EXPECT_TRUE(by_caption(r, "影を残さない")->enabled);
  for (const Control& c : r.controls) {
    if (c.window_class == "ScrollBar") {
      EXPECT_EQ(c.scroll, 150);
    }
  }
  click_at(kCancel.first, kCancel.second);
  EXPECT_EQ(dialog.wait_for_exit(10s), 0);
}

}  // namespace
}  // namespace nagiroo::wine_test

namespace nagiroo::wine_test {
namespace {

// At 144 dpi a twip is a tenth of a pixel: the dialog grows, and the saver still covers every
// pixel of the screen, since the program declares itself DPI aware.
TEST(HighDpiTest, DialogScalesByTheRealDpiAndTheSaverCoversTheRealPixels) {
  auto session = session_for_this_test();
  session->set_language("ja_JP.UTF-8");
  ASSERT_TRUE(session->set_log_pixels(144));
  Process dialog = session->start("nagiroo.scr", {"/c"});
  const auto window = session->wait_for_window(kDialogTitle);
  ASSERT_TRUE(window) << dialog.output();
  EXPECT_EQ(window->width, 741);
  EXPECT_EQ(window->height, 234);
  std::string output;
  session->run("win_probe.exe", {"controls", kDialogTitle}, &output);
  const DialogReport r = parse_report(output);
  const Control* ok = by_caption(r, "Ｏ    Ｋ");
  ASSERT_NE(ok, nullptr) << output;
  EXPECT_EQ(ok->x, 576);
  EXPECT_EQ(ok->y, 180);
  EXPECT_EQ(ok->width, 158);
  EXPECT_EQ(ok->height, 50);
  session->run("win_probe.exe", {"close", kDialogTitle});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0);

  Process saver = session->start("nagiroo.scr", {"/s"});
  const auto full = session->wait_for_window("SAVER Screen");
  ASSERT_TRUE(full) << saver.output();
  EXPECT_EQ(full->width, 800);
  EXPECT_EQ(full->height, 600);
  session->input({"key", "q"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0);
}

// At 144 dpi the mascot is drawn at the dialog's scale, one and a half times its size: it fills
// its box with its own colours, none of the box's white showing.
TEST(HighDpiTest, TheMascotFillsItsBoxAtTheDialogsScale) {
  auto session = session_for_this_test();
  session->set_language("ja_JP.UTF-8");
  ASSERT_TRUE(session->set_log_pixels(144));
  Process dialog = session->start("nagiroo.scr", {"/c"});
  const auto window = session->wait_for_window(kDialogTitle);
  ASSERT_TRUE(window) << dialog.output();
  std::string output;
  session->run("win_probe.exe", {"controls", kDialogTitle}, &output);
  const DialogReport r = parse_report(output);
  const auto box = std::find_if(r.controls.begin(), r.controls.end(), [](const Control& c) {
    return c.window_class == "NagirooPictureBox" && c.visible;
  });
  ASSERT_NE(box, r.controls.end()) << output;
  EXPECT_EQ(box->width, 74);
  EXPECT_EQ(box->height, 74);

  const Surface mascot1 = decode_bmp(embedded_asset("mascot_1.bmp")).surface;
  const Surface mascot2 = decode_bmp(embedded_asset("mascot_2.bmp")).surface;
  std::map<std::uint32_t, int> colours;  // of the first picture: how many pixels
  std::set<std::uint32_t> either;
  for (const Surface* picture : {&mascot1, &mascot2}) {
    for (int y = 0; y < picture->height(); ++y) {
      for (int x = 0; x < picture->width(); ++x) {
        either.insert(picture->pixel(x, y));
        if (picture == &mascot1) ++colours[picture->pixel(x, y)];
      }
    }
  }
  // The box is painted once the dialog has shown; on a loaded machine that takes a while, so
  // its picture is waited for (the mascot's ground colour in it), up to 10 s.
  const std::uint32_t green = mascot1.pixel(0, 0);
  std::map<std::uint32_t, int> shown;
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  do {
    std::this_thread::sleep_for(300ms);
    const Surface shot =
        session->screenshot(window->x + box->x, window->y + box->y, box->width, box->height);
    shown.clear();
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) ++shown[shot.pixel(x, y)];
    }
  } while (shown[green] == 0 && std::chrono::steady_clock::now() < give_up);
  save_png(session->screenshot(window->x, window->y, window->width, window->height),
           session->dir() / "windows-dialog-144dpi.png");
  for (const auto& [colour, count] : shown) {
    EXPECT_TRUE(either.contains(colour)) << std::hex << colour << std::dec << " x " << count;
  }
  // The background green covers about 1.5 x 1.5 times as many pixels as in the picture.
  EXPECT_GT(shown[green], colours[green] * 2);
  session->run("win_probe.exe", {"close", kDialogTitle});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0);
}

// Moved to a monitor of 144 dpi, the dialog takes the place and size Windows suggests and lays
// its controls out, in their fonts, as a dialog opened at 144 dpi does.
TEST(HighDpiTest, ADensityChangeLaysTheDialogOutAsOneOpenedAtThatDensity) {
  auto session = session_for_this_test();
  session->set_language("ja_JP.UTF-8");
  auto controls = [&] {
    std::string output;
    session->run("win_probe.exe", {"controls", kDialogTitle}, &output);
    return parse_report(output);
  };
  ASSERT_TRUE(session->set_log_pixels(144));
  Process first = session->start("nagiroo.scr", {"/c"});
  ASSERT_TRUE(session->wait_for_window(kDialogTitle)) << first.output();
  const DialogReport opened = controls();
  session->run("win_probe.exe", {"close", kDialogTitle});
  EXPECT_EQ(first.wait_for_exit(10s), 0);

  ASSERT_TRUE(session->set_log_pixels(96));
  Process dialog = session->start("nagiroo.scr", {"/c"});
  ASSERT_TRUE(session->wait_for_window(kDialogTitle)) << dialog.output();
  const DialogReport at_96 = controls();
  ASSERT_EQ(at_96.client_width, 494);
  // The client area of the one opened at 144 dpi, in this session's window frame.
  const int width = opened.client_width + (at_96.right - at_96.left - at_96.client_width);
  const int height = opened.client_height + (at_96.bottom - at_96.top - at_96.client_height);
  EXPECT_EQ(
      session->run("win_probe.exe", {"dpi-change", kDialogTitle, "144", "30", "40",
                                     std::to_string(30 + width), std::to_string(40 + height)}),
      0);
  const DialogReport changed = controls();
  EXPECT_EQ(changed.left, 30);
  EXPECT_EQ(changed.top, 40);
  EXPECT_EQ(changed.client_width, opened.client_width);
  EXPECT_EQ(changed.client_height, opened.client_height);
  ASSERT_EQ(changed.controls.size(), opened.controls.size());
  for (std::size_t i = 0; i < opened.controls.size(); ++i) {
    const Control& want = opened.controls[i];
    const Control& got = changed.controls[i];
    EXPECT_EQ(std::tie(got.window_class, got.x, got.y, got.width, got.height, got.face,
                       got.font_height, got.weight, got.charset),
              std::tie(want.window_class, want.x, want.y, want.width, want.height, want.face,
                       want.font_height, want.weight, want.charset))
        << want.caption;
  }
  session->run("win_probe.exe", {"close", kDialogTitle});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0);
}

}  // namespace
}  // namespace nagiroo::wine_test
