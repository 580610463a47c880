// A VST 3 host's parameter changes for one process call, the way hosts keep
// them on their audio thread: a fixed array of queues, each a fixed array
// of points, filled before the call and read through the interfaces. No
// allocation and no container behind the calls, so the host's side of a
// call costs what a real host's does.
//
// The counts a list and its queues report are kept apart from what they
// hold, and each queue can refuse one of its points, so that a test can be
// a host that lies about its counts or cannot deliver a point it reported;
// every lookup the plug-in makes goes to Lookups::take(), which such a test
// counts (the default counts nothing).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/Vst3HostObject.h"

namespace ostrel::host {

struct Vst3UncountedLookups {
    void take() {}
};

template <int32_t QueueLimit, int32_t PointLimit, typename Lookups = Vst3UncountedLookups>
class Vst3FixedParameterChanges final : public Vst3HostObject<vst3::IParameterChanges> {
public:
    class Queue final : public Vst3HostObject<vst3::IParamValueQueue> {
    public:
        vst3::ParamID OSTREL_VST3_CALL getParameterId() override { return id; }
        int32_t OSTREL_VST3_CALL getPointCount() override {
            lookups->take();
            return reported;
        }
        vst3::tresult OSTREL_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset,
                                                vst3::ParamValue& value) override {
            lookups->take();
            const bool held = index >= 0 && index < count && index != failingPoint;
            if (held) {
                sampleOffset = offsets[static_cast<size_t>(index)];
                value = values[static_cast<size_t>(index)];
            }
            return held ? vst3::kResultOk : vst3::kResultFalse;
        }
        vst3::tresult OSTREL_VST3_CALL addPoint(int32_t sampleOffset, vst3::ParamValue value,
                                                int32_t& index) override {
            if (count == PointLimit) {
                return vst3::kResultFalse;
            }
            index = count;
            offsets[static_cast<size_t>(count)] = sampleOffset;
            values[static_cast<size_t>(count)] = value;
            reported = ++count;
            return vst3::kResultOk;
        }

        vst3::ParamID id = 0;
        int32_t count = 0;
        // What getPointCount answers: count, unless a test makes it lie.
        int32_t reported = 0;
        // getPoint answers kResultFalse for this index (-1: for none).
        int32_t failingPoint = -1;
        int32_t offsets[static_cast<size_t>(PointLimit)] = {};
        vst3::ParamValue values[static_cast<size_t>(PointLimit)] = {};
        Lookups* lookups = nullptr;

    protected:
        const vst3::Tuid& interfaceId() const override { return vst3::kIParamValueQueueIid; }
    };

    Vst3FixedParameterChanges() {
        for (Queue& queue : queues_) {
            queue.lookups = &lookups;
        }
    }
    Vst3FixedParameterChanges(const Vst3FixedParameterChanges&) = delete;
    Vst3FixedParameterChanges& operator=(const Vst3FixedParameterChanges&) = delete;

    int32_t OSTREL_VST3_CALL getParameterCount() override {
        lookups.take();
        return reported;
    }
    vst3::IParamValueQueue* OSTREL_VST3_CALL getParameterData(int32_t index) override {
        lookups.take();
        return index >= 0 && index < count_ ? &queues_[static_cast<size_t>(index)] : nullptr;
    }
    vst3::IParamValueQueue* OSTREL_VST3_CALL addParameterData(const vst3::ParamID& id,
                                                              int32_t& index) override {
        for (int32_t at = 0; at < count_; ++at) {
            if (queues_[static_cast<size_t>(at)].id == id) {
                index = at;
                return &queues_[static_cast<size_t>(at)];
            }
        }
        index = count_;
        return appendQueue(id);
    }

    // A new queue for id at the end, even if one exists (hosts should not
    // send two, but may); null when every queue is taken.
    Queue* appendQueue(vst3::ParamID id) {
        if (count_ == QueueLimit) {
            return nullptr;
        }
        Queue& queue = queues_[static_cast<size_t>(count_)];
        queue.id = id;
        queue.count = 0;
        queue.reported = 0;
        queue.failingPoint = -1;
        reported = ++count_;
        return &queue;
    }
    // Every queue gone and the lookups counted anew, for the next call: a
    // host fills the same list call after call.
    void clear() {
        count_ = 0;
        reported = 0;
        lookups = Lookups{};
    }
    // A point for id, at the end of its queue.
    void add(vst3::ParamID id, int32_t offset, double value) {
        int32_t index = 0;
        vst3::IParamValueQueue* queue = addParameterData(id, index);
        if (queue != nullptr) {
            queue->addPoint(offset, value, index);
        }
    }

    // What getParameterCount answers: the queues held, unless a test makes
    // it lie.
    int32_t reported = 0;
    Lookups lookups;

protected:
    const vst3::Tuid& interfaceId() const override { return vst3::kIParameterChangesIid; }

private:
    Queue queues_[static_cast<size_t>(QueueLimit)];
    int32_t count_ = 0;
};

}  // namespace ostrel::host
