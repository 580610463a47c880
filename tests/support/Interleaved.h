// Two channels as a sound file holds them, frame by frame. Header only.
#pragma once

#include <vector>

namespace testing_support {

// left[0], right[0], left[1], ...: as many frames as left has; right is at
// least as long.
inline std::vector<float> interleaved(const std::vector<float>& left,
                                      const std::vector<float>& right) {
    std::vector<float> frames;
    frames.reserve(2 * left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
    }
    return frames;
}

}  // namespace testing_support
