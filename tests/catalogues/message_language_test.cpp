// The language of nagiroo's messages is the user's, chosen as every glibc program's is:
// LANGUAGE (under any locale but C, and from glibc 2.41 on but C.UTF-8 as well), LC_ALL,
// LC_MESSAGES, LANG. A usage error and a problem with a settings file (~/.xscreensaver), run as
// a user would, read exactly as the catalogue of the chosen language says, and in English under
// the C locale.
#include <gtest/gtest.h>

#include <iconv.h>
#include <libintl.h>
#include <locale.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogues/compiled_catalogue.h"
#include "program/translation.h"
#include "reliability/child_process.h"

namespace nagiroo::catalogues {
namespace {

using reliability::ChildResult;
using reliability::Scratch;

// The locale each catalogue's language is tried under (scripts/install-deps generates them).
const std::map<std::string, std::string> kLocaleOf = {
    {"ja", "ja_JP.UTF-8"}, {"de", "de_DE.UTF-8"},    {"fr", "fr_FR.UTF-8"},
    {"es", "es_ES.UTF-8"}, {"pt_BR", "pt_BR.UTF-8"}, {"zh_CN", "zh_CN.UTF-8"}};

struct LanguageChoice {
  std::string name;
  std::vector<std::string> environment;  // NAME=value, and nothing else
  std::string language;                  // the catalogue it picks; empty for English
  // LANGUAGE under a locale where glibc versions differ: `language` only where this glibc's
  // own gettext takes it there, English elsewhere.
  bool as_glibc_takes_it = false;
};

void PrintTo(const LanguageChoice& choice, std::ostream* out) {
  *out << choice.name;
}

std::vector<LanguageChoice> language_choices() {
  std::vector<LanguageChoice> choices;
  for (const std::string& language : catalogue_languages(NAGIROO_LANGUAGES)) {
    const auto found = kLocaleOf.find(language);
    const std::string locale = found != kLocaleOf.end() ? found->second : "(no locale known)";
    choices.push_back({"Lang_" + language, {"LANG=" + locale}, language});
    // LANGUAGE comes before the locale's own language.
    const std::string other_locale = language == "de" ? "fr_FR.UTF-8" : "de_DE.UTF-8";
    choices.push_back({"Language_" + language + "_OverLang",
                       {"LANG=" + other_locale, "LANGUAGE=" + language},
                       language});
  }
  choices.push_back({"LcMessagesOverLang", {"LANG=es_ES.UTF-8", "LC_MESSAGES=fr_FR.UTF-8"}, "fr"});
  choices.push_back({"LcAllCOverEverything", {"LC_ALL=C", "LANG=de_DE.UTF-8", "LANGUAGE=de"}, ""});
  // glibc honours LANGUAGE only under a locale other than C. From 2.41 on (Debian 13) it
  // ignores it under C.UTF-8 as well, where 2.36 (Debian 12) takes it: nagiroo speaks as
  // every program of the system does there.
  choices.push_back({"LanguageUnderThePlainCLocale", {"LANG=C", "LANGUAGE=fr"}, ""});
  choices.push_back({"LanguageUnderCUtf8AsGlibcTakesIt",
                     {"LANG=C.UTF-8", "LANGUAGE=fr"},
                     "fr",
                     /*as_glibc_takes_it=*/true});
  choices.push_back({"NoLocaleSet", {}, ""});
  return choices;
}

// Whether glibc's gettext, under `locale`, takes LANGUAGE=`language` for nagiroo's catalogues.
bool glibc_takes_language(const std::string& locale, const std::string& language) {
  bindtextdomain("nagiroo", NAGIROO_LOCALE_DIR);
  bind_textdomain_codeset("nagiroo", "UTF-8");
  locale_t probe = newlocale(LC_ALL_MASK, locale.c_str(), nullptr);
  if (probe == nullptr) return false;
  const locale_t before = uselocale(probe);
  setenv("LANGUAGE", language.c_str(), 1);
  // The empty text looks up the header of the catalogue taken.
  const std::string header = dgettext("nagiroo", "");
  unsetenv("LANGUAGE");
  uselocale(before);
  freelocale(probe);
  return header.find("\nLanguage: " + language + "\n") != std::string::npos;
}

class MessageLanguage : public ::testing::TestWithParam<LanguageChoice> {
 protected:
  void SetUp() override {
    for (const std::string& setting : GetParam().environment) {
      const std::string value = setting.substr(setting.find('=') + 1);
      if (!setting.starts_with("LANG=") && !setting.starts_with("LC_")) continue;
      locale_t locale = newlocale(LC_ALL_MASK, value.c_str(), nullptr);
      ASSERT_NE(locale, nullptr) << "the locale " << value
                                 << " is not installed: run scripts/install-deps test";
      freelocale(locale);
    }
    language_ = GetParam().language;
    if (GetParam().as_glibc_takes_it) {
      const bool taken = glibc_takes_language(value_of("LANG"), value_of("LANGUAGE"));
      RecordProperty("glibc_takes_LANGUAGE", taken ? "yes" : "no");
      if (!taken) language_.clear();
    }
    if (!language_.empty()) {
      const auto messages = read_compiled_catalogue(compiled_catalogue_file(language_));
      ASSERT_TRUE(messages) << compiled_catalogue_file(language_);
      catalogue_ = *messages;
    }
  }

  // The value the choice gives `name`; empty where it gives none.
  std::string value_of(const std::string& name) const {
    for (const std::string& setting : GetParam().environment) {
      if (setting.starts_with(name + "=")) return setting.substr(name.size() + 1);
    }
    return {};
  }

  // `english` as the chosen language's catalogue has it.
  std::string translated(const std::string& english) const {
    if (language_.empty()) return english;
    const auto found = catalogue_.find(english);
    EXPECT_NE(found, catalogue_.end()) << english;
    if (found == catalogue_.end()) return english;
    EXPECT_NE(found->second, english) << "not translated into " << language_;
    return found->second;
  }

  // nagiroo with the arguments, in an environment of the choice's variables and HOME only.
  ChildResult nagiroo(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"env", "-i", "HOME=" + home_.path().string()};
    argv.insert(argv.end(), GetParam().environment.begin(), GetParam().environment.end());
    argv.push_back(NAGIROO_BINARY);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return reliability::run_child(argv, output_.path());
  }

  const std::filesystem::path& home() const { return home_.path(); }

 private:
  std::string language_;  // the catalogue nagiroo must speak; empty for English
  std::map<std::string, std::string> catalogue_;
  Scratch home_;
  Scratch output_;
};

TEST_P(MessageLanguage, AUsageErrorIsInTheChosenLanguage) {
  const ChildResult run = nagiroo({"--mode", "7"});
  EXPECT_EQ(run.exit_code, 1);
  const std::string says =
      "nagiroo: " +
      fill_in(translated("{option} takes {lowest} to {highest}, "
                         "not '{value}'"),
              {{"option", "--mode"}, {"lowest", "0"}, {"highest", "2"}, {"value", "7"}});
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), says) << run.err;
  // The usage text follows, in the same language.
  EXPECT_NE(run.err.find(translated("show this text")), std::string::npos) << run.err;
}

TEST_P(MessageLanguage, AProblemWithASettingsFileIsInTheChosenLanguage) {
  const std::filesystem::path file = home() / ".xscreensaver";
  {
    std::ofstream out(file, std::ios::binary);
    out << "mode: random\n" << '\0' << "programs: \\\n";
  }
  const ChildResult run = nagiroo({"--add-to-xscreensaver"});
  EXPECT_EQ(run.exit_code, 1);
  const std::string says =
      "nagiroo: " +
      fill_in(translated("cannot add Nagiroo to {file}: {problem}; left it as it was"),
              {{"file", file.string()},
               {"problem", translated("it holds a NUL byte, so it is not a text file")}}) +
      "\n";
  EXPECT_EQ(run.err, says);
}

INSTANTIATE_TEST_SUITE_P(Choices, MessageLanguage, ::testing::ValuesIn(language_choices()),
                         [](const auto& choice) { return choice.param.name; });

// A locale whose character set is not UTF-8, as many Chinese and Japanese systems use.
struct NarrowLocale {
  const char* name;     // as LANG names it
  const char* source;   // localedef's locale source
  const char* charmap;  // its character set, as localedef and iconv name it
  const char* language;
};

void PrintTo(const NarrowLocale& locale, std::ostream* out) {
  *out << locale.name;
}

// `utf8` in `charset`, converted by iconv; nullopt where a character has no place in it.
std::optional<std::string> converted(const std::string& utf8, const char* charset) {
  iconv_t conversion = iconv_open(charset, "UTF-8");
  if (conversion == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(conversion, &in, &in_left, &to, &out_left);
  iconv_close(conversion);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

class MessageCharacterSet : public ::testing::TestWithParam<NarrowLocale> {};

// Under such a locale the messages come in its character set, as the terminal shows them, not
// as UTF-8 bytes that it would show as garbage. The locale is made for the test with localedef.
TEST_P(MessageCharacterSet, AMessageIsInTheLocalesCharacterSet) {
  const NarrowLocale& locale = GetParam();
  Scratch locales;
  Scratch home;
  // localedef warns that Shift_JIS is not ASCII compatible (exit 1) and makes the locale anyway.
  // GB18030's table is large: on a loaded machine localedef takes well over the usual 20 s,
  // and one cut short leaves a locale folder glibc does not take.
  const ChildResult made = reliability::collect(
      reliability::spawn({"localedef", "--no-warnings=ascii", "-c", "-f", locale.charmap, "-i",
                          locale.source, (locales.path() / locale.name).string()},
                         home.path()),
      home.path(), std::chrono::minutes(5));
  ASSERT_NE(made.exit_code, -2) << "localedef " << locale.name << ": " << made.err;
  ASSERT_TRUE(std::filesystem::is_directory(locales.path() / locale.name))
      << "localedef could not make " << locale.name << " (the package locales has the sources)";
  const auto catalogue = read_compiled_catalogue(compiled_catalogue_file(locale.language));
  ASSERT_TRUE(catalogue);
  const std::string english = "{option} takes {lowest} to {highest}, not '{value}'";
  ASSERT_TRUE(catalogue->contains(english));
  const auto expected = converted(
      "nagiroo: " +
          fill_in(catalogue->at(english),
                  {{"option", "--mode"}, {"lowest", "0"}, {"highest", "2"}, {"value", "7"}}),
      locale.charmap);
  ASSERT_TRUE(expected);

  const ChildResult run = reliability::run_child(
      {"env", "-i", "HOME=" + home.path().string(), "LOCPATH=" + locales.path().string(),
       std::string("LANG=") + locale.name, NAGIROO_BINARY, "--mode", "7"},
      home.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), *expected) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Locales, MessageCharacterSet,
                         ::testing::Values(NarrowLocale{"zh_CN.GB18030", "zh_CN", "GB18030",
                                                        "zh_CN"},
                                           NarrowLocale{"ja_JP.SJIS", "ja_JP", "SHIFT_JIS", "ja"}),
                         [](const auto& locale) {
                           return std::string(locale.param.source) + "_" + locale.param.charmap;
                         });

}  // namespace
}  // namespace nagiroo::catalogues
