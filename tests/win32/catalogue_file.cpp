/*
 * Reads a catalogue through libgettextpo into plain maps and lists, which stay valid once the
 * library's own structures are freed. The library reports its problems through the two callbacks,
 * which print them and end the process on a fatal one. The two lookups afterwards work on the
 * filled maps alone.
 */
#include "catalogue_file.h"

#include <gettext-po.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nagiroo {
namespace {

void report(int severity, const char* filename, std::size_t line, const char* text) {
  if (severity == PO_SEVERITY_WARNING) return;  // e.g. the template's placeholder charset
  std::fprintf(stderr, "%s:%zu: %s\n", filename != nullptr ? filename : "(catalogue)", line, text);
  if (severity == PO_SEVERITY_FATAL_ERROR) std::exit(1);  // libgettextpo: must not return
}

void one_problem(int severity, po_message_t, const char* filename, std::size_t line, std::size_t,
                 int, const char* text) {
  report(severity, filename, line, text);
}

void two_problems(int severity, po_message_t, const char* filename1, std::size_t line1, std::size_t,
                  int, const char* text1, po_message_t, const char*, std::size_t, std::size_t, int,
                  const char* text2) {
  // The library hands over two related messages here; they are joined into one line at the first
  // one's place.
  report(severity, filename1, line1, (std::string(text1) + " " + text2).c_str());
}

}  // namespace

std::string CatalogueFile::text_of(const std::string& english) const {
  const auto found = translations.find(english);
  return found != translations.end() ? found->second : english;
}

std::vector<std::string> CatalogueFile::messages_of(const std::string& source) const {
  std::vector<std::string> found;
  for (const std::string& english : messages) {
    // at() relies on read_catalogue_file having made an entry in sources for each message, even
    // one without references.
    const std::vector<std::string>& files = sources.at(english);
    if (std::find(files.begin(), files.end(), source) != files.end()) found.push_back(english);
  }
  return found;
}

CatalogueFile read_catalogue_file(const std::filesystem::path& path) {
  const po_xerror_handler handler{one_problem, two_problems};
  po_file_t file = po_file_read(path.c_str(), &handler);
  if (file == nullptr) {
    std::fprintf(stderr, "cannot read the catalogue %s\n", path.c_str());
    std::exit(1);
  }
  CatalogueFile catalogue;
  po_message_iterator_t messages = po_message_iterator(file, nullptr);
  while (po_message_t message = po_next_message(messages)) {
    const std::string english = po_message_msgid(message);
    // The header is the entry with the empty msgid, so this one test drops it.
    if (english.empty() || po_message_is_obsolete(message)) continue;
    catalogue.messages.push_back(english);
    // The lookup itself creates the entry, which messages_of needs even when the loop below adds
    // nothing.
    std::vector<std::string>& files = catalogue.sources[english];
    for (int i = 0; po_filepos_t place = po_message_filepos(message, i); ++i) {
      files.push_back(po_filepos_file(place));
    }
    const std::string translated = po_message_msgstr(message);
    // A fuzzy or empty translation is left out, so that text_of falls back to the English text.
    if (!translated.empty() && !po_message_is_fuzzy(message)) {
      catalogue.translations[english] = translated;
    }
  }
  po_message_iterator_free(messages);
  po_file_free(file);
  return catalogue;
}

std::vector<std::string> catalogue_languages(const std::filesystem::path& linguas) {
  std::ifstream in(linguas);
  std::vector<std::string> languages;
  std::string line;
  while (std::getline(in, line)) {
    // Only a # in the first column makes a comment; other lines may name several languages, parted
    // by blanks.
    if (line.starts_with('#')) continue;
    std::istringstream words(line);
    std::string language;
    while (words >> language) languages.push_back(language);
  }
  return languages;
}

}  // namespace nagiroo
