// Instantiation when memory runs out, as a host meets it: this program puts
// its own malloc in place of the C library's, and the binary, which imports
// malloc, reaches it through the dynamic linker. While a window is open on
// this thread, the Nth allocation fails, for N = 1, 2, ... until
// instantiation succeeds; each failed one must answer null and give back
// every block it obtained.
#include <gtest/gtest.h>

#include <cstddef>

#include "tests/lv2_harness.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {

// Per thread, so that GoogleTest and other threads never meet a failure.
struct Window {
    bool open = false;
    int allocations = 0;  // calls seen while open, failed ones included
    int failAt = 0;       // the call that fails (1-based)
    int live = 0;         // obtained while open and not yet given back
};
thread_local Window window;

bool failsNow() {
    if (!window.open) {
        return false;
    }
    ++window.allocations;
    return window.allocations == window.failAt;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    if (failsNow()) {
        return nullptr;
    }
    void* block = __libc_malloc(size);
    if (window.open && block != nullptr) {
        ++window.live;
    }
    return block;
}

void* calloc(size_t count, size_t size) {
    if (failsNow()) {
        return nullptr;
    }
    void* block = __libc_calloc(count, size);
    if (window.open && block != nullptr) {
        ++window.live;
    }
    return block;
}

void* realloc(void* pointer, size_t size) {
    if (failsNow()) {
        return nullptr;
    }
    if (window.open && pointer == nullptr) {
        ++window.live;
    }
    return __libc_realloc(pointer, size);
}

void free(void* pointer) {
    if (window.open && pointer != nullptr) {
        --window.live;
    }
    __libc_free(pointer);
}

}  // extern "C"

namespace {

using lv2_testing::BinaryUnderTest;

class Lv2OutOfMemory : public ::testing::TestWithParam<BinaryUnderTest> {};

TEST_P(Lv2OutOfMemory, InstantiateAnswersNullAndKeepsNothing) {
    const LV2_Descriptor* descriptor = lv2_testing::ostrelDescriptor(GetParam().path);
    ASSERT_NE(descriptor, nullptr);
    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    const std::string bundle = lv2_testing::bundlePath();
    int failures = 0;
    for (int failAt = 1; failAt <= 16; ++failAt) {
        window = Window{};
        window.failAt = failAt;
        window.open = true;
        LV2_Handle handle =
            descriptor->instantiate(descriptor, 48000.0, bundle.c_str(), kNoFeatures);
        const int seen = window.allocations;
        window.open = false;
        if (handle != nullptr) {
            // Every allocation went through: instantiation is done.
            EXPECT_LT(seen, failAt) << "an allocation failed and the instance came anyway";
            descriptor->cleanup(handle);
            break;
        }
        ++failures;
        EXPECT_EQ(window.live, 0) << "failing allocation " << failAt << " left blocks behind";
    }
    EXPECT_GE(failures, 1) << "no allocation was seen: the failure was never tried";
}

INSTANTIATE_TEST_SUITE_P(Kernels, Lv2OutOfMemory,
                         ::testing::ValuesIn(lv2_testing::binariesUnderTest()),
                         [](const ::testing::TestParamInfo<BinaryUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
