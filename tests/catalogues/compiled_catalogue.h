// A compiled catalogue (a GNU .mo file) read into memory, for the tests: what a program shows
// in that language, exactly as glibc's gettext finds it.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nagiroo::catalogues {

// The 32-bit word at `at` of a .mo file's bytes, in the machine's byte order as msgfmt writes
// it, and its replacement: for tests that spoil a catalogue's header or tables.
inline std::uint32_t word_at(const std::vector<unsigned char>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

inline void set_word(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
}

// Every English text (msgid) of the file with its translation; the header is the entry of "".
// nullopt when the file is not a .mo file.
inline std::optional<std::map<std::string, std::string>> read_compiled_catalogue(
    const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  const auto word = [&](std::size_t at) -> std::optional<std::uint32_t> {
    if (at + 4 > bytes.size()) return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);  // msgfmt writes the machine's byte order
    return value;
  };
  const auto text = [&](std::uint32_t table, std::uint32_t i) -> std::optional<std::string> {
    const auto length = word(table + 8 * i);
    const auto offset = word(table + 8 * i + 4);
    if (!length || !offset || std::size_t{*offset} + *length > bytes.size()) return std::nullopt;
    return std::string(bytes.data() + *offset, *length);
  };
  const auto magic = word(0);
  const auto count = word(8);
  const auto originals = word(12);
  const auto translations = word(16);
  if (!magic || *magic != 0x950412deU || !count || !originals || !translations) return std::nullopt;
  std::map<std::string, std::string> messages;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto english = text(*originals, i);
    const auto translated = text(*translations, i);
    if (!english || !translated) return std::nullopt;
    messages[*english] = *translated;
  }
  return messages;
}

// The languages of po/LINGUAS, as the build passes them ("ja de ...").
inline std::vector<std::string> catalogue_languages(const std::string& listed) {
  std::vector<std::string> languages;
  std::string word;
  for (const char c : listed + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      languages.push_back(word);
      word.clear();
    }
  }
  return languages;
}

inline std::filesystem::path compiled_catalogue_file(const std::string& language) {
  return std::filesystem::path(NAGIROO_LOCALE_DIR) / language / "LC_MESSAGES" / "nagiroo.mo";
}

}  // namespace nagiroo::catalogues
