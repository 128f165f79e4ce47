// Making shared memory resident before it is written whole.
#pragma once

#include <cstddef>

namespace nagiroo::posix {

// Faults in every page of [memory, memory + bytes) for writing, without touching the contents:
// all pages at once cost less than a fault each. Does nothing where the kernel cannot.
void make_resident_for_writing(void* memory, std::size_t bytes);

}  // namespace nagiroo::posix
