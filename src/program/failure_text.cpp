#include "program/failure_text.h"

#include <new>

#include "engine/bmp_decoder.h"
#include "engine/checked_narrow.h"
#include "program/translation.h"

namespace nagiroo {

std::string failure_text(const std::exception& error) {
  if (dynamic_cast<const NarrowingError*>(&error) != nullptr) {
    // TRANSLATORS: {reason} is the engine's own English words, such as "value 40000 does not
    // fit 16 bits": a screen or a window larger than the scene's numbers can hold.
    return fill_in(tr("too large for the animation: {reason}"), {{"reason", error.what()}});
  }
  if (dynamic_cast<const PictureError*>(&error) != nullptr) {
    // TRANSLATORS: {reason} is the engine's own English words about a picture built into the
    // program, such as "BMP file is truncated".
    return fill_in(tr("a built-in picture is unusable: {reason}"), {{"reason", error.what()}});
  }
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return tr("out of memory");
  return error.what();
}

}  // namespace nagiroo
