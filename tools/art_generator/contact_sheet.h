// Enlarged PNG views of the art for people: every sheet over black and over a desktop.
#pragma once

#include <filesystem>

#include "art.h"

namespace art {

void write_contact_sheets(const Art& art, const std::filesystem::path& dir);

// One PNG per frame, enlarged `zoom` times over a mid grey, for close inspection.
void write_frame_closeups(const Art& art, const std::filesystem::path& dir, int zoom);

}  // namespace art
