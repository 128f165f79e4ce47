#include "platform/win32/user_language.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue_string_ids.h"
#include "platform/win32/text.h"
#include "program/translation.h"

namespace nagiroo::win32 {
namespace {

// The chosen language's text of each message of kCatalogueStringIds; empty where its table
// has none. Filled once at start-up, read by tr() for the rest of the program.
std::array<std::string, kCatalogueStringIds.size()> translations;
std::optional<LANGID> chosen_language;

// A string table resource holds a block of 16 strings, each its length and UTF-16 units.
WORD string_block(unsigned id) {
  return static_cast<WORD>(id / 16 + 1);
}

std::wstring string_in_language(HINSTANCE instance, unsigned id, LANGID language) {
  HRSRC found = FindResourceExW(instance, RT_STRING, MAKEINTRESOURCEW(string_block(id)), language);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(instance, found);
  const auto* units = loaded != nullptr ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
  if (units == nullptr) return {};
  const std::size_t size = SizeofResource(instance, found) / sizeof(WCHAR);
  std::size_t at = 0;
  for (unsigned skipped = 0; skipped < id % 16 && at < size; ++skipped) at += 1 + units[at];
  if (at >= size || at + 1 + units[at] > size) return {};
  return std::wstring(units + at + 1, units[at]);
}

BOOL CALLBACK note_language(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
  reinterpret_cast<std::vector<LANGID>*>(found)->push_back(language);
  return TRUE;
}

// The languages that have a table: those of the first message's block.
std::vector<LANGID> table_languages(HINSTANCE instance) {
  std::vector<LANGID> languages;
  if (kCatalogueStringIds.empty()) return languages;
  EnumResourceLanguagesW(instance, RT_STRING,
                         MAKEINTRESOURCEW(string_block(kCatalogueStringIds.front().id)),
                         note_language, reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

const char* look_up_in_table(const char* english) {
  for (std::size_t i = 0; i < kCatalogueStringIds.size(); ++i) {
    if (std::strcmp(kCatalogueStringIds[i].english, english) == 0) {
      return translations[i].empty() ? nullptr : translations[i].c_str();
    }
  }
  return nullptr;
}

}  // namespace

std::optional<LANGID> matching_language(LANGID user, std::span<const LANGID> available) {
  for (const LANGID language : available) {
    if (language == user) return language;
  }
  for (const LANGID language : available) {
    if (PRIMARYLANGID(language) == PRIMARYLANGID(user)) return language;
  }
  return std::nullopt;
}

void use_user_language(HINSTANCE instance) {
  const std::vector<LANGID> available = table_languages(instance);
  chosen_language = matching_language(GetUserDefaultUILanguage(), available);
  if (!chosen_language) {
    use_catalogue(nullptr);
    return;
  }
  for (std::size_t i = 0; i < kCatalogueStringIds.size(); ++i) {
    translations[i] =
        narrow(string_in_language(instance, kCatalogueStringIds[i].id, *chosen_language));
  }
  use_catalogue(&look_up_in_table);
}

std::optional<LANGID> catalogue_language() {
  return chosen_language;
}

}  // namespace nagiroo::win32
