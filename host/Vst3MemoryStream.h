// The host's IBStream over bytes in memory, read and written from its
// position, as hosts hand one to getState and setState. Like some hosts'
// streams it can hand out at most chunkLimit bytes per read (0: no limit)
// or fail every read; it counts the seeks asked of it.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "host/Vst3HostObject.h"

namespace ostrel::host {

// One position serves both reading and writing, and getState leaves it behind the last byte
// written; whoever hands the same stream on for reading must set it back to 0 first. The fields
// are public for that, and so that the finished bytes can be taken out directly.
class Vst3MemoryStream final : public Vst3HostObject<vst3::IBStream> {
public:
    Vst3MemoryStream() = default;
    explicit Vst3MemoryStream(std::vector<uint8_t> content) : bytes(std::move(content)) {}

    vst3::tresult OSTREL_VST3_CALL read(void* buffer, int32_t numBytes,
                                        int32_t* numBytesRead) override {
        // Zeroed before any check, so a failed or empty read reports 0 bytes rather than the
        // caller's old value.
        if (numBytesRead != nullptr) {
            *numBytesRead = 0;
        }
        if (failReads) {
            return vst3::kResultFalse;
        }
        if (numBytes < 0 || buffer == nullptr) {
            return vst3::kInvalidArgument;
        }
        // Negative when a seek went past the end; given is then negative too and nothing is
        // copied. With 10 bytes, position 8 and 16 asked for, left is 2 and 2 bytes are given, or
        // 1 if chunkLimit is 1.
        const int64_t left = static_cast<int64_t>(bytes.size()) - position;
        int64_t given = left < numBytes ? left : numBytes;
        if (chunkLimit > 0 && given > chunkLimit) {
            given = chunkLimit;
        }
        if (given > 0) {
            std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(given));
            position += given;
        }
        if (numBytesRead != nullptr && given > 0) {
            *numBytesRead = static_cast<int32_t>(given);
        }
        // A short read, even one of 0 bytes at the end, still answers kResultOk; the caller learns
        // of it from numBytesRead alone.
        return vst3::kResultOk;
    }

    vst3::tresult OSTREL_VST3_CALL write(void* buffer, int32_t numBytes,
                                         int32_t* numBytesWritten) override {
        if (numBytes < 0 || (numBytes > 0 && buffer == nullptr)) {
            return vst3::kInvalidArgument;
        }
        // Writing inside the content overwrites it without cutting off what follows; writing past
        // the end grows it, and resize fills any gap with zeros. With 4 bytes and position 6,
        // writing 2 gives end 8, and bytes 4 and 5 are 0.
        const size_t end = static_cast<size_t>(position) + static_cast<size_t>(numBytes);
        bytes.resize(bytes.size() < end ? end : bytes.size());
        if (numBytes > 0) {
            std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(numBytes));
        }
        position = static_cast<int64_t>(end);
        if (numBytesWritten != nullptr) {
            *numBytesWritten = numBytes;
        }
        return vst3::kResultOk;
    }

    vst3::tresult OSTREL_VST3_CALL seek(int64_t pos, int32_t mode, int64_t* result) override {
        // Counted before the checks, so refused seeks count as well.
        ++seeks;
        const int64_t base = mode == vst3::kSeekCur   ? position
                             : mode == vst3::kSeekEnd ? static_cast<int64_t>(bytes.size())
                                                      : 0;
        if (mode != vst3::kSeekSet && mode != vst3::kSeekCur && mode != vst3::kSeekEnd) {
            return vst3::kInvalidArgument;
        }
        // Only a target before the start is refused, and position then stays as it was. A target
        // past the end is accepted.
        if (base + pos < 0) {
            return vst3::kResultFalse;
        }
        position = base + pos;
        if (result != nullptr) {
            *result = position;
        }
        return vst3::kResultOk;
    }

    vst3::tresult OSTREL_VST3_CALL tell(int64_t* pos) override {
        if (pos == nullptr) {
            return vst3::kInvalidArgument;
        }
        *pos = position;
        return vst3::kResultOk;
    }

    std::vector<uint8_t> bytes;
    int64_t position = 0;
    int32_t chunkLimit = 0;
    bool failReads = false;
    int32_t seeks = 0;

protected:
    const vst3::Tuid& interfaceId() const override { return vst3::kIBStreamIid; }
};

}  // namespace ostrel::host
