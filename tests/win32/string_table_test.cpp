// The table nagiroo.scr looks its messages' strings up by (catalogue_string_ids.h, numbered from
// po/nagiroo.pot at build time, as the Windows build makes it). A message it lacks shows in
// English on Windows whatever the user's language: each message of the sources as they are
// now (xgettext at build time), of the template and of every catalogue must have an id.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalogue_file.h"
#include "catalogue_string_ids.h"

namespace nagiroo {
namespace {

const std::filesystem::path kPoDir = NAGIROO_PO_DIR;

bool has_id(const std::string& english) {
  for (const win32::CatalogueStringId& entry : win32::kCatalogueStringIds) {
    if (english == entry.english) return true;
  }
  return false;
}

struct Catalogue {
  std::string name;
  std::filesystem::path file;
};

void PrintTo(const Catalogue& catalogue, std::ostream* out) {
  *out << catalogue.name;
}

std::vector<Catalogue> every_catalogue() {
  std::vector<Catalogue> catalogues{{"sources", NAGIROO_SOURCES_POT},
                                    {"template", kPoDir / "nagiroo.pot"}};
  for (const std::string& language : catalogue_languages(kPoDir / "LINGUAS")) {
    catalogues.push_back({language, kPoDir / (language + ".po")});
  }
  return catalogues;
}

class StringTable : public ::testing::TestWithParam<Catalogue> {};

TEST_P(StringTable, NumbersEveryMessageOf) {
  const CatalogueFile catalogue = read_catalogue_file(GetParam().file);
  EXPECT_FALSE(catalogue.messages.empty()) << GetParam().file;
  for (const std::string& message : catalogue.messages) {
    EXPECT_TRUE(has_id(message)) << "\"" << message << "\" of " << GetParam().file
                                 << " has no Windows string: regenerate po/nagiroo.pot "
                                    "(the nagiroo-pot target)";
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogues, StringTable, ::testing::ValuesIn(every_catalogue()),
                         [](const auto& param_info) { return param_info.param.name; });

// String 1 is the name in the screen saver list, the same in every language: no message may
// take it, nor share its block of 16 (a block is looked up per language as a whole).
TEST(StringTable, IdsAreUniqueAndClearOfTheScreenSaverName) {
  std::set<unsigned> ids;
  for (const win32::CatalogueStringId& entry : win32::kCatalogueStringIds) {
    EXPECT_TRUE(ids.insert(entry.id).second) << entry.id << " twice";
    EXPECT_GE(entry.id, 16u) << entry.english;
    EXPECT_LT(entry.id, 65536u) << entry.english;
  }
}

}  // namespace
}  // namespace nagiroo
