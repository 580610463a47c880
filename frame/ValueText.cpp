// The frame's number formats. The fixed-point and decibel texts are the
// shared ones every format shows; these operations hand them to the effect.
#include "base/BoundedText.h"
#include "base/NumberText.h"
#include "frame/BaseEffect.h"

namespace ostrel::frame {

namespace {

constexpr int32_t kIntegerLimit = 100000000;

}  // namespace

void AudioEffect::float2string(float value, char* text, int32_t maxLen) {
    ostrel::formatFixedNumber(value, text, maxLen);
}

// The level goes through float2string as an overridable operation, so that a
// derived class's number format takes its place here too.
void AudioEffect::dB2string(float value, char* text, int32_t maxLen) {
    if (value <= 0.0f) {
        boundedCopy(text, ostrel::kMinusInfinityText, maxLen);
        return;
    }
    float2string(ostrel::decibelsOf(value), text, maxLen);
}

void AudioEffect::Hz2string(float samples, char* text, int32_t maxLen) {
    const float rate = getSampleRate();
    if (samples == 0.0f) {
        float2string(0.0f, text, maxLen);
    } else {
        float2string(rate / samples, text, maxLen);
    }
}

void AudioEffect::ms2string(float samples, char* text, int32_t maxLen) {
    const double milliseconds = static_cast<double>(samples) * 1000.0;
    float2string(static_cast<float>(milliseconds / static_cast<double>(getSampleRate())), text,
                 maxLen);
}

void AudioEffect::int2string(int32_t value, char* text, int32_t maxLen) {
    // The place values start at 10^8, and negating the most negative integer
    // is undefined: ten-digit magnitudes are over range on both sides.
    if (value >= kIntegerLimit || value <= -1000000000) {
        boundedCopy(text, ostrel::kHugeText, maxLen);
        return;
    }
    if (value < 0) {
        boundedCopy(text, "-", maxLen);
        value = -value;
    } else {
        boundedCopy(text, "", maxLen);
    }
    bool started = false;
    for (int32_t place = kIntegerLimit; place >= 1; place /= 10) {
        const int32_t digit = value / place;
        value %= place;
        if (started || digit > 0 || place == 1) {
            const char digitText[2] = {static_cast<char>('0' + digit), '\0'};
            boundedAppend(text, digitText, maxLen);
            started = true;
        }
    }
}

}  // namespace ostrel::frame
