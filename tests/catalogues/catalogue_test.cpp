// Each language's catalogue is complete and sound: every message of the template translated,
// none fuzzy, each translation with exactly its English text's {placeholders}, and a header that
// names its translator. (msgfmt --check alone passes an empty catalogue.)
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalogues/compiled_catalogue.h"
#include "reliability/child_process.h"

namespace nagiroo::catalogues {
namespace {

using reliability::ChildResult;
using reliability::run_child;
using reliability::Scratch;

std::string po_file(const std::string& language) {
  return std::string(NAGIROO_PO_DIR) + "/" + language + ".po";
}

std::set<std::string> placeholders(const std::string& text) {
  static const std::regex kPlaceholder(R"(\{[a-z_]+\})");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder);
       it != std::sregex_iterator(); ++it) {
    found.insert(it->str());
  }
  return found;
}

class Catalogue : public ::testing::TestWithParam<std::string> {
 protected:
  ChildResult run(const std::vector<std::string>& argv) { return run_child(argv, scratch_.path()); }

 private:
  Scratch scratch_;
};

TEST_P(Catalogue, TranslatesEveryMessageOfTheTemplateAndNoneIsFuzzy) {
  const std::string po = po_file(GetParam());
  // Every English text of the template has a translation here that is neither empty nor fuzzy.
  const ChildResult compared =
      run({NAGIROO_MSGCMP, po, std::string(NAGIROO_PO_DIR) + "/nagiroo.pot"});
  EXPECT_EQ(compared.exit_code, 0) << compared.err;
  // And the two kinds of gap by name, so that a failure says what to translate.
  const ChildResult untranslated = run({NAGIROO_MSGATTRIB, "--untranslated", "--no-location", po});
  EXPECT_EQ(untranslated.exit_code, 0) << untranslated.err;
  EXPECT_EQ(untranslated.out, "") << "untranslated in " << po;
  const ChildResult fuzzy = run({NAGIROO_MSGATTRIB, "--only-fuzzy", "--no-location", po});
  EXPECT_EQ(fuzzy.exit_code, 0) << fuzzy.err;
  EXPECT_EQ(fuzzy.out, "") << "fuzzy in " << po;
}

TEST_P(Catalogue, EachTranslationHasExactlyThePlaceholdersOfItsEnglishText) {
  const auto messages = read_compiled_catalogue(compiled_catalogue_file(GetParam()));
  ASSERT_TRUE(messages) << compiled_catalogue_file(GetParam());
  ASSERT_GT(messages->size(), 1U);
  for (const auto& [english, translated] : *messages) {
    if (english.empty()) continue;  // the header
    EXPECT_EQ(placeholders(translated), placeholders(english))
        << "\"" << english << "\" is \"" << translated << "\"";
  }
}

TEST_P(Catalogue, NamesItsTranslatorAndLanguageInItsHeader) {
  const auto messages = read_compiled_catalogue(compiled_catalogue_file(GetParam()));
  ASSERT_TRUE(messages);
  const std::string header = messages->at("");
  EXPECT_NE(header.find("Language: " + GetParam() + "\n"), std::string::npos) << header;
  EXPECT_NE(header.find("Content-Type: text/plain; charset=UTF-8\n"), std::string::npos) << header;
  const std::size_t translator = header.find("Last-Translator: ");
  ASSERT_NE(translator, std::string::npos) << header;
  const std::string who = header.substr(translator, header.find('\n', translator) - translator);
  EXPECT_EQ(who.find("FULL NAME"), std::string::npos) << who;
  EXPECT_GT(who.size(), std::string("Last-Translator: ").size()) << who;
}

INSTANTIATE_TEST_SUITE_P(Languages, Catalogue,
                         ::testing::ValuesIn(catalogue_languages(NAGIROO_LANGUAGES)),
                         [](const auto& language) { return language.param; });

}  // namespace
}  // namespace nagiroo::catalogues
