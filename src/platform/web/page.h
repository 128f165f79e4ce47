// What the page does for the web front end: the canvas, the pointer over it and localStorage.
// The page's script (page.js) answers each call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nagiroo::web {

// The page's two canvases: the run's, and the preview's in the settings form.
enum class PageCanvas { saver = 0, preview = 1 };

// Puts `width` x `height` pixels at (x, y) of `canvas`: RGBA, 4 bytes each, row after row.
void put_canvas_pixels(PageCanvas canvas, const std::uint32_t* rgba, int x, int y, int width,
                       int height);
// Shows or hides the pointer over `canvas`.
void show_canvas_pointer(PageCanvas canvas, bool shown);
// The text stored under `key` in localStorage; none when it is absent or storage cannot be
// read (switched off, or refused to this page).
std::optional<std::string> read_local_storage(std::string_view key);
// False when the value could not be stored (storage full, switched off or refused).
bool write_local_storage(std::string_view key, std::string_view value);

}  // namespace nagiroo::web
