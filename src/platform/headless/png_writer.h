// Writing PNG frames.
#pragma once

#include <cstdio>
#include <string>

#include "engine/surface.h"

namespace nagiroo {

// Writes `picture` as an 8-bit RGB PNG; throws RenderFailure when writing fails.
void write_png(std::FILE* stream, const Surface& picture, const std::string& name);

}  // namespace nagiroo
