/*
 * Turns the table's twips into pixel boxes and decides where the keyboard focus goes. Nothing here
 * keeps the dialog's state: which option is selected and which control can take the focus come in
 * through the caller's tests. The focus functions share one order, sorted once from the tab
 * indexes. next_focus walks round it and asks is_tab_stop about the candidates, while first_focus
 * takes the first control its caller accepts.
 */
#include "settings_dialog/dialog_layout.h"

#include <algorithm>
#include <vector>

#include "program/units.h"

namespace nagiroo {

std::string_view shown_caption(const ControlSpec& design) {
  if (!design.translated) return design.caption;
  // The table's captions are NUL-terminated literals, as tr() needs.
  return tr(design.caption.data());
}

namespace {

std::vector<DialogControl> tab_index_order() {
  std::vector<const ControlSpec*> focusable;
  for (const ControlSpec& design : kDialogControls) {
    // Frames and labels have tab indexes too, so the flag decides, not the index: 0, 1, 2, 4 and
    // 12 to 16 remain.
    if (design.takes_focus) focusable.push_back(&design);
  }
  std::stable_sort(
      focusable.begin(), focusable.end(),
      [](const ControlSpec* a, const ControlSpec* b) { return a->tab_index < b->tab_index; });
  std::vector<DialogControl> order;
  for (const ControlSpec* design : focusable) order.push_back(design->id);
  return order;
}

}  // namespace

Rect control_box(const ControlSpec& design, double twips_per_pixel_x, double twips_per_pixel_y) {
  // desktop_option, for example, starts 4080 + 600 = 4680 twips across, which is pixel 312 at 15
  // twips per pixel.
  const DialogPosition at = dialog_position(design);
  return {twips_to_pixels(at.left, twips_per_pixel_x), twips_to_pixels(at.top, twips_per_pixel_y),
          twips_to_pixels(design.width, twips_per_pixel_x),
          twips_to_pixels(design.height, twips_per_pixel_y)};
}

Size dialog_client_size(double twips_per_pixel_x, double twips_per_pixel_y) {
  return {twips_to_pixels(kDialogClientWidth, twips_per_pixel_x),
          twips_to_pixels(kDialogClientHeight, twips_per_pixel_y)};
}

std::span<const DialogControl> focus_order() {
  // Built on the first call and kept unchanged for the rest of the run, so the returned span stays
  // valid.
  static const std::vector<DialogControl> order = tab_index_order();
  return order;
}

bool is_tab_stop(DialogControl control, const ControlTest& selected) {
  const ControlSpec& design = dialog_control(control);
  if (!design.takes_focus) return false;
  if (design.kind != ControlKind::option_button) return true;
  if (selected(control)) return true;
  // Unselected: a stop only when no option button of its frame is selected and it comes
  // first among them.
  for (const DialogControl other : focus_order()) {
    const ControlSpec& other_design = dialog_control(other);
    if (other_design.kind != ControlKind::option_button || other_design.parent != design.parent)
      continue;
    if (selected(other)) return false;
    // With neither option selected, desktop_option (tab index 12) is the stop and wipe_out_option
    // (13) is not.
    if (other != control && other_design.tab_index < design.tab_index) return false;
  }
  return true;
}

std::optional<DialogControl> first_focus(const ControlTest& can_focus) {
  for (const DialogControl control : focus_order()) {
    if (can_focus(control)) return control;
  }
  return std::nullopt;
}

std::optional<DialogControl> next_focus(std::optional<DialogControl> current, bool backwards,
                                        const ControlTest& can_focus, const ControlTest& selected) {
  const std::span<const DialogControl> order = focus_order();
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  std::ptrdiff_t at = backwards ? count : -1;  // from before the first control
  if (current) {
    const auto found = std::find(order.begin(), order.end(), *current);
    if (found != order.end()) at = found - order.begin();
  }
  for (std::ptrdiff_t step = 1; step <= count; ++step) {
    // Adding count before the second % keeps the index from being negative: Shift+Tab from place 0
    // of 9 gives -1, then 8.
    const std::ptrdiff_t next = ((backwards ? at - step : at + step) % count + count) % count;
    const DialogControl control = order[static_cast<std::size_t>(next)];
    if (control != current && can_focus(control) && is_tab_stop(control, selected)) return control;
  }
  // A full round found no other stop; `current` itself is never returned.
  return std::nullopt;
}

}  // namespace nagiroo
