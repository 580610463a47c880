/*
 * Moves a fixed number of bytes through a host stream that may handle them in pieces: 10 bytes
 * taken as 4 and then 6 move done from 0 to 4 to 10. A failure part of the way leaves the earlier
 * pieces transferred.
 */
#include "vst3/StateStream.h"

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
        // A count of 0 would repeat the loop for ever, and one above the remainder would push done
        // past size.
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

}  // namespace ostrel::vst3
