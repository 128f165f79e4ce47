// nagiroo.scr /c under Wine in each language of the catalogues, chosen as Windows users choose
// it: by the language of their interface, which Wine takes from the locale (LANG). Every
// caption comes from that language's catalogue and fits its control in the face it is drawn
// in, with a glyph for every character; a failed save is told in that language; and in
// Japanese the dialog is, to the pixel, what it was before there were catalogues.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"
#include "catalogue_file.h"
#include "engine/bmp_decoder.h"
#include "expected_frames.h"
#include "picture_files/picture_decoder.h"
#include "program/translation.h"
#include "settings_dialog/dialog_layout.h"
#include "settings_dialog/settings_dialog.h"
#include "test_support.h"

namespace nagiroo::wine_test {
namespace {

constexpr char kDialogTitle[] = "Nagiroo";
constexpr double kTwipsPerPixel = 15;  // 96 dpi, as the sessions run
const std::filesystem::path kPoDir = NAGIROO_PO_DIR;

CatalogueFile catalogue_of(const char* language) {
  return language != nullptr ? read_catalogue_file(kPoDir / (std::string(language) + ".po"))
                             : CatalogueFile{};
}

// A control's caption as text_size_hook.dll measured it in the dialog's own process.
struct MeasuredCaption {
  std::string window_class;
  Rect box;
  unsigned long style = 0;
  int width = 0;  // the caption's extent in the control's font
  int em = 0;     // the font's height less its internal leading
  int half_digit = 0;
  int missing = 0;  // characters without a glyph in the face
  std::string face;
  int dpi = 96;
  std::string caption;
};

std::vector<MeasuredCaption> parse_text_sizes(const std::string& output) {
  std::vector<MeasuredCaption> captions;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // Nine fields, then the caption, which may hold a '|' itself.
    std::vector<std::string> f;
    std::size_t at = 0;
    while (f.size() < 9 && at != std::string::npos) {
      const std::size_t bar = line.find('|', at);
      if (bar == std::string::npos) break;
      f.push_back(line.substr(at, bar - at));
      at = bar + 1;
    }
    if (f.size() < 9) continue;
    MeasuredCaption c;
    c.window_class = f[0];
    std::sscanf(f[1].c_str(), "%d %d %d %d", &c.box.x, &c.box.y, &c.box.w, &c.box.h);
    std::sscanf(f[2].c_str(), "style %lx", &c.style);
    std::sscanf(f[3].c_str(), "extent %d", &c.width);
    std::sscanf(f[4].c_str(), "em %d", &c.em);
    std::sscanf(f[5].c_str(), "half-digit %d", &c.half_digit);
    std::sscanf(f[6].c_str(), "missing %d", &c.missing);
    c.face = f[7].substr(f[7].find(' ') + 1);
    std::sscanf(f[8].c_str(), "dpi %d", &c.dpi);
    c.caption = line.substr(at);
    captions.push_back(c);
  }
  return captions;
}

// The width a caption has inside its control, as user32 lays it out: a check box or option
// button draws its box (12 pixels at 96 dpi, and one) and half the width of a digit before the
// text, which starts a pixel further in; a group box's caption lies 7 pixels in from each
// side, and a pixel more; a push button's stays inside its 2-pixel edge and the focus
// rectangle 2 pixels within it; a label has all of its width.
int caption_room(const MeasuredCaption& c) {
  if (c.window_class != "Button") return c.box.w;
  switch (c.style & 0xF) {
    case 0x2:  // BS_CHECKBOX
    case 0x4:  // BS_RADIOBUTTON
      return c.box.w - (12 * c.dpi / 96 + 1) - c.half_digit - 1;
    case 0x7:  // BS_GROUPBOX
      return c.box.w - 2 * 7 - 1;
    default:
      return c.box.w - 2 * 4;
  }
}

struct Language {
  const char* name;
  const char* locale;     // LANG under Wine
  const char* catalogue;  // po/<catalogue>.po; none: English, the source text
};

void PrintTo(const Language& language, std::ostream* out) {
  *out << language.name;
}

// Every catalogue, English, and a locale for each fallback by primary language.
const Language kLanguages[] = {
    {"English", "C.UTF-8", nullptr},
    {"Japanese", "ja_JP.UTF-8", "ja"},
    {"German", "de_DE.UTF-8", "de"},
    {"French", "fr_FR.UTF-8", "fr"},
    {"Spanish", "es_ES.UTF-8", "es"},
    {"BrazilianPortuguese", "pt_BR.UTF-8", "pt_BR"},
    {"SimplifiedChinese", "zh_CN.UTF-8", "zh_CN"},
    // No catalogue for the country: the one of the same language.
    {"AustrianGerman", "de_AT.UTF-8", "de"},
    {"PortugalPortuguese", "pt_PT.UTF-8", "pt_BR"},
    {"TraditionalChinese", "zh_TW.UTF-8", "zh_CN"},
};

// The probe's measurement of `title`'s captions. A probe started while a loaded machine is
// still bringing the dialog up can end before it answers; one more try settles that.
int measure_text_sizes(WineSession& session, const std::string& title, std::string& output) {
  int status = 1;
  for (int attempt = 0; attempt < 3 && status != 0; ++attempt) {
    output.clear();
    status = session.run("win_probe.exe", {"text-sizes", title}, &output);
  }
  return status;
}

class DialogLanguageTest : public ::testing::TestWithParam<Language> {};

TEST_P(DialogLanguageTest, EveryCaptionIsTheCataloguesAndFitsItsControl) {
  const Language& language = GetParam();
  const CatalogueFile catalogue = catalogue_of(language.catalogue);
  auto session = session_for_this_test();
  session->set_language(language.locale);
  Process dialog = session->start("nagiroo.scr", {"/c"});
  const auto window = session->wait_for_window(kDialogTitle);
  ASSERT_TRUE(window) << dialog.output();
  std::string output;
  ASSERT_EQ(measure_text_sizes(*session, kDialogTitle, output), 0) << output;
  std::ofstream(session->dir() / "text-sizes.txt") << output;
  // For a person to look at (and the README's pictures).
  save_png(session->screenshot(window->x, window->y, window->width, window->height),
           session->dir() / "windows-dialog.png");
  const std::vector<MeasuredCaption> measured = parse_text_sizes(output);

  int captions = 0;
  for (const ControlSpec& design : kDialogControls) {
    if (design.caption.empty()) continue;
    ++captions;
    const std::string expected = design.translated ? catalogue.text_of(std::string(design.caption))
                                                   : std::string(design.caption);
    const Rect box = control_box(design, kTwipsPerPixel, kTwipsPerPixel);
    const MeasuredCaption* found = nullptr;
    for (const MeasuredCaption& c : measured) {
      if (c.box == box) found = &c;
    }
    ASSERT_NE(found, nullptr) << design.name << " has no caption at " << box.x << "," << box.y;
    EXPECT_EQ(found->caption, expected) << design.name;
    EXPECT_EQ(found->missing, 0) << design.name << " \"" << found->caption << "\" in "
                                 << found->face << " lacks glyphs";
    // The captions never translated keep their designed font and place, as they always were.
    if (!design.translated) continue;
    EXPECT_LE(found->width, caption_room(*found))
        << design.name << " \"" << found->caption << "\" in " << found->face;
    EXPECT_LE(found->em, found->box.h) << design.name << " in " << found->face;
  }
  EXPECT_EQ(static_cast<std::size_t>(captions), measured.size()) << output;
  session->run("win_probe.exe", {"close", kDialogTitle});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogLanguageTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// tr() over a catalogue file for as long as it lives, so the program's own messages can be
// composed here as the program composes them.
class CatalogueInUse {
 public:
  explicit CatalogueInUse(const CatalogueFile& catalogue) {
    current_ = &catalogue;
    use_catalogue([](const char* english) -> const char* {
      const auto found = current_->translations.find(english);
      return found != current_->translations.end() ? found->second.c_str() : nullptr;
    });
  }
  CatalogueInUse(const CatalogueInUse&) = delete;
  CatalogueInUse& operator=(const CatalogueInUse&) = delete;
  ~CatalogueInUse() { use_catalogue(nullptr); }

 private:
  static inline const CatalogueFile* current_ = nullptr;
};

constexpr std::pair<int, int> kIgnoreMouseBox{286, 96};
constexpr std::pair<int, int> kOk{436, 136};

// A registry that refuses the save (a volatile key where the settings' key would go): the
// message box's title and text are in the user's language, every character with its glyph.
class DialogLanguageSaveTest : public ::testing::TestWithParam<Language> {};

TEST_P(DialogLanguageSaveTest, ARefusedSaveIsToldInTheUsersLanguage) {
  const CatalogueFile catalogue = catalogue_of(GetParam().catalogue);
  std::string title;
  std::string first_line;
  {
    const CatalogueInUse in_use(catalogue);
    title = tr(kSaveFailedTitle);
    const std::string message = save_failed_message(SaveResult::failure("", ""));
    first_line = message.substr(0, message.find('\n'));
  }
  ASSERT_NE(title, kSaveFailedTitle) << "the catalogue has no title for the message";
  auto session = session_for_this_test();
  session->set_language(GetParam().locale);
  Process dialog = session->start("nagiroo.scr", {"/c"});
  const auto window = session->wait_for_window(kDialogTitle);
  ASSERT_TRUE(window) << dialog.output();
  ASSERT_EQ(session->run("win_probe.exe", {"volatile-key", "Software\\Mopeton"}), 0);
  // The first click on the grey brings the dialog the input (there is no window manager), so
  // the clicks on the controls are not taken for it.
  for (const auto& [x, y] : {std::pair{2, 2}, kIgnoreMouseBox, kOk}) {
    session->input({"mousemove", std::to_string(window->x + x), std::to_string(window->y + y)});
    session->input({"click", "1"});
  }
  const auto box = session->wait_for_window(title, 15s);
  ASSERT_TRUE(box) << dialog.output();
  std::string output;
  ASSERT_EQ(measure_text_sizes(*session, title, output), 0) << output;
  save_png(session->screenshot(box->x, box->y, box->width, box->height),
           session->dir() / "save-failed.png");
  const std::vector<MeasuredCaption> measured = parse_text_sizes(output);
  bool told = false;
  std::string texts;
  std::string lacking;  // the captions with characters their face has no glyph for
  for (const MeasuredCaption& c : measured) {
    texts += c.caption;
    if (c.missing != 0) lacking += "\"" + c.caption + "\" in " + c.face + " lacks glyphs\n";
    told = told ||
           (c.caption.starts_with(first_line) &&
            c.caption.find("HKEY_CURRENT_USER\\Software\\Mopeton\\Option") != std::string::npos);
  }
  EXPECT_TRUE(told) << first_line << "\n" << output;
  session->run("win_probe.exe", {"close", title});
  EXPECT_TRUE(session->wait_for_no_window(title, 10s));
  session->run("win_probe.exe", {"close", kDialogTitle});
  EXPECT_EQ(dialog.wait_for_exit(10s), 0);
  if (lacking.empty()) return;
  // The message box is the system's own, drawn in the system's message font. Wine 10's is
  // Tahoma in every language, linked for Chinese to faces of Windows (SimSun, Microsoft YaHei
  // UI) that a Debian system lacks, so every program's message box there shows these
  // characters as boxes. win_probe draws the same texts in that font, without the saver.
  std::string drawn;
  session->run("win_probe.exe", {"message-glyphs", texts}, &drawn);
  int boxes = 0;
  const auto at = drawn.find(" missing ");
  if (at != std::string::npos) boxes = std::stoi(drawn.substr(at + 9));
  ASSERT_NE(at, std::string::npos) << drawn;
  if (boxes > 0) {
    GTEST_SKIP() << session->wine_version() << " draws " << boxes << " of these characters "
                 << "as boxes in its own message font (" << drawn.substr(0, drawn.find('\n'))
                 << "; a fault of that Wine, not of the saver):\n"
                 << lacking;
  }
  // The face lacks them, but the faces it is linked to (the tests' prefix links SimSun to
  // WenQuanYi Micro Hei) draw every one.
  RecordProperty("drawn_through_font_links", lacking);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogLanguageSaveTest,
                         ::testing::Values(Language{"German", "de_DE.UTF-8", "de"},
                                           Language{"SimplifiedChinese", "zh_CN.UTF-8", "zh_CN"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The Japanese dialog as nagiroo.scr showed it before the catalogues, to compare with: made by
// building commit 33e2f23 (the last one before them) with `cmake --preset windows` in a folder
// of its own, and running this test program with NAGIROO_REFERENCE_SCR set to that
// nagiroo.scr, FONTCONFIG_FILE to the tests' (build/tests/fonts/fonts.conf, as ctest sets it)
// and --gtest_filter=JapaneseDialogTest.DISABLED_MakeTheReference
// --gtest_also_run_disabled_tests, which shoots it exactly as the comparison below shoots the
// dialog of today's build.
const std::filesystem::path kJapaneseReference =
    std::filesystem::path(NAGIROO_WINE_REFERENCE_DIR) / "dialog_japanese.png";

// The dialog's client area under ja_JP.UTF-8, its window activated by a click on the grey at
// (2, 2), as a Japanese user sees it on opening the settings.
Surface japanese_dialog(WineSession& session) {
  session.set_language("ja_JP.UTF-8");
  Process dialog = session.start("nagiroo.scr", {"/c"});
  const auto window = session.wait_for_window(kDialogTitle);
  EXPECT_TRUE(window) << dialog.output();
  if (!window) return {};
  session.input({"mousemove", std::to_string(window->x + 2), std::to_string(window->y + 2)});
  session.input({"click", "1"});
  std::this_thread::sleep_for(500ms);
  return session.screenshot(window->x, window->y, window->width, window->height);
}

// The mascot swaps its two pictures every 150 ms: which one `shot` shows (0: neither).
constexpr Rect kMascotBox{8, 104, 49, 49};
int mascot_pose(const Surface& shot, const Surface poses[2]) {
  Surface box(kMascotBox.w, kMascotBox.h);
  for (int y = 0; y < kMascotBox.h; ++y) {
    for (int x = 0; x < kMascotBox.w; ++x) {
      box.set_pixel(x, y, shot.pixel(kMascotBox.x + x, kMascotBox.y + y));
    }
  }
  for (int pose = 0; pose < 2; ++pose) {
    if (differing_pixels(box, poses[pose]) == 0) return pose + 1;
  }
  return 0;
}

// The speed bar's box in the dialog's client area. Its arrows, thumb and track are Wine's own
// drawing, which changes with Wine's version (Wine 10 draws the arrow buttons and the thumb
// otherwise than Wine 8); its place, size and value are DialogTest's.
Rect speed_bar_box() {
  for (const ControlSpec& design : kDialogControls) {
    if (design.id == DialogControl::speed_bar) {
      return control_box(design, kTwipsPerPixel, kTwipsPerPixel);
    }
  }
  return {};
}

TEST(JapaneseDialogTest, IsPixelForPixelWhatItWasBeforeTheCatalogues) {
  const Surface poses[2] = {decode_bmp(embedded_asset("mascot_1.bmp")).surface,
                            decode_bmp(embedded_asset("mascot_2.bmp")).surface};
  Surface expected = read_picture_file(kJapaneseReference.string());
  auto session = session_for_this_test();
  const Surface shot = japanese_dialog(*session);
  save_png(shot, session->dir() / "dialog-japanese.png");
  ASSERT_EQ(shot.width(), expected.width());
  ASSERT_EQ(shot.height(), expected.height());
  // The reference shows the mascot in the picture it had then; it takes the one shown now.
  const int pose = mascot_pose(shot, poses);
  ASSERT_NE(pose, 0) << "the mascot box shows neither picture";
  ASSERT_NE(mascot_pose(expected, poses), 0) << "the reference's mascot box";
  for (int y = 0; y < kMascotBox.h; ++y) {
    for (int x = 0; x < kMascotBox.w; ++x) {
      expected.set_pixel(kMascotBox.x + x, kMascotBox.y + y, poses[pose - 1].pixel(x, y));
    }
  }
  // What Wine draws itself is left out of the comparison.
  const Rect bar = speed_bar_box();
  ASSERT_GT(bar.w, 0);
  for (int y = bar.y; y < bar.y + bar.h; ++y) {
    for (int x = bar.x; x < bar.x + bar.w; ++x) expected.set_pixel(x, y, shot.pixel(x, y));
  }
  EXPECT_EQ(differing_pixels(shot, expected), 0)
      << "see " << (session->dir() / "dialog-japanese.png") << " and " << kJapaneseReference;
}

TEST(JapaneseDialogTest, DISABLED_MakeTheReference) {
  const char* old_scr = std::getenv("NAGIROO_REFERENCE_SCR");
  ASSERT_NE(old_scr, nullptr) << "set NAGIROO_REFERENCE_SCR to the nagiroo.scr to shoot";
  auto session = session_for_this_test();
  std::filesystem::copy_file(old_scr, session->run_dir() / "nagiroo.scr",
                             std::filesystem::copy_options::overwrite_existing);
  const Surface shot = japanese_dialog(*session);
  ASSERT_GT(shot.width(), 0);
  std::filesystem::create_directories(kJapaneseReference.parent_path());
  save_png(shot, kJapaneseReference);
}

}  // namespace
}  // namespace nagiroo::wine_test
