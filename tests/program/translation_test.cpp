/*
 * Checks the two steps that make a message: looking up its translation, with English as the
 * fallback, and filling named values into its braces.
 */
#include "program/translation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace nagiroo {
namespace {

struct FillInCase {
  const char* text;
  const char* expected;
};

class FillIn : public ::testing::TestWithParam<FillInCase> {};

// The value for file itself contains {reason}, which must come out untouched: inserted text is not
// searched again.
TEST_P(FillIn, ReplacesNamedValuesInAnyOrder) {
  EXPECT_EQ(fill_in(GetParam().text, {{"file", "/tmp/a{reason}b"}, {"reason", "full"}}),
            GetParam().expected);
}

// Braces that name no given value, or are never closed, stay as they are.
INSTANTIATE_TEST_SUITE_P(Texts, FillIn,
                         ::testing::Values(FillInCase{"cannot write {file}: {reason}",
                                                      "cannot write /tmp/a{reason}b: full"},
                                           FillInCase{"{reason} ({file})",
                                                      "full (/tmp/a{reason}b)"},
                                           FillInCase{"{reason}{reason}", "fullfull"},
                                           FillInCase{"no values", "no values"},
                                           FillInCase{"{unknown} {file", "{unknown} {file"},
                                           FillInCase{"{}{", "{}{"}, FillInCase{"", ""}));

// A null result means the catalogue lacks the text, and tr then returns the English it was given.
const char* german(const char* english) {
  if (std::strcmp(english, "Speed") == 0) return "Tempo";
  if (std::strcmp(english, "Slow") == 0) return "";  // an empty translation means none
  return nullptr;
}

TEST(Translation, UsesTheInstalledCatalogueAndFallsBackToEnglish) {
  EXPECT_STREQ(tr("Speed"), "Speed");
  use_catalogue(&german);
  EXPECT_STREQ(tr("Speed"), "Tempo");
  EXPECT_STREQ(tr("Slow"), "Slow");
  EXPECT_STREQ(tr("Fast"), "Fast");
  EXPECT_STREQ(tr(""), "");
  // The catalogue is shared by the whole process, so it is removed again for the tests that
  // follow.
  use_catalogue(nullptr);
  EXPECT_STREQ(tr("Speed"), "Speed");
}

}  // namespace
}  // namespace nagiroo
