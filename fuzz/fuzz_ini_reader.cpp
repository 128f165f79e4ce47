// Any settings file text through the INI reader and writer: writing a value and reading it back
// gives the value, and every other key of the file reads as before.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux_services/ini_settings_store.h"

namespace {

constexpr std::array<std::string_view, 3> kSections{"Option", "option", "Other"};
constexpr std::array<std::string_view, 5> kKeys{"mouse mode", "tiko speed", "kage mode",
                                                "Tiko Speed", "x"};

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A value as the store writes it: one line, no blanks at either end (and no comment, below).
std::string plain_value(std::string value) {
  std::string out;
  for (const char c : value)
    if (c != '\n' && c != '\r' && c != '\0') out += c;
  while (!out.empty() && (out.front() == ' ' || out.front() == '\t')) out.erase(0, 1);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

// The store refuses a value with a blank before a '#' or ';': that starts a comment, and the
// value would not read back as itself.
bool holds_a_comment(std::string_view value) {
  for (std::size_t i = 1; i < value.size(); ++i) {
    if ((value[i] == '#' || value[i] == ';') && (value[i - 1] == ' ' || value[i - 1] == '\t'))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string_view section = kSections[input.ConsumeIntegralInRange<std::size_t>(0, 2)];
  const std::string_view key = kKeys[input.ConsumeIntegralInRange<std::size_t>(0, 4)];
  const std::string value = plain_value(input.ConsumeRandomLengthString(40));
  const std::string text = input.ConsumeRemainingBytesAsString();
  if (holds_a_comment(value)) return 0;

  const std::string written = nagiroo::linux_entry::ini_with_value(text, section, key, value);
  if (nagiroo::linux_entry::ini_lookup(written, section, key) != value) std::abort();
  for (const std::string_view other_section : kSections) {
    for (const std::string_view other_key : kKeys) {
      if (same_name(other_section, section) && same_name(other_key, key)) continue;
      if (nagiroo::linux_entry::ini_lookup(written, other_section, other_key) !=
          nagiroo::linux_entry::ini_lookup(text, other_section, other_key))
        std::abort();
    }
  }
  // Writing the same value again changes nothing more.
  if (nagiroo::linux_entry::ini_with_value(written, section, key, value) != written) std::abort();
  return 0;
}
