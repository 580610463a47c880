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
#include "vst3/Vst3Layout.h"
#include "vst3api/Vst3Interfaces.h"

namespace ostrel::vst3 {

class HostParameterChanges {
public:
    static constexpr int32_t kQueueLimit = 64;

    // changes may be null; queueCount is what its getParameterCount
    // answered (the caller has asked already).
    HostParameterChanges(IParameterChanges* changes, int32_t queueCount);

    // The next change and true, or false when none is left.
    bool next(ParameterChange& change);

    // Hands each change of the call to take, in the order next gives them.
    // A host that automates one parameter sends one queue, whose points
    // need no merging: they are read straight from it, inline, without
    // this class's table of queues.
    template <typename Take>
    [[gnu::always_inline]] static void forEach(IParameterChanges* changes, int32_t queueCount,
                                               Take&& take) {
        if (changes != nullptr && queueCount == 1) {
            const SoleQueue sole = soleQueue(changes->getParameterData(0));
            forEachPoint(sole, take);
            return;
        }
        forEachMerged(changes, queueCount, take);
    }

    // The one queue of a call, with the ID and the number of points it
    // answered, asked once each: no points for a null queue or an ID that
    // is none of the plug-in's.
    struct SoleQueue {
        IParamValueQueue* queue;
        ParamID id;
        int32_t pointCount;
    };
    [[gnu::always_inline]] static SoleQueue soleQueue(IParamValueQueue* queue) {
        if (queue == nullptr) [[unlikely]] {
            return {nullptr, 0, 0};
        }
        const ParamID id = queue->getParameterId();
        if (id > kBypassParameterId) [[unlikely]] {
            return {queue, id, 0};
        }
        constexpr int32_t kLimit = static_cast<int32_t>(kChangeLookupLimit);
        const int32_t reported = queue->getPointCount();
        return {queue, id, reported < kLimit ? reported : kLimit};
    }

    // Point index of a sole queue that has it, as the model's change; false
    // for a point the host cannot deliver and for a value the parameter
    // cannot take.
    [[gnu::always_inline]] static bool point(const SoleQueue& sole, int32_t index,
                                             ParameterChange& change) {
        int32_t offset = 0;
        ParamValue value = 0.0;
        return sole.queue->getPoint(index, offset, value) == kResultOk &&
               translate(sole.id, offset, value, change);
    }

    // Hands each point of a sole queue to take, in the queue's order.
    template <typename Take>
    [[gnu::always_inline]] static void forEachPoint(const SoleQueue& sole, Take& take) {
        for (int32_t index = 0; index < sole.pointCount; ++index) {
            ParameterChange change;
            if (point(sole, index, change)) {
                take(change);
            }
        }
    }

private:
    // Out of line: many queues are rare, and their table is large.
    template <typename Take>
    [[gnu::noinline]] static void forEachMerged(IParameterChanges* changes, int32_t queueCount,
                                                Take& take) {
        HostParameterChanges merged(changes, queueCount);
        ParameterChange change;
        while (merged.next(change)) {
            take(change);
        }
    }

    // The point of queue id at offset with value as the model's change;
    // false for a NaN value or one the parameter cannot take.
    static bool translate(ParamID id, int32_t offset, ParamValue value, ParameterChange& change) {
        if (value != value) [[unlikely]] {
            return false;
        }
        const uint32_t frame = offset > 0 ? static_cast<uint32_t>(offset) : 0u;
        if (id < kProgramParameterId) [[likely]] {
            float held = 0.0f;
            if (!valueInRange(static_cast<int32_t>(id), value, held)) {
                return false;
            }
            change = {frame, static_cast<int32_t>(id), held};
            return true;
        }
        if (id == kBypassParameterId) {
            change = {frame, EffectModel::kBypassIndex, isBypassOn(value) ? 1.0f : 0.0f};
            return true;
        }
        change = {frame, EffectModel::kProgramIndex, static_cast<float>(programOfValue(value))};
        return true;
    }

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
