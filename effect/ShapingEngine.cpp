/*
 * Keeps each parameter's value and derived coefficient in separate atomics and runs frames through
 * kernels fixed at construction. setValue fills both arrays, but processing reads only the
 * coefficients. The header's process handles ordinary calls itself, leaving processPieces the
 * counts below one or above kLargestPiece.
 */
#include "effect/ShapingEngine.h"

#include "effect/CoefficientSnapshot.h"

namespace ostrel {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The kernels take the coefficients as they are stored here.
static_assert(kParameterCount == sizeof(SharedCoefficients) / sizeof(std::atomic<float>));
// Coefficients are stored by parameter index but read by position, so a reordered enum would
// silently swap, say, wet and output gain.
static_assert(kGainIn == 0 && kShape1 == 1 && kShape2 == 2 && kShapeMix == 3 && kWet == 4 &&
              kGainOut == 5);

}  // namespace

ShapingEngine::ShapingEngine() : ShapingEngine(selectWideBlocks()) {}

PieceFunction pieceOf(WideBlocksFunction wideKernel) {
#if defined(__x86_64__) || defined(_M_X64)
    // Matched by address: an unlisted kernel still shapes whole-block calls, while other lengths
    // go entirely through the portable piece.
    if (wideKernel == shapeWideBlocksAvx512) {
        return shapePieceAvx512;
    }
    if (wideKernel == shapeWideBlocksAvx) {
        return shapePieceAvx;
    }
#elif defined(__aarch64__)
    if (wideKernel == shapeWideBlocksNeon) {
        return shapePieceNeon;
    }
#endif
    return shapePiecePortable;
}

ShapingEngine::ShapingEngine(WideBlocksFunction wideKernel)
    : wideBlocks(wideKernel), piece(pieceOf(wideKernel)) {
    for (int32_t index = 0; index < kParameterCount; ++index) {
        normalisedValues[index].store(0.0f, kRelaxed);
        // Not derived through coefficientOf, so it stays 0.0 until setValue runs, whatever the
        // mapping gives for 0.0.
        coefficientValues[index].store(0.0f, kRelaxed);
    }
}

void ShapingEngine::setValue(int32_t index, float value) {
    if (!isParameter(index)) {
        return;
    }
    normalisedValues[index].store(value, kRelaxed);
    // A reader between the two stores sees the new value with the old coefficient.
    coefficientValues[index].store(coefficientOf(kParameterTable[index].mapping, value), kRelaxed);
}

float ShapingEngine::value(int32_t index) const {
    return isParameter(index) ? normalisedValues[index].load(kRelaxed) : 0.0f;
}

float ShapingEngine::coefficient(int32_t index) const {
    return isParameter(index) ? coefficientValues[index].load(kRelaxed) : 0.0f;
}

ShapingCoefficients ShapingEngine::coefficients() const {
    return loadCoefficients(coefficientValues);
}

void ShapingEngine::processPieces(const float* input0, const float* input1, float* output0,
                                  float* output1, int64_t frameCount) const {
    int64_t done = 0;
    while (done < frameCount) {
        // The minimum is taken in 64 bits, so the cast below fits: kLargestPiece + 20 frames give
        // one full piece, then 20.
        const int64_t frames =
            frameCount - done < kLargestPiece ? frameCount - done : kLargestPiece;
        piece(coefficientValues, input0 + done, input1 + done, output0 + done, output1 + done,
              static_cast<int32_t>(frames));
        done += frames;
    }
}

}  // namespace ostrel
