/*
 * Shows the canvas's cursor for the arrow and hides it for any other shape.
 */
#include "platform/web/page_pointer.h"

namespace nagiroo::web {

void PagePointer::set_pointer(MousePointer pointer) {
  show_canvas_pointer(canvas_, pointer == MousePointer::arrow);
}

}  // namespace nagiroo::web
