// Bytes the process has obtained from the C heap and not given back, as the
// allocator in use counts them: the sanitizer's, glibc's or the Windows C
// runtime's.
#pragma once

#include <cstddef>

namespace testing_support {

size_t heapInUse();

}  // namespace testing_support
