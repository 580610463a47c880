#include "tests/identity_reference.h"

#include <cmath>
#include <cstring>

#include "tests/reference/ShapingReference.h"

namespace identity_reference {

namespace {

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float floatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

char digitOf(double value) { return static_cast<char>('0' + static_cast<int>(value)); }

}  // namespace

Coefficients coefficientsFor(const ParameterValues& p) {
    const float* v = p.values;
    // Gains in single precision; the curve constants in double, then rounded.
    return Coefficients{
        v[0] * 2.0f,
        static_cast<float>(0.5 - 0.4 * static_cast<double>(v[1])),
        static_cast<float>(0.5 * static_cast<double>(v[2]) + 1.0),
        static_cast<float>(0.8 * static_cast<double>(v[3]) + 0.1),
        v[4],
        v[5] * 2.0f,
    };
}

std::string float2string(float value) {
    double v = value;
    int count = 0;
    bool negative = false;
    if (v < 0.0) {
        negative = true;
        v = -v;
        count = 1;
        if (v > 9999999.0) {
            return "Huge!";
        }
    } else if (v > 99999999.0) {
        return "Huge!";
    }
    std::string integer = ".";
    ++count;
    double n = std::floor(v);
    integer.insert(integer.begin(), digitOf(std::fmod(n, 10.0)));
    n = n / 10.0;
    ++count;
    while (n >= 1.0 && count < 8) {
        integer.insert(integer.begin(), digitOf(std::fmod(n, 10.0)));
        n = n / 10.0;
        ++count;
    }
    if (negative) {
        integer.insert(integer.begin(), '-');
    }
    std::string text = integer.substr(0, 8);
    if (count >= 8) {
        return text;
    }
    const int fractionDigits = 8 - count;
    double f = std::fmod(v, 1.0) * std::pow(10.0, fractionDigits);
    std::string fraction(static_cast<size_t>(fractionDigits), '0');
    for (int position = fractionDigits - 1; position >= 0; --position) {
        if (f > 0.0) {
            fraction[static_cast<size_t>(position)] = digitOf(std::fmod(f, 10.0));
            f = f / 10.0;
        }
    }
    return (text + fraction).substr(0, 8);
}

std::string dB2string(float value) {
    if (value <= 0.0f) {
        return "-oo";
    }
    return float2string(static_cast<float>(20.0 * std::log10(static_cast<double>(value))));
}

std::string parameterDisplay(int index, float value) {
    switch (index) {
    case 0:
    case 5:
        return dB2string(value * 2.0f);
    case 1:
    case 2:
        return float2string(value);
    case 3:
    case 4:
        return float2string(value * 100.0f);
    default:
        return "";
    }
}

float shapeWide(const Coefficients& c, float x) {
    const uint32_t gained = bitsOf(x * c.inputGainFactor);
    const uint32_t sign = gained & 0x80000000u;
    const float m = floatOf(gained & 0x7fffffffu);
    const float y1 = m / (m + c.curve1Knee);
    const float y2 = (m * c.curve2Scale) / (m + 0.5f);
    const float y = reference::fusedMultiplyAdd(y1 - y2, c.curveCrossfade, y2);
    const float z = reference::fusedMultiplyAdd(y - m, c.wet, m);
    const float scaled = z * c.outputGainFactor;
    // The vector minimum answers its second operand unless the first is
    // less: a NaN becomes 1.0.
    const float limited = scaled < 1.0f ? scaled : 1.0f;
    return floatOf(bitsOf(limited) | sign);
}

float shapeScalar(const Coefficients& c, float x) {
    float sign = 1.0f;
    if (x < 0.0f) {
        x = floatOf(bitsOf(x) ^ 0x80000000u);
        sign = -1.0f;
    }
    float m = x * c.inputGainFactor;
    if (static_cast<double>(m) < 1e-9) {
        m = 0.0f;
    }
    const float y1 = m / (m + c.curve1Knee);
    const float y2 = (c.curve2Scale * m) / (m + 0.5f);
    const float y = ((y1 - y2) * c.curveCrossfade) + y2;
    float z = ((y - m) * c.wet) + m;
    z = z * c.outputGainFactor;
    if (z > 1.0f) {
        z = 1.0f;
    }
    return z * sign;
}

void Checksum::addBytes(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        state_ ^= bytes[i];
        state_ *= 0x100000001b3ull;
    }
}

}  // namespace identity_reference
