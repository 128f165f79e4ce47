#include "platform/web/page_pointer.h"

#include "platform/web/page.h"

namespace nagiroo::web {

void PagePointer::set_pointer(MousePointer pointer) {
  show_canvas_pointer(pointer == MousePointer::arrow);
}

}  // namespace nagiroo::web
