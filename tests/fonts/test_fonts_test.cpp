// The fonts the tests draw text in: only the faces of their own folder, whatever else this
// machine has, and among them a sans-serif face for the language of every catalogue.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace nagiroo {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

class TestFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* file = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(file, nullptr) << "no FONTCONFIG_FILE: run the tests through ctest";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    ASSERT_TRUE(FcInit());
  }
};

TEST_F(TestFonts, AreTheFacesOfTheirFolderOnly) {
  const std::filesystem::path folder = NAGIROO_TEST_FACES_DIR;
  FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
  ASSERT_NE(fonts, nullptr);
  ASSERT_GT(fonts->nfont, 0) << "no face at all";
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    ASSERT_EQ(FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file), FcResultMatch);
    EXPECT_EQ(std::filesystem::path(reinterpret_cast<const char*>(file)).parent_path(), folder)
        << file;
  }
}

class TestFontsOfALanguage : public TestFonts, public ::testing::WithParamInterface<std::string> {};

// fontconfig's sans-serif face for the language has the language's letters: those of the
// language in its country ("zh-cn"), or of the language itself where fontconfig knows no
// letters of its own for the country ("pt" for "pt-br").
TEST_P(TestFontsOfALanguage, HaveASansSerifFaceWithItsLetters) {
  const std::string language = GetParam();
  const std::string pattern_text = "sans-serif:lang=" + language;
  Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str())));
  ASSERT_TRUE(pattern);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  ASSERT_TRUE(match) << pattern_text;
  FcChar8* family = nullptr;
  FcPatternGetString(match.get(), FC_FAMILY, 0, &family);
  FcLangSet* letters = nullptr;
  ASSERT_EQ(FcPatternGetLangSet(match.get(), FC_LANG, 0, &letters), FcResultMatch);
  const auto has = [&](const std::string& name) {
    return FcLangSetHasLang(letters, reinterpret_cast<const FcChar8*>(name.c_str())) == FcLangEqual;
  };
  EXPECT_TRUE(has(language) || has(language.substr(0, language.find('-'))))
      << pattern_text << " gives " << (family != nullptr ? reinterpret_cast<char*>(family) : "");
}

// English and the languages of po/LINGUAS, named as fontconfig names them ("pt-br").
std::vector<std::string> catalogue_languages() {
  std::vector<std::string> languages{"en"};
  std::istringstream words(NAGIROO_LANGUAGES);
  for (std::string word; words >> word;) {
    std::ranges::replace(word, '_', '-');
    std::ranges::transform(word, word.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    languages.push_back(word);
  }
  return languages;
}

INSTANTIATE_TEST_SUITE_P(Catalogues, TestFontsOfALanguage,
                         ::testing::ValuesIn(catalogue_languages()), [](const auto& param_info) {
                           std::string name = param_info.param;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace nagiroo
