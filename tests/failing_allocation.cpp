/*
 * Stands in for the C library's allocator with wrappers that consult a per-thread window, so a
 * test can make one chosen allocation return null and count the blocks obtained. The wrappers
 * forward to glibc's __libc_ functions. expectCleanFailures opens a window around each attempt and
 * reads its tallies before closing it.
 */
#include "tests/failing_allocation.h"

#include <gtest/gtest.h>

#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace failing_allocation {

namespace {

thread_local Window current;

// Counts first and compares afterwards, so failAt = 1 fails the first call and the default 0 fails
// none.
bool failsNow() {
    if (!current.open) {
        return false;
    }
    ++current.allocations;
    return current.failAll || current.allocations == current.failAt;
}

}  // namespace

Window& window() { return current; }

void expectCleanFailures(const std::function<bool()>& make) {
    int failures = 0;
    for (int failAt = 1; failAt <= 16; ++failAt) {
        current = Window{};
        current.failAt = failAt;
        current.open = true;
        const bool made = make();
        const int seen = current.allocations;
        const int live = current.live;
        // The window closes before the EXPECT macros run, because their messages may allocate.
        current.open = false;
        // An object needing three allocations fails at failAt 1, 2 and 3, then succeeds at 4 with
        // seen = 3.
        if (made) {
            EXPECT_LT(seen, failAt) << "an allocation failed and the object came anyway";
            EXPECT_EQ(live, 0) << "the object's release left blocks behind";
            break;
        }
        ++failures;
        EXPECT_EQ(live, 0) << "failing allocation " << failAt << " left blocks behind";
    }
    EXPECT_GE(failures, 1) << "no allocation was seen: the failure was never tried";
}

}  // namespace failing_allocation

using failing_allocation::current;
using failing_allocation::failsNow;

extern "C" {

void* malloc(size_t size) {
    if (failsNow()) {
        return nullptr;
    }
    void* block = __libc_malloc(size);
    if (current.open && block != nullptr) {
        ++current.live;
    }
    return block;
}

void* calloc(size_t count, size_t size) {
    if (failsNow()) {
        return nullptr;
    }
    void* block = __libc_calloc(count, size);
    if (current.open && block != nullptr) {
        ++current.live;
    }
    return block;
}

void* realloc(void* pointer, size_t size) {
    if (failsNow()) {
        return nullptr;
    }
    if (current.open && pointer == nullptr) {
        ++current.live;
    }
    return __libc_realloc(pointer, size);
}

void free(void* pointer) {
    if (current.open && pointer != nullptr) {
        --current.live;
    }
    __libc_free(pointer);
}

}  // extern "C"
