// The floating-point modes a host may run its audio thread with, set for a
// scope as a host sets them: the processor's defaults, or subnormal numbers
// flushed to zero (x86: flush-to-zero and denormals-are-zero in MXCSR;
// AArch64: FZ in FPCR, which does both). Header only.
#pragma once

#include <cstdint>
#include <ostream>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace testing_support {

enum class HostModes { standard, flushToZero };

inline void PrintTo(HostModes modes, std::ostream* os) {
    *os << (modes == HostModes::standard ? "default modes" : "flush to zero");
}

class HostFloatingPointModes {
public:
    explicit HostFloatingPointModes(HostModes modes) : saved_(read()) {
        write(modes == HostModes::flushToZero ? (saved_ | kFlushBits) : (saved_ & ~kFlushBits));
    }
    ~HostFloatingPointModes() { write(saved_); }
    HostFloatingPointModes(const HostFloatingPointModes&) = delete;
    HostFloatingPointModes& operator=(const HostFloatingPointModes&) = delete;

private:
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
    static constexpr uint64_t kFlushBits = 0x8040;  // FTZ, DAZ
    static uint64_t read() { return _mm_getcsr(); }
    static void write(uint64_t modes) { _mm_setcsr(static_cast<unsigned int>(modes)); }
#elif defined(__aarch64__)
    static constexpr uint64_t kFlushBits = uint64_t{1} << 24;  // FZ
    static uint64_t read() {
        uint64_t fpcr;
        __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
        return fpcr;
    }
    static void write(uint64_t fpcr) { __asm__ volatile("msr fpcr, %0" : : "r"(fpcr)); }
#else
#error "no host floating-point modes for this target"
#endif
    uint64_t saved_;
};

}  // namespace testing_support
