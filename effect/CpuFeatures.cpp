#include "effect/CpuFeatures.h"

#include <cpuid.h>

#include <cstring>

#include "effect/ShapingKernels.h"

namespace ostrel {

namespace {

constexpr uint32_t kFmaBit = 1u << 12;
constexpr uint32_t kOsxsaveBit = 1u << 27;
constexpr uint32_t kAvxBit = 1u << 28;
// Leaf 7, EBX: AVX-512F (16) and AVX-512VL (31), the 128- and 256-bit forms
// of its instructions, which the AVX-512 kernel's tails use.
constexpr uint32_t kAvx512FoundationAndVectorLengthBits = (1u << 16) | (1u << 31);
// XCR0: the operating system saves SSE (bit 1) and AVX (bit 2) state, and
// for AVX-512 also the opmask registers (5), the upper halves of ZMM0-15
// (6) and ZMM16-31 (7).
constexpr uint64_t kXmmYmmState = 0x6;
constexpr uint64_t kXmmYmmZmmState = 0xE6;
constexpr uint32_t kZen5Family = 0x1A;

uint64_t readXcr0() {
    uint32_t low = 0;
    uint32_t high = 0;
    // ECX = 0 selects XCR0; the result comes back in two halves, EDX high and EAX low.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

ProcessorReport readProcessorReport() {
    ProcessorReport report{};
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // On failure the report stays all zero, which every rule below answers with false.
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) {
        return report;
    }
    const unsigned int maxLeaf = eax;
    char vendor[12];
    // The vendor text is spread over EBX, EDX, ECX, in that order.
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    report.amd = std::memcmp(vendor, "AuthenticAMD", 12) == 0;
    if (maxLeaf < 1) {
        return report;
    }
    __cpuid(1, eax, ebx, ecx, edx);
    report.family = familyOf(eax);
    report.leaf1Ecx = ecx;
    if (maxLeaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        report.leaf7Ebx = ebx;
    }
    // xgetbv may run only once OSXSAVE is known to be set.
    if ((report.leaf1Ecx & kOsxsaveBit) != 0) {
        report.xcr0 = readXcr0();
    }
    return report;
}

// The signature 0x00B40F40 has base family 0xF and extended family 0xB, giving 0x1A; with a base
// family of 6 the extended field is ignored.
uint32_t familyOf(uint32_t signature) {
    const uint32_t baseFamily = (signature >> 8) & 0xF;
    return baseFamily == 0xF ? baseFamily + ((signature >> 20) & 0xFF) : baseFamily;
}

bool hasAvxAndFma(const ProcessorReport& report) {
    const uint32_t needed = kFmaBit | kOsxsaveBit | kAvxBit;
    // Each mask is compared whole, as one set bit is not enough: an XCR0 of 0x2 (SSE only) fails
    // against 0x6.
    return (report.leaf1Ecx & needed) == needed && (report.xcr0 & kXmmYmmState) == kXmmYmmState;
}

bool hasAvx512(const ProcessorReport& report) {
    return hasAvxAndFma(report) &&
           (report.leaf7Ebx & kAvx512FoundationAndVectorLengthBits) ==
               kAvx512FoundationAndVectorLengthBits &&
           (report.xcr0 & kXmmYmmZmmState) == kXmmYmmZmmState;
}

bool dividesFullWidth512(const ProcessorReport& report) {
    return report.amd && report.family >= kZen5Family;
}

bool processorHasAvxAndFma() { return hasAvxAndFma(readProcessorReport()); }

bool processorHasAvx512() { return hasAvx512(readProcessorReport()); }

}  // namespace ostrel
