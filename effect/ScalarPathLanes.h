// The scalar path's steps over vectors whose lanes are frames of a call's
// tail, for the vector kernels' tails: the operations of shapeScalarSample,
// in its order and with its roundings, one lane per sample, no step fused.
// Each lane holds the coefficients its frame read; Lanes supplies the
// vector operations of one instruction set (see the kernels' units).
//
// Header only, templates and constants only: it is included by units built
// for different instruction sets, and every function it makes is an
// instance for that unit's own Lanes, which lives in that unit's anonymous
// namespace, so no instance can be shared between units.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace ostrel {

// The scalar path sets a gained magnitude m to 0 when m, widened to double,
// is below 1e-9. 1e-9 is no float: the floats below it are exactly those
// below the next float above it, so one single-precision comparison with
// that float answers the same for every m, NaN included.
constexpr float kScalarThresholdAsFloat = 0x1.12e0c0p-30f;
static_assert(static_cast<double>(kScalarThresholdAsFloat) > 1e-9 &&
                  static_cast<double>(0x1.12e0bep-30f) < 1e-9,
              "the float threshold bounds the same floats as 1e-9 in double");

constexpr float kLargestFiniteFloat = 0x1.fffffep127f;

// Shapes a tail of frameCount frames, 0 to 7, with Tail::template
// shape<n>(coefficients, input0, input1, output0, output1) for n frames, so
// that each length is a tail function of its own; nothing for 0. Tail is a
// type of the calling unit's anonymous namespace, which makes each instance
// its own.
template <typename Tail, typename Shared, int32_t... kLengths>
inline void shapeTailOfLength(const Shared& coefficients, const float* input0, const float* input1,
                              float* output0, float* output1, int32_t frameCount,
                              std::integer_sequence<int32_t, kLengths...>) {
    // One comparison per length, which the compiler makes one jump table.
    static_cast<void>(
        ((frameCount == kLengths + 1
              ? (Tail::template shape<kLengths + 1>(coefficients, input0, input1, output0, output1),
                 true)
              : false) ||
         ...));
}
template <typename Tail, typename Shared>
inline void shapeAnyTail(const Shared& coefficients, const float* input0, const float* input1,
                         float* output0, float* output1, int32_t frameCount) {
    shapeTailOfLength<Tail>(coefficients, input0, input1, output0, output1, frameCount,
                            std::make_integer_sequence<int32_t, 7>{});
}

// The six coefficients, lane by lane: in a tail each lane holds its frame's
// own snapshot (in a run of blocks every lane holds the run's one).
// (The templates take Lanes, not its vector type: GCC drops a vector
// type's attributes when it is a template argument itself.)
template <typename Lanes>
struct FrameCoefficients {
    using Vector = typename Lanes::Vector;
    Vector inputGain;
    Vector knee;
    Vector scale;
    Vector crossfade;
    Vector wet;
    Vector outputGain;
};

// Lanes provides, for Vector and a comparison result Mask:
//   multiply, add: the first argument as the instruction's first source, whose
//     NaN passes on when both are NaN (x86's rule, which the output keeps);
//   subtract, divide;
//   minimum(a, b): a where a < b, else b, as minps (b when either is NaN);
//   minimumWhere(mask, a, b): minimum(a, b) where mask holds, a elsewhere;
//   lessThan, lessOrEqual: ordered comparisons, false for NaN;
//   negateWhere(mask, v): v with its sign bit flipped where mask holds;
//   zeroWhere(mask, v): +0.0 where mask holds, v elsewhere;
//   signFactor(mask): -1.0 where mask holds, +1.0 elsewhere;
//   constant(value): value in every lane.
//
// The steps are shapeScalarSample's, rearranged only where that takes
// instructions off without changing a bit: the sample's sign comes off
// where it is strictly negative, and the same unsigned sample tells which
// samples are finite; the ceiling is one minimum, taken only for finite
// samples, which lets a NaN pass exactly where the scalar path lets it
// pass.
template <typename Lanes>
inline typename Lanes::Vector shapeScalarLanes(const FrameCoefficients<Lanes>& c,
                                               typename Lanes::Vector x) {
    using Vector = typename Lanes::Vector;
    // Strictly negative only: -0 and NaN keep the positive factor and are
    // multiplied as they are.
    const auto negative = Lanes::lessThan(x, Lanes::constant(0.0f));
    const Vector unsignedX = Lanes::negateWhere(negative, x);
    Vector m = Lanes::multiply(unsignedX, c.inputGain);
    m = Lanes::zeroWhere(Lanes::lessThan(m, Lanes::constant(kScalarThresholdAsFloat)), m);
    // The unsigned sample is at most the largest float exactly where the
    // sample is finite: NaN, of either sign, and both infinities are not.
    const auto finite = Lanes::lessOrEqual(unsignedX, Lanes::constant(kLargestFiniteFloat));
    const Vector y1 = Lanes::divide(m, Lanes::add(m, c.knee));
    const Vector y2 =
        Lanes::divide(Lanes::multiply(c.scale, m), Lanes::add(m, Lanes::constant(0.5f)));
    const Vector y = Lanes::add(Lanes::multiply(Lanes::subtract(y1, y2), c.crossfade), y2);
    Vector z = Lanes::add(Lanes::multiply(Lanes::subtract(y, m), c.wet), m);
    z = Lanes::multiply(z, c.outputGain);
    // Full scale above it, and for a finite sample whose shaping overflowed
    // into NaN: min(z, 1) gives 1.0 for a NaN z. A NaN or infinite sample
    // keeps z as it is, where the scalar path's ceiling leaves it too: its
    // z is NaN, or a zero when a negative G sent the magnitude under the
    // threshold, and neither is above 1.0.
    z = Lanes::minimumWhere(finite, z, Lanes::constant(1.0f));
    const Vector sign = Lanes::signFactor(negative);
    return Lanes::multiply(z, sign);
}

// Eight frames' coefficients, transposed into lanes: Lanes provides
//   loadFirstFour(shared): the frame's G, k, s, c, in every 128-bit quarter
//     of the vector; loadLastTwo(shared): its w, H in every pair of lanes;
//     both volatile, so each frame reads afresh and in frame order;
//   joinFrames(a, b): a's lanes 0-3 of each 256-bit half, b's lanes 4-7;
//   unpackLow, unpackHigh (floats), unpackLowPairs, unpackHighPairs (pairs
//     of floats), each within 128-bit quarters, as unpcklps and its kin.
// Lane f of each 256-bit half holds frame f; frames from kFrames on repeat
// frame 0, so that a lane that stands for no frame computes what frame 0
// computes and raises no floating-point exception that frame 0 does not.
template <typename Lanes, int kFrames, typename Shared>
inline FrameCoefficients<Lanes> loadFrameCoefficients(const Shared& shared) {
    using Vector = typename Lanes::Vector;
    static_assert(kFrames >= 1 && kFrames <= 8, "a tail holds one to eight frames");
    Vector first[8];
    Vector last[8];
#pragma GCC unroll 8
    for (int frame = 0; frame < 8; ++frame) {
        if (frame < kFrames) {
            first[frame] = Lanes::loadFirstFour(shared);
            last[frame] = Lanes::loadLastTwo(shared);
        } else {
            first[frame] = first[0];
            last[frame] = last[0];
        }
    }
    // Rows: frame f in lanes 0-3 of each half, frame f + 4 in lanes 4-7.
    const Vector row0 = Lanes::joinFrames(first[0], first[4]);
    const Vector row1 = Lanes::joinFrames(first[1], first[5]);
    const Vector row2 = Lanes::joinFrames(first[2], first[6]);
    const Vector row3 = Lanes::joinFrames(first[3], first[7]);
    const Vector low01 = Lanes::unpackLow(row0, row1);    // G0 G1 k0 k1
    const Vector high01 = Lanes::unpackHigh(row0, row1);  // s0 s1 c0 c1
    const Vector low23 = Lanes::unpackLow(row2, row3);    // G2 G3 k2 k3
    const Vector high23 = Lanes::unpackHigh(row2, row3);  // s2 s3 c2 c3
    const Vector pairs01 = Lanes::unpackLow(Lanes::joinFrames(last[0], last[4]),
                                            Lanes::joinFrames(last[1], last[5]));  // w0 w1 H0 H1
    const Vector pairs23 = Lanes::unpackLow(Lanes::joinFrames(last[2], last[6]),
                                            Lanes::joinFrames(last[3], last[7]));  // w2 w3 H2 H3
    return FrameCoefficients<Lanes>{
        Lanes::unpackLowPairs(low01, low23),     Lanes::unpackHighPairs(low01, low23),
        Lanes::unpackLowPairs(high01, high23),   Lanes::unpackHighPairs(high01, high23),
        Lanes::unpackLowPairs(pairs01, pairs23), Lanes::unpackHighPairs(pairs01, pairs23),
    };
}

}  // namespace ostrel
