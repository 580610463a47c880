/*
 * Moves bytes through streams that may transfer fewer than asked, repeating the call until the
 * full size is done. readStateBlob takes the header first, since only that tells how long the rest
 * is.
 */
#include "vst3/StateStream.h"

#include "effect/EffectState.h"

namespace ostrel::vst3 {

bool readExactly(IBStream* stream, uint8_t* bytes, int32_t size) {
    if (stream == nullptr) {
        return false;
    }
    int32_t done = 0;
    while (done < size) {
        int32_t count = 0;
        if (stream->read(bytes + done, size - done, &count) != kResultOk) {
            return false;
        }
        // A count of 0 would repeat forever and one above the remainder would push done past size:
        // with 10 of 16 bytes done, 1 to 6 is accepted.
        if (count <= 0 || count > size - done) {
            return false;
        }
        done += count;
    }
    return true;
}

bool writeExactly(IBStream* stream, const uint8_t* bytes, int32_t size) {
    if (stream == nullptr) {
        return false;
    }
    int32_t done = 0;
    while (done < size) {
        int32_t count = 0;
        // The interface takes a non-const buffer; it only reads it.
        if (stream->write(const_cast<uint8_t*>(bytes) + done, size - done, &count) != kResultOk) {
            return false;
        }
        if (count <= 0 || count > size - done) {
            return false;
        }
        done += count;
    }
    return true;
}

bool readStateBlob(IBStream* stream, uint8_t* blob, size_t& size) {
    if (!readExactly(stream, blob, static_cast<int32_t>(kStateHeaderSize))) {
        return false;
    }
    size = stateSizeFromHeader(blob);
    // Must come before the second read: a smaller size would wrap the subtraction, a larger one
    // would overrun blob.
    if (size < kStateHeaderSize || size > kStateSize) {
        return false;
    }
    return readExactly(stream, blob + kStateHeaderSize,
                       static_cast<int32_t>(size - kStateHeaderSize));
}

}  // namespace ostrel::vst3
