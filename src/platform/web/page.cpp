/*
 * Bridges C++ to the page's `nagirooPage` JavaScript object. The EM_JS functions take plain ints
 * and pointers, and the wrappers in the namespace convert enums, bools and string views for them.
 * Strings cross as UTF-8, and text read back arrives as a heap copy that the reading wrapper
 * frees.
 */
#include "platform/web/page.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>

// The bodies are the page's JavaScript; EM_JS declares each as a C function.
// clang-format off
EM_JS(void, page_put_pixels, (int canvas, const void* rgba, int x, int y, int width, int height), {
  nagirooPage.putPixels(canvas, rgba, x, y, width, height);
});

EM_JS(void, page_show_pointer, (int canvas, int shown), {
  nagirooPage.showPointer(canvas, shown !== 0);
});

// A copy made with malloc, or 0 when there is none.
EM_JS(char*, page_read_storage, (const char* key, int length), {
  const text = nagirooPage.readStorage(UTF8ToString(key, length));
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});

EM_JS(int, page_write_storage, (const char* key, int key_length, const char* value,
                                int value_length), {
  return nagirooPage.writeStorage(UTF8ToString(key, key_length),
                                  UTF8ToString(value, value_length)) ? 1 : 0;
});
// clang-format on

namespace nagiroo::web {
namespace {

// The length goes along because a view need not end in a zero byte.
int length_of(std::string_view text) {
  return static_cast<int>(text.size());
}

}  // namespace

void put_canvas_pixels(PageCanvas canvas, const std::uint32_t* rgba, int x, int y, int width,
                       int height) {
  page_put_pixels(static_cast<int>(canvas), rgba, x, y, width, height);
}

void show_canvas_pointer(PageCanvas canvas, bool shown) {
  page_show_pointer(static_cast<int>(canvas), shown ? 1 : 0);
}

std::optional<std::string> read_local_storage(std::string_view key) {
  // The copy comes from `_malloc`, so `std::free` must release it; the unique_ptr does so even if
  // building the string throws.
  const std::unique_ptr<char, decltype(&std::free)> text(
      page_read_storage(key.data(), length_of(key)), &std::free);
  // Null means no text was found; a stored empty text still arrives as a one-byte copy and returns
  // an empty string, not nullopt.
  if (!text) return std::nullopt;
  return std::string(text.get());
}

bool write_local_storage(std::string_view key, std::string_view value) {
  return page_write_storage(key.data(), length_of(key), value.data(), length_of(value)) != 0;
}

}  // namespace nagiroo::web
