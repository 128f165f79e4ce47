/*
 * Translates text through one process-wide lookup function and fills named values into it. The
 * release store in use_catalogue pairs with the acquire load in tr(), so a thread that sees a new
 * lookup also sees what was set up before it was installed.
 */
#include "program/translation.h"

#include <atomic>

namespace nagiroo {
namespace {

std::atomic<CatalogueLookup> current_lookup{nullptr};

}  // namespace

const char* tr(const char* english) {
  const CatalogueLookup lookup = current_lookup.load(std::memory_order_acquire);
  if (lookup == nullptr || english == nullptr || *english == '\0') return english;
  const char* translated = lookup(english);
  return translated != nullptr && *translated != '\0' ? translated : english;
}

void use_catalogue(CatalogueLookup lookup) {
  current_lookup.store(lookup, std::memory_order_release);
}

std::string fill_in(std::string_view text, std::initializer_list<TextValue> values) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const TextValue* found = nullptr;
    for (const TextValue& v : values) {
      // The loop runs on after a match, so the last value wins when a name is given twice.
      if (v.name == name) found = &v;
    }
    if (found != nullptr) {
      // The scan goes on in text, so braces inside a value are not expanded.
      out.append(found->value);
      at = close + 1;
    } else {
      // Only the brace is copied and the scan resumes right after it, so in "{a {name}" the inner
      // name is still found.
      out.push_back('{');
      at = open + 1;
    }
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace nagiroo
