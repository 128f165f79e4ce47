/*
 * Checks the text shown to a user for different kinds of failure while a small German catalogue is
 * in use. Each case throws a real exception, and failure_text turns it into the sentence to
 * compare. The catalogue is set for the whole program, so the fixture installs it before a case
 * and removes it after.
 */
#include "program/failure_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

#include "engine/bmp_decoder.h"
#include "engine/checked_narrow.h"
#include "program/translation.h"

namespace nagiroo {
namespace {

// Looks a text up by its exact English wording, so rewording a sentence in the program needs the
// same change here. The {reason} mark has to survive translation, because the engine's words
// replace it. nullptr means there is no entry.
const char* german(const char* english) {
  if (std::strcmp(english, "too large for the animation: {reason}") == 0) {
    return "zu groß für die Animation: {reason}";
  }
  if (std::strcmp(english, "a built-in picture is unusable: {reason}") == 0) {
    return "ein eingebautes Bild ist unbrauchbar: {reason}";
  }
  if (std::strcmp(english, "out of memory") == 0) return "nicht genug Speicher";
  return nullptr;
}

struct FailureCase {
  const char* name;
  std::function<void()> fail;
  const char* says;  // under the German catalogue above
};

class FailureText : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override { use_catalogue(&german); }
  // Without this, tests that run later in the same process would still get German.
  void TearDown() override { use_catalogue(nullptr); }
};

// The engine's English words come inside a sentence of the user's language; the words of
// everything else were the user's already.
TEST_P(FailureText, PutsTheEnginesWordsInASentenceOfTheUsersLanguage) {
  try {
    GetParam().fail();
    // Reached only if nothing was thrown; otherwise a missing error would pass unnoticed.
    FAIL() << "no error";
  } catch (const std::exception& error) {
    EXPECT_EQ(failure_text(error), GetParam().says);
  }
}

// 40000 is above 32767, the largest signed 16-bit value, and an empty file is too short to be a
// BMP. The last case is German already and must come back unchanged, with no sentence put round
// it. The names become parts of test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Errors, FailureText,
    ::testing::Values(
        FailureCase{"ANumberTooLargeForTheScene", [] { narrow16(40000); },
                    "zu groß für die Animation: value 40000 does not fit 16 bits"},
        FailureCase{"ABuiltInPicture", [] { decode_bmp({}); },
                    "ein eingebautes Bild ist unbrauchbar: BMP file is truncated"},
        FailureCase{"NoMemory", [] { throw std::bad_alloc(); }, "nicht genug Speicher"},
        FailureCase{"AFrontEndsOwnWords", [] { throw std::runtime_error("schon übersetzt"); },
                    "schon übersetzt"}),
    [](const auto& failure) { return std::string(failure.param.name); });

}  // namespace
}  // namespace nagiroo
