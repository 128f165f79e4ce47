/*
 * Asks the kernel to populate the pages; a failure is ignored, leaving them to fault in when
 * written.
 */
#include "platform/posix/resident_memory.h"

#include <sys/mman.h>

namespace nagiroo::posix {

void make_resident_for_writing(void* memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  madvise(memory, bytes, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

}  // namespace nagiroo::posix
