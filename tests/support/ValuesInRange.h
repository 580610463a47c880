// Random values in 0 to 1 as automation and hosts send them: now and then
// exactly one of the ends, which a plain uniform draw almost never gives.
// Header only.
#pragma once

#include <cstdint>
#include <random>

namespace testing_support {

// One time in endOneIn exactly 0 or 1; otherwise uniform in 0 to 1. Real is
// float for the formats whose values are floats, double for the others.
template <typename Real>
Real valueInRangeWithEnds(std::mt19937& random, uint32_t endOneIn) {
    if (random() % endOneIn == 0) {
        return static_cast<Real>(random() % 2);
    }
    return std::uniform_real_distribution<Real>(Real(0), Real(1))(random);
}

}  // namespace testing_support
