// The settings dialog in each language of the catalogues, as `nagiroo /c` opens it under that
// locale: its captions, the faces they are drawn in, and under Japanese every pixel.

// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "picture_files/picture_decoder.h"
#include "platform/x11/fltk_fonts.h"
#include "settings_dialog/dialog_controls.h"

namespace nagiroo::x11test {
namespace {

constexpr int kTwipsPerPixel = 15;

struct DialogLanguage {
  const char* locale;
  const char* catalogue;  // its catalogue's Language: field; empty for English
  // A locale of another character set than UTF-8, made for the test: its character map and
  // its source, as localedef names them. FLTK takes UTF-8 all the same.
  const char* charmap = nullptr;
  const char* source = nullptr;
};

constexpr DialogLanguage kDialogLanguages[] = {
    {"C", ""},
    {"ja_JP.UTF-8", "ja"},
    {"de_DE.UTF-8", "de"},
    {"fr_FR.UTF-8", "fr"},
    {"es_ES.UTF-8", "es"},
    {"pt_BR.UTF-8", "pt_BR"},
    {"zh_CN.UTF-8", "zh_CN"},
    {"zh_CN.GB18030", "zh_CN", "GB18030", "zh_CN"},
};

// A catalogue's texts under a locale, looked up with gettext apart from the program.
class Catalogue {
 public:
  explicit Catalogue(const std::string& locale)
      : locale_(newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, locale.c_str(), nullptr)) {
    bindtextdomain("nagiroo", NAGIROO_LOCALE_DIR);
    bind_textdomain_codeset("nagiroo", "UTF-8");
  }
  ~Catalogue() {
    if (locale_ != nullptr) freelocale(locale_);
  }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  bool locale_exists() const { return locale_ != nullptr; }
  std::string text(const char* english) const {
    const locale_t before = uselocale(locale_);
    std::string text = dgettext("nagiroo", english);
    uselocale(before);
    return text;
  }
  // The Language: field of its header; empty where there is no catalogue.
  std::string language() const {
    std::istringstream header(text(""));
    for (std::string line; std::getline(header, line);) {
      if (line.rfind("Language: ", 0) == 0) return line.substr(10);
    }
    return {};
  }

 private:
  locale_t locale_;
};

// One line of nagiroo_dialog_probe's report (see dialog_probe.cpp).
struct DrawnCaption {
  int x, y, w, h;
  std::string face;
  int size;
  int width, height;
  int left, room;
  std::string missing;
  std::string caption;
};

std::vector<DrawnCaption> read_report(const std::filesystem::path& file) {
  std::vector<DrawnCaption> captions;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (line.ends_with('\t')) fields.emplace_back();
    if (fields.size() != 12) {
      ADD_FAILURE() << "bad report line: " << line;
      continue;
    }
    const auto number = [&](std::size_t i) { return std::stoi(fields[i]); };
    captions.push_back({number(0), number(1), number(2), number(3), fields[4], number(5), number(6),
                        number(7), number(8), number(9), fields[10], fields[11]});
  }
  return captions;
}

// A caption as the user reads it: FLTK holds an '@' doubled.
std::string as_read(std::string caption) {
  for (std::size_t at = caption.find("@@"); at != std::string::npos; at = caption.find("@@", at))
    caption.erase(at++, 1);
  return caption;
}

const ControlSpec* control_at(const DrawnCaption& drawn) {
  for (const ControlSpec& design : kDialogControls) {
    const DialogPosition at = dialog_position(design);
    if (at.left / kTwipsPerPixel == drawn.x && at.top / kTwipsPerPixel == drawn.y &&
        design.width / kTwipsPerPixel == drawn.w && design.height / kTwipsPerPixel == drawn.h &&
        !design.caption.empty()) {
      return &design;
    }
  }
  return nullptr;
}

class DialogInLanguage : public X11Test, public ::testing::WithParamInterface<DialogLanguage> {
 protected:
  // The test's own LANGUAGE would come before the locale in the catalogue's look-ups.
  void SetUp() override {
    if (const char* language = std::getenv("LANGUAGE")) saved_language_ = language;
    unsetenv("LANGUAGE");
    const DialogLanguage& language = GetParam();
    if (language.charmap != nullptr) {
      const std::filesystem::path made = locales() / language.locale;
      std::filesystem::create_directories(locales());
      const std::string command = std::string("localedef -c -f ") + language.charmap + " -i " +
                                  language.source + " " + made.string() + " >/dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      setenv("LOCPATH", locales().c_str(), 1);  // for newlocale here
    }
  }
  void TearDown() override {
    if (saved_language_) setenv("LANGUAGE", saved_language_->c_str(), 1);
    unsetenv("LOCPATH");
  }

  std::filesystem::path locales() const { return scratch() / "locales"; }

  // The environment nagiroo opens in for the language.
  Process::Environment language_environment() const {
    Process::Environment environment = in_language(GetParam().locale);
    if (GetParam().charmap != nullptr) environment["LOCPATH"] = locales().string();
    return environment;
  }

 private:
  std::optional<std::string> saved_language_;
};

// Every caption is its catalogue's text (the English under C), drawn in a face that has each
// of its characters, and fits its box in that face as FLTK measures it: from where FLTK starts
// it (after the check box or the option button's circle) to the inner edge of the box. The
// captions that stand as designed (the title, the version, the copyright and the mail) keep
// their designed face, the Japanese one, in every language; they are drawn as they always
// were, in the stand-in for the designed face, which runs wider than it: the version overruns
// its box as it always has.
TEST_P(DialogInLanguage, EveryCaptionIsTheCataloguesFitsItsBoxAndHasEveryGlyph) {
  const DialogLanguage& language = GetParam();
  const Catalogue catalogue(language.locale);
  ASSERT_TRUE(catalogue.locale_exists())
      << language.locale << " is not generated: run scripts/install-deps test";
  ASSERT_EQ(catalogue.language(), language.catalogue) << "the catalogue is not in the build";

  const std::filesystem::path report = scratch() / "report";
  Process probe({NAGIROO_DIALOG_PROBE, report.string()},
                nagiroo_environment(language_environment()));
  ASSERT_EQ(probe.wait_for_exit(20s), 0) << "the probe did not open and cancel the dialog";
  const std::vector<DrawnCaption> drawn = read_report(report);

  const std::string japanese_face = x11::japanese_face_available();
  std::set<DialogControl> seen;
  for (const DrawnCaption& caption : drawn) {
    const ControlSpec* design = control_at(caption);
    ASSERT_NE(design, nullptr) << "a caption no control has: " << caption.caption;
    SCOPED_TRACE(std::string(design->name) + " \"" + caption.caption + "\" in " + caption.face);
    EXPECT_TRUE(seen.insert(design->id).second) << "shown twice";
    const std::string english(design->caption);
    EXPECT_EQ(as_read(caption.caption),
              design->translated ? catalogue.text(english.c_str()) : english);
    EXPECT_EQ(caption.missing, "") << "characters the face has no glyph for";
    if (design->translated) {
      EXPECT_LE(caption.width, caption.room)
          << "wider than its box: from " << caption.left << " of " << caption.w << " pixels";
    } else {
      if (!japanese_face.empty()) {
        EXPECT_EQ(caption.face, japanese_face);
      }
      EXPECT_EQ(caption.size,
                x11::font_pixels(design->font.is_default() ? 9 : design->font.size_pt));
    }
  }
  for (const ControlSpec& design : kDialogControls) {
    if (!design.caption.empty()) {
      EXPECT_TRUE(seen.contains(design.id)) << design.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogInLanguage, ::testing::ValuesIn(kDialogLanguages),
                         [](const auto& test_case) {
                           std::string name = test_case.param.locale;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The system the tests run on, as /etc/os-release names it: "debian-12", "debian-13"; a suite
// with no version of its own by its code name ("debian-forky"). Empty when the file says
// neither.
std::string this_system() {
  std::map<std::string, std::string> fields;
  std::ifstream release("/etc/os-release");
  for (std::string line; std::getline(release, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    fields[line.substr(0, equals)] = value;
  }
  const std::string version =
      !fields["VERSION_ID"].empty() ? fields["VERSION_ID"] : fields["VERSION_CODENAME"];
  if (fields["ID"].empty() || version.empty()) return {};
  return fields["ID"] + "-" + version;
}

// Under Japanese the dialog is, to the pixel, what it was before its captions moved into the
// catalogues. reference/japanese-dialog-SYSTEM.png is that dialog as commit 33e2f23 (the last
// one with the Japanese captions in the control table) drew it under ja_JP.UTF-8 with
// kDialogShotSettings, on that system (this_system()), with IPA P Gothic
// (fonts-ipafont-gothic) standing in for the dialog's face: make-japanese-dialog-reference
// builds that commit in a temporary folder and takes the picture with
// nagiroo_dialog_screenshot, this harness. One a system: the glyphs are FreeType's and Xft's,
// and the title's synthetic bold italic differs between Debian 12's and 13's.
using DialogInJapanese = X11Test;

TEST_F(DialogInJapanese, EveryPixelIsAsItWasBeforeTheCatalogues) {
  if (x11::japanese_face_available() != "IPAPGothic") {
    GTEST_SKIP() << "the references were taken with IPAPGothic; this machine draws the dialog in '"
                 << x11::japanese_face_available() << "'";
  }
  const std::string system = this_system();
  const std::filesystem::path reference_file =
      std::filesystem::path(NAGIROO_REFERENCE_DIR) / ("japanese-dialog-" + system + ".png");
  if (system.empty() || !std::filesystem::exists(reference_file)) {
    GTEST_SKIP() << "no reference of the Japanese dialog for this system ('" << system
                 << "'): tests/x11/make-japanese-dialog-reference makes "
                 << reference_file.filename().string();
  }
  write_settings(config_home(), kDialogShotSettings);
  auto dialog = start_nagiroo({"/c"}, in_language("ja_JP.UTF-8"));
  const std::optional<ShownDialog> shown = wait_for_painted_dialog(display());
  ASSERT_TRUE(shown) << "the dialog did not show";
  const Surface reference = read_picture_file(reference_file.string());
  // The mascot waves: the screen matches once it shows the pose of the reference.
  EXPECT_TRUE(screen_shows(reference, shown->origin.first, shown->origin.second))
      << "against " << reference_file.filename().string();
}

}  // namespace
}  // namespace nagiroo::x11test
