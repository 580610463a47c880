// White-box: the rules that pick the wide kernel, against the figures that
// CPUID and XCR0 report on known processors. No host can see the choice:
// every kernel gives the same bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "effect/CpuFeatures.h"
#include "effect/ShapingKernels.h"

using namespace ostrel;

namespace {

// CPUID leaf 1 ECX: FMA (12), OSXSAVE (27), AVX (28).
constexpr uint32_t kAvxFmaOsxsave = (1u << 12) | (1u << 27) | (1u << 28);
constexpr uint32_t kAvx512FOnly = 1u << 16;                  // leaf 7 EBX
constexpr uint32_t kAvx512FAndVl = kAvx512FOnly | 1u << 31;  // with AVX-512VL
constexpr uint64_t kXmmYmm = 0x7;                            // x87, SSE and AVX state
constexpr uint64_t kXmmYmmZmm = 0xE7;                        // and opmask, ZMM_Hi256, Hi16_ZMM

struct SignatureCase {
    const char* name;
    uint32_t signature;  // CPUID leaf 1 EAX
    uint32_t family;
};

void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.name; }

class ProcessorFamily : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(ProcessorFamily, ComesFromBaseAndExtendedFamily) {
    EXPECT_EQ(familyOf(GetParam().signature), GetParam().family);
}

INSTANTIATE_TEST_SUITE_P(Signatures, ProcessorFamily,
                         ::testing::Values(SignatureCase{"Zen3Epyc7003", 0x00A00F11u, 0x19},
                                           SignatureCase{"Zen4Epyc9004", 0x00A10F11u, 0x19},
                                           SignatureCase{"Zen5Epyc9005", 0x00B00F21u, 0x1A},
                                           SignatureCase{"Zen5Ryzen9000", 0x00B40F40u, 0x1A},
                                           SignatureCase{"Zen2", 0x00830F10u, 0x17},
                                           SignatureCase{"IntelSapphireRapids", 0x000806F8u, 6},
                                           SignatureCase{"IntelSkylakeX", 0x00050654u, 6}),
                         [](const ::testing::TestParamInfo<SignatureCase>& info) {
                             return std::string(info.param.name);
                         });

struct ChoiceCase {
    const char* name;
    ProcessorReport report;
    bool avx;
    bool avx512;
    bool fullWidth;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class KernelChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(KernelChoice, FollowsTheProcessorAndTheOperatingSystem) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(hasAvxAndFma(c.report), c.avx);
    EXPECT_EQ(hasAvx512(c.report), c.avx512);
    // The AVX-512 kernel is chosen only where both hold.
    EXPECT_EQ(hasAvx512(c.report) && dividesFullWidth512(c.report), c.fullWidth && c.avx512);
    EXPECT_EQ(dividesFullWidth512(c.report), c.fullWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Processors, KernelChoice,
    ::testing::Values(
        // Zen 5: the 512-bit kernel.
        ChoiceCase{
            "Zen5", {true, 0x1A, kAvxFmaOsxsave, kAvx512FAndVl, kXmmYmmZmm}, true, true, true},
        // A later AMD family keeps it.
        ChoiceCase{"AmdFamily1B",
                   {true, 0x1B, kAvxFmaOsxsave, kAvx512FAndVl, kXmmYmmZmm},
                   true,
                   true,
                   true},
        // Zen 5 under an operating system (or hypervisor) that does not save
        // the 512-bit state: AVX only.
        ChoiceCase{"Zen5WithoutZmmState",
                   {true, 0x1A, kAvxFmaOsxsave, kAvx512FAndVl, kXmmYmm},
                   true,
                   false,
                   true},
        ChoiceCase{"Zen5WithoutOpmaskState",
                   {true, 0x1A, kAvxFmaOsxsave, kAvx512FAndVl, kXmmYmmZmm & ~uint64_t{0x20}},
                   true,
                   false,
                   true},
        // Zen 5 with AVX-512 hidden (a hypervisor's CPU model): AVX only.
        ChoiceCase{
            "Zen5WithoutAvx512F", {true, 0x1A, kAvxFmaOsxsave, 0, kXmmYmmZmm}, true, false, true},
        // AVX-512F without VL (the Xeon Phi's set): the kernel's tails need
        // VL's shorter forms, so AVX only.
        ChoiceCase{"Zen5WithoutAvx512Vl",
                   {true, 0x1A, kAvxFmaOsxsave, kAvx512FOnly, kXmmYmmZmm},
                   true,
                   false,
                   true},
        // Zen 4 has AVX-512, but divides 512 bits at half the rate.
        ChoiceCase{
            "Zen4", {true, 0x19, kAvxFmaOsxsave, kAvx512FAndVl, kXmmYmmZmm}, true, true, false},
        ChoiceCase{"Zen3", {true, 0x19, kAvxFmaOsxsave, 0, kXmmYmm}, true, false, false},
        // Intel's processors with AVX-512: not full width, whatever the family.
        ChoiceCase{"IntelSapphireRapids",
                   {false, 6, kAvxFmaOsxsave, kAvx512FAndVl, kXmmYmmZmm},
                   true,
                   true,
                   false},
        ChoiceCase{"NotAmdFamily1A",
                   {false, 0x1A, kAvxFmaOsxsave, kAvx512FAndVl, kXmmYmmZmm},
                   true,
                   true,
                   false},
        // AVX-512F without AVX and FMA reported: neither wide kernel.
        ChoiceCase{"NoOsxsave",
                   {true, 0x1A, kAvxFmaOsxsave & ~(1u << 27), kAvx512FAndVl, 0},
                   false,
                   false,
                   true},
        ChoiceCase{"NoFma",
                   {true, 0x1A, kAvxFmaOsxsave & ~(1u << 12), kAvx512FAndVl, kXmmYmmZmm},
                   false,
                   false,
                   true},
        ChoiceCase{"Nehalem", {false, 6, 1u << 27, 0, 0x3}, false, false, false}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// The report of this very processor agrees with the functions the kernels'
// callers use.
TEST(KernelChoiceHere, ReportAgreesWithTheProcessorChecks) {
    const ProcessorReport here = readProcessorReport();
    EXPECT_EQ(hasAvxAndFma(here), processorHasAvxAndFma());
    EXPECT_EQ(hasAvx512(here), processorHasAvx512());
}

}  // namespace
