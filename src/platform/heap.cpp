#include "platform/heap.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace frothwick {

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
  // glibc's default threshold grows with every large block freed, after which such blocks come
  // from the heap and their memory stays with the process once freed. A fixed threshold keeps
  // every block of 128 KiB or more mapped on its own.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void GiveBackFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace frothwick
