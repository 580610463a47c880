// A call with time-stamped changes made as a host of a format without them
// (VST 2, LV2) makes it: cut at each change's frame, the changes of a frame
// set before the piece that starts there, each piece a call of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/HostedPlugin.h"

namespace ostrel::host {

// changes in frame order; set(change) makes one, piece(first, count) makes
// the call of frames first to first + count - 1.
template <typename Set, typename Piece>
void splitAtChanges(int32_t frames, const TimedChange* changes, size_t changeCount, Set&& set,
                    Piece&& piece) {
    int32_t done = 0;
    size_t next = 0;
    while (done < frames || next < changeCount) {
        while (next < changeCount && changes[next].frame <= done) {
            set(changes[next]);
            ++next;
        }
        int32_t end = frames;
        if (next < changeCount && changes[next].frame < frames) {
            end = changes[next].frame;
        }
        if (end > done) {
            piece(done, end - done);
            done = end;
        } else if (next >= changeCount) {
            break;
        }
    }
}

// The same for a plug-in whose changes are its own setValue calls made
// between the pieces.
template <typename Piece>
void splitAtValueChanges(HostedPlugin& plugin, int32_t frames, const TimedChange* changes,
                         size_t changeCount, Piece&& piece) {
    splitAtChanges(
        frames, changes, changeCount,
        [&plugin](const TimedChange& change) { plugin.setValue(change.index, change.value); },
        piece);
}

}  // namespace ostrel::host
