#include <cpuid.h>

#include <cstdint>

#include "effect/ShapingKernels.h"

namespace ostrel {

namespace {

constexpr uint32_t kFmaBit = 1u << 12;
constexpr uint32_t kOsxsaveBit = 1u << 27;
constexpr uint32_t kAvxBit = 1u << 28;
// XCR0: the operating system saves SSE (bit 1) and AVX (bit 2) state.
constexpr uint64_t kXmmYmmState = 0x6;

uint64_t readXcr0() {
    uint32_t low = 0;
    uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

bool processorHasAvxAndFma() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    const uint32_t needed = kFmaBit | kOsxsaveBit | kAvxBit;
    if ((ecx & needed) != needed) {
        return false;
    }
    // xgetbv may run only once OSXSAVE is known to be set.
    return (readXcr0() & kXmmYmmState) == kXmmYmmState;
}

}  // namespace ostrel
