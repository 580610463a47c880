// What the processor and the operating system offer the wide kernels, as
// CPUID and XCR0 report it. The report is plain data, read once, so the
// rules that pick a kernel can be checked against any processor's figures.
#pragma once

#include <cstdint>

namespace ostrel {

struct ProcessorReport {
    bool amd;           // vendor "AuthenticAMD"
    uint32_t family;    // the family as documented: base family, plus the
                        // extended family when the base family is 0xF
    uint32_t leaf1Ecx;  // CPUID leaf 1, ECX
    uint32_t leaf7Ebx;  // CPUID leaf 7 subleaf 0, EBX; 0 without leaf 7
    uint64_t xcr0;      // the state the OS saves; 0 without OSXSAVE
};

// The processor this code runs on.
ProcessorReport readProcessorReport();
// The family from the signature in CPUID leaf 1's EAX.
uint32_t familyOf(uint32_t signature);

// AVX and FMA3, with the OS saving the 256-bit registers.
bool hasAvxAndFma(const ProcessorReport& report);
// AVX-512F and AVX-512VL besides AVX and FMA3, with the OS saving the
// 512-bit registers and the mask registers (XCR0's opmask, ZMM_Hi256 and
// Hi16_ZMM state).
bool hasAvx512(const ProcessorReport& report);
// A 512-bit division as fast as a 256-bit one: AMD family 1Ah (Zen 5) and
// later.
bool dividesFullWidth512(const ProcessorReport& report);

#if defined(__x86_64__) || defined(_M_X64)
// True when this processor has AVX and FMA3 and the operating system saves
// the 256-bit registers: the AVX kernel may run.
bool processorHasAvxAndFma();
// True when this processor has AVX-512F and VL besides AVX and FMA3 and the
// operating system saves the 512-bit and mask registers: the AVX-512
// kernel may run.
bool processorHasAvx512();
#endif

}  // namespace ostrel
