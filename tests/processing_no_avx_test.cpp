// Run under an emulated processor without AVX and FMA (qemu-x86_64 -cpu
// Nehalem): the shipped module must choose its portable kernel and never
// execute an AVX instruction, which the emulator would answer with SIGILL,
// and must still give the reference's bits.
#include <cpuid.h>
#include <gtest/gtest.h>
#include <immintrin.h>

#include <csignal>
#include <cstdlib>
#include <random>

#include "tests/processing_harness.h"

namespace {

TEST(ProcessingWithoutAvx, ProcessorReportsNeitherAvxNorFma) {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    ASSERT_NE(__get_cpuid(1, &eax, &ebx, &ecx, &edx), 0);
    EXPECT_EQ(ecx & (1u << 28), 0u) << "AVX is there: this test proves nothing here";
    EXPECT_EQ(ecx & (1u << 12), 0u) << "FMA is there: this test proves nothing here";
}

__attribute__((target("avx,fma"), noinline)) float fusedWithAvx(float x) {
    const __m256 v = _mm256_set1_ps(x);
    return _mm256_cvtss_f32(_mm256_fmadd_ps(v, v, v));
}

// The proof needs an emulator that refuses AVX, not one that hides it from
// cpuid and runs it all the same.
TEST(ProcessingWithoutAvx, AnAvxInstructionIsIllegal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            volatile float sink = fusedWithAvx(2.0f);
            (void)sink;
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGILL), "");
}

TEST(ProcessingWithoutAvx, ShippedModuleMatchesReference) {
    std::mt19937 random(51u);
    std::vector<int32_t> frameCounts;
    for (int32_t n = 0; n <= 40; ++n) {
        frameCounts.push_back(n);
    }
    frameCounts.insert(frameCounts.end(), {64, 65, 1000});
    for (const processing::CoefficientSet& set : processing::coefficientSets(4, 52u)) {
        ostrel::host::EffectInstance effect =
            testing_support::newEffect(testing_support::shippedModulePath());
        ASSERT_TRUE(effect);
        set.applyTo(effect);
        for (const processing::Layout& layout : processing::allLayouts()) {
            for (const int32_t frames : frameCounts) {
                SCOPED_TRACE(set.name + ", " + layout.name + ", " + std::to_string(frames) +
                             " frames");
                processing::expectProcessedLikeReference(effect, set.coefficients(), layout,
                                                         processing::mixedContent(random, frames),
                                                         processing::arbitraryBits(random, frames));
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}

}  // namespace
