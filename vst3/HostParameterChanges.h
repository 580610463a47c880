// The parameter changes a host sends with a process call, read as the
// model's one stream of time-stamped changes: the host's queues (one per
// parameter, each in its own order) merged by sample offset, the earliest
// first and, at one offset, the queue the host listed first. Unknown IDs,
// points the host cannot deliver and NaN values are skipped; negative
// offsets count as 0, values are clamped into 0 to 1. The program and the
// bypass become the model's program and bypass changes (the model decides
// what choosing a program does).
//
// Runs on the audio thread: fixed storage, no allocation, no lock, bounded
// work. Queues beyond kQueueLimit are not asked for (a host sends one per
// parameter, seven), and no more than kChangeLookupLimit points are asked
// for in one call, whatever counts the host reports.
#pragma once

#include <cstdint>

#include "effect/EffectModel.h"
#include "effect/ParameterChange.h"
#include "vst3api/Vst3Interfaces.h"

namespace ostrel::vst3 {

class HostParameterChanges {
public:
    static constexpr int32_t kQueueLimit = 64;

    // changes may be null.
    explicit HostParameterChanges(IParameterChanges* changes);

    // The next change and true, or false when none is left.
    bool next(ParameterChange& change);

private:
    struct Queue {
        IParamValueQueue* queue;
        ParamID id;
        int32_t pointCount;
        int32_t nextPoint;
        bool hasHead;
        uint32_t headFrame;
        double headValue;
    };

    // Reads the queue's next deliverable point into its head.
    void advance(Queue& queue);

    Queue queues_[kQueueLimit];
    int32_t queueCount_;
    uint32_t pointLookupsLeft_;
};

}  // namespace ostrel::vst3
