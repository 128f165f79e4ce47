// The settings dialog with FLTK on a real X server.

// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/linux_services/ini_settings_store.h"
#include "settings_dialog/dialog_controls.h"

namespace nagiroo::x11test {
namespace {

constexpr int kTwipsPerPixel = 15;

struct Box {
  int x, y, w, h;
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A control's rectangle in the dialog's client area, pixels.
Box control_box(DialogControl id) {
  const ControlSpec& design = dialog_control(id);
  const DialogPosition at = dialog_position(design);
  return {at.left / kTwipsPerPixel, at.top / kTwipsPerPixel, design.width / kTwipsPerPixel,
          design.height / kTwipsPerPixel};
}

bool near_colour(std::uint32_t pixel, std::uint32_t colour, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

const std::string kStored =
    "; kept as it is\n"
    "[Option]\n"
    "mouse mode=0\n"
    "tiko speed=25\n"
    "kage mode=0\n"
    "\n"
    "[Other]\n"
    "colour=blue\n";

class Dialog : public X11Test {
 protected:
  // Opens the dialog in the language of `locale`, once painted.
  void open(const std::string& stored = kStored, const std::string& locale = "C") {
    write_settings(config_home(), stored);
    dialog_ = start_nagiroo({"/c"}, in_language(locale));
    const std::optional<ShownDialog> shown = wait_for_painted_dialog(display());
    ASSERT_TRUE(shown) << "the dialog did not show";
    window_ = shown->window;
    origin_ = shown->origin;
  }

  // Clicks `dx`, `dy` pixels from the top-left corner of a control (negative: from the right).
  void click(DialogControl id, int dx, int dy) {
    const Box box = control_box(id);
    const int x = origin_.first + box.x + (dx >= 0 ? dx : box.w + dx);
    const int y = origin_.second + box.y + dy;
    xdotool(display_name(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  void change_everything() {
    click(DialogControl::speed_bar, -8, 8);  // the right arrow: 25 + 10
    click(DialogControl::ignore_mouse_check, 6,
          8);  // ticked: moving the mouse does not end the saver
    click(DialogControl::keep_desktop_check, 6, 8);  // ticked: the wiping background, preselected
  }

  // Starts openbox, then the dialog inside one of its frames; window_ is the dialog's window.
  void open_under_openbox();

  std::unique_ptr<Process> manager_;
  std::unique_ptr<Process> dialog_;
  Window window_ = None;
  std::pair<int, int> origin_;
};

TEST_F(Dialog, ShowsEveryControlInItsPlaceWithItsCaption) {
  ASSERT_NO_FATAL_FAILURE(open(kStored, "ja_JP.UTF-8"));
  const int width = kDialogClientWidth / kTwipsPerPixel;
  const int height = kDialogClientHeight / kTwipsPerPixel;
  XWindowAttributes attributes{};
  XGetWindowAttributes(display(), window_, &attributes);
  EXPECT_EQ(attributes.width, width);
  EXPECT_EQ(attributes.height, height);
  // Centred on the screen.
  EXPECT_EQ(origin_.first, (640 - width) / 2);
  EXPECT_EQ(origin_.second, (480 - height) / 2);

  const Surface shot = screenshot(display(), origin_.first, origin_.second, width, height);
  save_picture(shot, "dialog");
  // Brown text lies inside the controls that have a brown caption, and each of them has some.
  std::vector<std::pair<DialogControl, Box>> brown;
  for (const ControlSpec& design : kDialogControls) {
    if (design.text_colour && !design.caption.empty()) {
      brown.emplace_back(design.id, control_box(design.id));
    }
  }
  for (const auto& [id, box] : brown) {
    const std::uint32_t colour = *dialog_control(id).text_colour;
    int ink = 0;
    for (int y = box.y; y < box.y + box.h; ++y) {
      for (int x = box.x; x < std::min(box.x + box.w, width); ++x) {
        // The disabled options draw their captions grey.
        if (near_colour(shot.pixel(x, y), colour, 24)) ++ink;
      }
    }
    const bool disabled =
        id == DialogControl::desktop_option || id == DialogControl::wipe_out_option;
    if (!disabled) {
      EXPECT_GT(ink, 20) << dialog_control(id).name << " shows no caption";
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!near_colour(shot.pixel(x, y), kBrown, 12)) continue;
      // The substitute face runs a few pixels wider than the original in places.
      const bool inside = std::any_of(brown.begin(), brown.end(), [&](const auto& entry) {
        const Box& b = entry.second;
        return Box{b.x - 6, b.y - 2, b.w + 12, b.h + 4}.contains(x, y);
      });
      ASSERT_TRUE(inside) << "brown text outside every control at " << x << ", " << y;
    }
  }
  // The push buttons: dark text within, raised edges at their borders.
  for (DialogControl id : {DialogControl::cancel_button, DialogControl::ok_button}) {
    const Box box = control_box(id);
    int dark = 0;
    for (int y = box.y + 3; y < box.y + box.h - 3; ++y) {
      for (int x = box.x + 3; x < box.x + box.w - 3; ++x) dark += shot.pixel(x, y) < 0x404040;
    }
    EXPECT_GT(dark, 15) << dialog_control(id).name;
    EXPECT_NE(shot.pixel(box.x + box.w / 2, box.y), shot.pixel(box.x + box.w / 2, box.y - 2))
        << dialog_control(id).name << " has no edge at its top";
  }
  // The mascot fills its 49 x 49 box: its pale green ground reaches the corners.
  const Box mascot = control_box(DialogControl::mascot_1);
  EXPECT_EQ(shot.pixel(mascot.x, mascot.y), 0xD6F7A5U);
  EXPECT_EQ(shot.pixel(mascot.x + mascot.w - 1, mascot.y + mascot.h - 1), 0xD6F7A5U);
  // The dialog's grey.
  EXPECT_EQ(shot.pixel(width - 2, height - 2), kDialogGrey);
}

// Window managers that honour the Motif hints show a border and a title bar, no close box;
// the title bar and the task bar show the program's icon.
TEST_F(Dialog, AsksTheWindowManagerForNoCloseBoxAndShowsTheIcon) {
  ASSERT_NO_FATAL_FAILURE(open());
  const Atom hints = XInternAtom(display(), "_MOTIF_WM_HINTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display(), window_, hints, 0, 5, False, hints, &type, &format,
                               &count, &left, &data),
            Success);
  ASSERT_EQ(count, 5U);
  const auto* fields = reinterpret_cast<const unsigned long*>(data);
  constexpr unsigned long kFunctionClose = 1UL << 5;
  constexpr unsigned long kDecorMenu = 1UL << 4;
  constexpr unsigned long kDecorTitle = 1UL << 3;
  EXPECT_EQ(fields[1] & kFunctionClose, 0U);
  EXPECT_EQ(fields[2] & kDecorMenu, 0U);
  EXPECT_NE(fields[2] & kDecorTitle, 0U);
  XFree(data);

  const Atom icon = XInternAtom(display(), "_NET_WM_ICON", False);
  ASSERT_EQ(XGetWindowProperty(display(), window_, icon, 0, 4096, False, XA_CARDINAL, &type,
                               &format, &count, &left, &data),
            Success);
  ASSERT_GE(count, 2U + 32U * 32U);
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  EXPECT_EQ(values[0], 32U);
  EXPECT_EQ(values[1], 32U);
  EXPECT_EQ((values[2] & 0xFFFFFFFFU) >> 24, 0U) << "the corner is not transparent";
  EXPECT_EQ((values[2 + 16 * 32 + 16] & 0xFFFFFFFFU) >> 24, 0xFFU) << "the face is not opaque";
  XFree(data);
}

TEST_F(Dialog, TheMascotWaves) {
  ASSERT_NO_FATAL_FAILURE(open());
  const Box box = control_box(DialogControl::mascot_1);
  const Surface first =
      screenshot(display(), origin_.first + box.x, origin_.second + box.y, box.w, box.h);
  EXPECT_TRUE(wait_until([&] {
    return count_differences(first, screenshot(display(), origin_.first + box.x,
                                               origin_.second + box.y, box.w, box.h)) > 0;
  }));
}

TEST_F(Dialog, OkStoresTheChangedSettingsAndKeepsTheRestOfTheFile) {
  ASSERT_NO_FATAL_FAILURE(open());
  change_everything();
  click(DialogControl::ok_button, 20, 10);
  ASSERT_EQ(dialog_->wait_for_exit(), 0);

  const std::string text = read_text(settings_file(config_home()));
  EXPECT_EQ(linux_entry::ini_lookup(text, "Option", "tiko speed"), "35");
  EXPECT_EQ(linux_entry::ini_lookup(text, "Option", "mouse mode"), "1");
  EXPECT_EQ(linux_entry::ini_lookup(text, "Option", "kage mode"), "2");
  EXPECT_EQ(linux_entry::ini_lookup(text, "Other", "colour"), "blue");
  EXPECT_EQ(text.rfind("; kept as it is\n", 0), 0U) << text;
}

TEST_F(Dialog, HoldingAnArrowDownRepeatsItsStep) {
  ASSERT_NO_FATAL_FAILURE(open());
  const Box bar = control_box(DialogControl::speed_bar);
  const int x = origin_.first + bar.x + bar.w - 8;
  const int y = origin_.second + bar.y + 8;
  xdotool(display_name(), {"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
  std::this_thread::sleep_for(900ms);
  xdotool(display_name(), {"mouseup", "1"});
  click(DialogControl::ok_button, 20, 10);
  ASSERT_EQ(dialog_->wait_for_exit(), 0);
  const int speed = std::stoi(
      linux_entry::ini_lookup(read_text(settings_file(config_home())), "Option", "tiko speed")
          .value_or("0"));
  EXPECT_GE(speed, 45) << "held, the arrow did not repeat";
  EXPECT_EQ((speed - 25) % 10, 0) << "not whole steps of 10";
  EXPECT_LE(speed, 200);
}

// The thumb sits at the far left for speed 1; dragged past the right end it gives 200.
TEST_F(Dialog, TheThumbDraggedToTheRightEndGivesTheSlowestSpeed) {
  ASSERT_NO_FATAL_FAILURE(open("[Option]\ntiko speed=1\n"));
  const Box bar = control_box(DialogControl::speed_bar);
  const int x = origin_.first + bar.x + bar.h + bar.h / 2;  // the thumb, beside the left arrow
  const int y = origin_.second + bar.y + bar.h / 2;
  // One step at a time, as a hand moves: the dialog sees each position.
  for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
           {"mousemove", std::to_string(x), std::to_string(y)},
           {"mousedown", "1"},
           {"mousemove", std::to_string(x + 100), std::to_string(y)},
           {"mousemove", std::to_string(x + 400), std::to_string(y)},
           {"mouseup", "1"}}) {
    xdotool(display_name(), step);
    std::this_thread::sleep_for(50ms);
  }
  click(DialogControl::ok_button, 20, 10);
  ASSERT_EQ(dialog_->wait_for_exit(), 0);
  EXPECT_EQ(
      linux_entry::ini_lookup(read_text(settings_file(config_home())), "Option", "tiko speed"),
      "200");
}

TEST_F(Dialog, CancelLeavesTheFileUntouched) {
  ASSERT_NO_FATAL_FAILURE(open());
  const auto before = std::filesystem::last_write_time(settings_file(config_home()));
  change_everything();
  click(DialogControl::cancel_button, 20, 10);
  ASSERT_EQ(dialog_->wait_for_exit(), 0);
  EXPECT_EQ(read_text(settings_file(config_home())), kStored);
  EXPECT_EQ(std::filesystem::last_write_time(settings_file(config_home())), before);
}

TEST_F(Dialog, EnterDoesNotCloseItAndTheKeyboardReachesOk) {
  ASSERT_NO_FATAL_FAILURE(open());
  xdotool(display_name(), {"key", "Return"});
  EXPECT_FALSE(dialog_->wait_for_exit(300ms).has_value());
  // The space bar presses the focused control: ignore_mouse_check first, then Tab twice to OK.
  xdotool(display_name(), {"key", "space", "key", "Tab", "key", "Tab", "key", "space"});
  ASSERT_EQ(dialog_->wait_for_exit(), 0);
  EXPECT_EQ(
      linux_entry::ini_lookup(read_text(settings_file(config_home())), "Option", "mouse mode"),
      "1");
}

// Escape is CANCEL: the dialog ends and the file stays as it was.
TEST_F(Dialog, EscapeCancels) {
  ASSERT_NO_FATAL_FAILURE(open());
  change_everything();
  xdotool(display_name(), {"key", "Escape"});
  ASSERT_EQ(dialog_->wait_for_exit(), 0);
  EXPECT_EQ(read_text(settings_file(config_home())), kStored);
}

// Under a reparenting window manager the root's children are its frames; the dialog lives
// inside one. The one-copy guard holds there too.
void Dialog::open_under_openbox() {
  manager_ = std::make_unique<Process>(
      std::vector<std::string>{"openbox", "--sm-disable"},
      Process::Environment{{"DISPLAY", display_name()}, {"HOME", scratch().string()}});
  // The manager is ready once it takes on a window of ours: it reparents it into a frame.
  const Window probe =
      XCreateSimpleWindow(display(), DefaultRootWindow(display()), 0, 0, 20, 20, 0, 0, 0);
  XMapWindow(display(), probe);
  XSync(display(), False);
  ASSERT_TRUE(wait_until([&] {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display(), probe, &root, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    return parent != root;
  })) << "openbox did not start";
  XDestroyWindow(display(), probe);
  XSync(display(), False);

  write_settings(config_home(), kStored);
  dialog_ = start_nagiroo({"/c"});
  ASSERT_TRUE(wait_until([&] {
    // The dialog is no child of the root now; the client list names it.
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display(), DefaultRootWindow(display()),
                       XInternAtom(display(), "_NET_CLIENT_LIST", False), 0, 64, False, XA_WINDOW,
                       &type, &format, &count, &left, &data);
    bool listed = false;
    for (unsigned long i = 0; i < count && !listed; ++i) {
      const Window client = reinterpret_cast<unsigned long*>(data)[i];
      char* name = nullptr;
      if (XFetchName(display(), client, &name) != 0 && name != nullptr) {
        listed = std::string(name) == "Nagiroo";
        XFree(name);
      }
      if (listed) window_ = client;
    }
    if (data != nullptr) XFree(data);
    return listed;
  })) << "dialog running: "
      << dialog_->running() << ", manager running: " << manager_->running()
      << ", dialog a child of the root: " << find_window(display(), "Nagiroo").has_value();
  EXPECT_FALSE(find_window(display(), "Nagiroo")) << "not reparented";
}

// The window manager's close request (its close box or Alt+F4 send it) is CANCEL.
TEST_F(Dialog, UnderAWindowManagerTheGuardHoldsAndTheCloseRequestCancels) {
  ASSERT_NO_FATAL_FAILURE(open_under_openbox());
  // The frame, the window manager's top-level window around the dialog, is centred.
  Window frame = window_;
  for (Window parent = None; frame != DefaultRootWindow(display());) {
    Window root = None;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display(), frame, &root, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    if (parent == root) break;
    frame = parent;
  }
  ASSERT_TRUE(wait_until([&] {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display(), frame, &attributes);
    const int width = attributes.width + 2 * attributes.border_width;
    const int height = attributes.height + 2 * attributes.border_width;
    return std::abs(attributes.x - (640 - width) / 2) <= 2 &&
           std::abs(attributes.y - (480 - height) / 2) <= 2 && height > 156;
  })) << "the dialog's frame is not centred on the screen";
  auto second = start_nagiroo({"/c"});
  EXPECT_EQ(second->wait_for_exit(5000ms), 0);

  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window_;
  close.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display(), "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display(), window_, False, NoEventMask, &close);
  XSync(display(), False);
  EXPECT_EQ(dialog_->wait_for_exit(3000ms), 0) << "the close request did not end the dialog";
  EXPECT_EQ(read_text(settings_file(config_home())), kStored);
}

TEST_F(Dialog, UnderAWindowManagerAltF4Cancels) {
  ASSERT_NO_FATAL_FAILURE(open_under_openbox());
  // Openbox gives the new window the focus; Alt+F4 asks it to close.
  std::this_thread::sleep_for(300ms);
  xdotool(display_name(), {"key", "alt+F4"});
  EXPECT_EQ(dialog_->wait_for_exit(3000ms), 0) << "Alt+F4 did not end the dialog";
  EXPECT_EQ(read_text(settings_file(config_home())), kStored);
}

// Tab stops at the selected option only, and an arrow key selects the other option.
TEST_F(Dialog, TheKeyboardMovesThroughTheControlsInTabOrder) {
  ASSERT_NO_FATAL_FAILURE(open("[Option]\nkage mode=2\n"));
  // ignore_mouse_check, CANCEL, OK, speed_bar (Right: one small step), then wipe_out_option, the
  // selected one; Up selects desktop_option.
  xdotool(display_name(),
          {"key", "Tab", "key", "Tab", "key", "Tab", "key", "Right", "key", "Tab", "key", "Up"});
  // keep_desktop_check, ignore_mouse_check, CANCEL, OK.
  xdotool(display_name(), {"key", "Tab", "key", "Tab", "key", "Tab", "key", "Tab", "key", "space"});
  ASSERT_EQ(dialog_->wait_for_exit(), 0);
  const std::string text = read_text(settings_file(config_home()));
  EXPECT_EQ(linux_entry::ini_lookup(text, "Option", "kage mode"), "1");
  EXPECT_EQ(linux_entry::ini_lookup(text, "Option", "tiko speed"), "30");
}

TEST_F(Dialog, ASecondStartWhileItIsOpenEndsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(open());
  for (const char* arguments : {"/c", "/s"}) {
    auto second = start_nagiroo({arguments});
    EXPECT_EQ(second->wait_for_exit(5000ms), 0) << arguments;
  }
  EXPECT_TRUE(dialog_->running());
  EXPECT_FALSE(find_window(display(), "SAVER Screen"));
}

}  // namespace
}  // namespace nagiroo::x11test
