// The x86 vector tails' loads and stores: exactly a tail's samples of one
// channel, 1 to 7 frames, into or out of the lanes of a 256-bit vector.
// Masked loads and stores would do it in one instruction, but the
// processor treats their whole width as touched: a masked load that
// overlaps a store still in flight to a neighbouring buffer waits for it,
// which cost calls of odd sizes up to twice their time in the benchmark.
//
// Header only, for the AVX and the AVX-512 units alone, both compiled for
// AVX at least. Every function is a template on a type of the including
// unit's anonymous namespace, so each unit's instances stay its own: a
// copy built for AVX-512 can never be handed to the AVX unit.
#pragma once

#include <immintrin.h>

namespace ostrel {

// Frames 0 to kFrames - 1 of a channel in lanes 0 to kFrames - 1, and frame
// 0's sample in the lanes after it.
template <typename Unit, int kFrames>
inline __m256 loadTailFrames(const float* input) {
    static_assert(kFrames >= 1 && kFrames <= 7, "a tail holds one to seven frames");
    constexpr int kLow = kFrames < 4 ? kFrames : 4;
    constexpr int kHigh = kFrames - kLow;
    // Up to three samples into an xmm, exactly. Two are one 64-bit load
    // through the intrinsic whose pointer type is unaligned: the samples
    // need only a float's alignment.
    auto loadUpToThree = [](const float* from, int count) {
        __m128 lanes =
            count >= 2 ? _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)))
                       : _mm_load_ss(from);
        if (count == 3) {
            lanes = _mm_insert_ps(lanes, _mm_load_ss(from + 2), 0x20);
        }
        return lanes;
    };
    const __m128 low = kLow == 4 ? _mm_loadu_ps(input) : loadUpToThree(input, kLow);
    __m256 lanes = _mm256_castps128_ps256(low);
    if (kHigh > 0) {
        lanes = _mm256_insertf128_ps(lanes, loadUpToThree(input + 4, kHigh), 1);
    } else {
        lanes = _mm256_insertf128_ps(lanes, _mm_setzero_ps(), 1);
    }
    constexpr int kRepeated = (0xFF << kFrames) & 0xFF;
    return _mm256_blend_ps(lanes, _mm256_broadcast_ss(input), kRepeated);
}

// Lanes 0 to kFrames - 1 into frames 0 to kFrames - 1 of a channel, exactly.
template <typename Unit, int kFrames>
inline void storeTailFrames(float* output, __m256 lanes) {
    static_assert(kFrames >= 1 && kFrames <= 7, "a tail holds one to seven frames");
    constexpr int kLow = kFrames < 4 ? kFrames : 4;
    constexpr int kHigh = kFrames - kLow;
    auto storeUpToThree = [](float* to, __m128 values, int count) {
        if (count >= 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_castps_si128(values));
        } else {
            _mm_store_ss(to, values);
        }
        if (count == 3) {
            _mm_store_ss(to + 2, _mm_movehl_ps(values, values));
        }
    };
    const __m128 low = _mm256_castps256_ps128(lanes);
    if (kLow == 4) {
        _mm_storeu_ps(output, low);
    } else {
        storeUpToThree(output, low, kLow);
    }
    if (kHigh > 0) {
        storeUpToThree(output + 4, _mm256_extractf128_ps(lanes, 1), kHigh);
    }
}

}  // namespace ostrel
