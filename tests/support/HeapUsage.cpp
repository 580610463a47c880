#include "tests/support/HeapUsage.h"

#if defined(OSTREL_SANITIZED)
// From the sanitizer runtime (GCC installs no header for it): bytes its
// allocator has handed out and not taken back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
#include <malloc.h>
#else
#include <malloc.h>
#endif

namespace testing_support {

size_t heapInUse() {
#if defined(OSTREL_SANITIZED)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    size_t used = 0;
    _HEAPINFO entry = {};
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) {
            used += entry._size;
        }
    }
    return used;
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace testing_support
