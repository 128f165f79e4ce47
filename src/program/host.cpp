/*
 * Passes each window request on to the Host part that performs it, testing that part's pointer for
 * null first, so callers such as show_preview need no tests of their own.
 */
#include "program/host.h"

namespace nagiroo {

void show_saver_window(const Host& host) {
  if (host.visibility != nullptr) host.visibility->show();
}

void hide_saver_window(const Host& host) {
  if (host.visibility != nullptr) host.visibility->hide();
}

void show_saver_window_on_top(const Host& host) {
  if (host.visibility != nullptr) host.visibility->show_on_top();
}

void resize_saver_window(const Host& host, Size size) {
  if (host.placement != nullptr) host.placement->resize(size);
}

void move_saver_window(const Host& host, Point top_left) {
  if (host.placement != nullptr) host.placement->move(top_left);
}

void focus_saver_window(const Host& host) {
  if (host.keyboard_focus != nullptr) host.keyboard_focus->focus();
}

void place_focus_holder(const Host& host, const Rect& area) {
  if (host.focus_holder != nullptr) host.focus_holder->place_focus_holder(area);
}

void set_saver_pointer(const Host& host, MousePointer pointer) {
  if (host.pointer_shape != nullptr) host.pointer_shape->set_pointer(pointer);
}

Point caret_position(const Host& host) {
  return host.caret != nullptr ? host.caret->caret_position() : Point{0, 0};
}

std::vector<Monitor> host_monitors(const Host& host) {
  // The choice rests on the pointer alone: a list that is present has its answer returned
  // unchanged.
  if (host.monitor_list != nullptr) return host.monitor_list->monitors();
  const Size screen = host.screen.screen_size();
  // Scale and id keep Monitor's defaults, 1 and 0; a 1920 by 1080 screen gives the area {0, 0,
  // 1920, 1080}.
  return {Monitor{{0, 0, screen.w, screen.h}}};
}

}  // namespace nagiroo
