// A VST 3 host's parameter changes for one process call, the way hosts keep
// them on their audio thread: a fixed array of queues, each a fixed array
// of points, filled before the call and read through the interfaces. No
// allocation, no container behind the calls, so the benchmark's host side
// of a call costs what a real host's does; the tests' harness keeps its
// queues in standard containers, which suits tests, not timing.
#pragma once

#include <cstdint>

#include "vst3api/Vst3Interfaces.h"

namespace bench {

template <typename Interface>
class FixedHostObject : public Interface {
public:
    ostrel::vst3::tresult OSTREL_VST3_CALL queryInterface(const char* iid, void** obj) override {
        *obj = nullptr;
        if (ostrel::vst3::sameTuid(iid, ostrel::vst3::kFUnknownIid) ||
            ostrel::vst3::sameTuid(iid, interfaceId())) {
            *obj = static_cast<Interface*>(this);
            return ostrel::vst3::kResultOk;
        }
        return ostrel::vst3::kNoInterface;
    }
    // Owned by the host for the whole run: counting would change nothing.
    uint32_t OSTREL_VST3_CALL addRef() override { return 1; }
    uint32_t OSTREL_VST3_CALL release() override { return 1; }

protected:
    virtual const ostrel::vst3::Tuid& interfaceId() const = 0;
};

class FixedParameterChanges final : public FixedHostObject<ostrel::vst3::IParameterChanges> {
public:
    static constexpr int32_t kQueueLimit = 8;
    static constexpr int32_t kPointLimit = 64;

    class Queue final : public FixedHostObject<ostrel::vst3::IParamValueQueue> {
    public:
        ostrel::vst3::ParamID OSTREL_VST3_CALL getParameterId() override { return id; }
        int32_t OSTREL_VST3_CALL getPointCount() override { return count; }
        ostrel::vst3::tresult OSTREL_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset,
                                                        ostrel::vst3::ParamValue& value) override {
            if (index < 0 || index >= count) {
                return ostrel::vst3::kInvalidArgument;
            }
            sampleOffset = offsets[index];
            value = values[index];
            return ostrel::vst3::kResultOk;
        }
        ostrel::vst3::tresult OSTREL_VST3_CALL addPoint(int32_t sampleOffset,
                                                        ostrel::vst3::ParamValue value,
                                                        int32_t& index) override {
            if (count == kPointLimit) {
                return ostrel::vst3::kInvalidArgument;
            }
            index = count;
            offsets[count] = sampleOffset;
            values[count] = value;
            ++count;
            return ostrel::vst3::kResultOk;
        }

        ostrel::vst3::ParamID id = 0;
        int32_t count = 0;
        int32_t offsets[kPointLimit] = {};
        ostrel::vst3::ParamValue values[kPointLimit] = {};

    protected:
        const ostrel::vst3::Tuid& interfaceId() const override {
            return ostrel::vst3::kIParamValueQueueIid;
        }
    };

    int32_t OSTREL_VST3_CALL getParameterCount() override { return count_; }
    ostrel::vst3::IParamValueQueue* OSTREL_VST3_CALL getParameterData(int32_t index) override {
        return index >= 0 && index < count_ ? &queues_[index] : nullptr;
    }
    ostrel::vst3::IParamValueQueue* OSTREL_VST3_CALL
    addParameterData(const ostrel::vst3::ParamID& id, int32_t& index) override {
        for (int32_t queue = 0; queue < count_; ++queue) {
            if (queues_[queue].id == id) {
                index = queue;
                return &queues_[queue];
            }
        }
        if (count_ == kQueueLimit) {
            return nullptr;
        }
        index = count_;
        queues_[count_].id = id;
        queues_[count_].count = 0;
        return &queues_[count_++];
    }

    // A point for id, at the end of its queue.
    void add(ostrel::vst3::ParamID id, int32_t offset, double value) {
        int32_t index = 0;
        ostrel::vst3::IParamValueQueue* queue = addParameterData(id, index);
        if (queue != nullptr) {
            queue->addPoint(offset, value, index);
        }
    }

protected:
    const ostrel::vst3::Tuid& interfaceId() const override {
        return ostrel::vst3::kIParameterChangesIid;
    }

private:
    Queue queues_[kQueueLimit];
    int32_t count_ = 0;
};

}  // namespace bench
