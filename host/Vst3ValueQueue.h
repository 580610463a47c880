// One parameter's points in one call of a VST 3 host, in the order they
// were added. Room for 64 points is taken up front, so that the usual call
// allocates nothing on the host's side either. A queue can be told to
// refuse one of its points, as a broken host's may.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/Vst3HostObject.h"

namespace ostrel::host {

class Vst3ValueQueue final : public Vst3HostObject<vst3::IParamValueQueue> {
public:
    explicit Vst3ValueQueue(vst3::ParamID id) : id_(id) { points.reserve(64); }

    vst3::ParamID OSTREL_VST3_CALL getParameterId() override { return id_; }
    int32_t OSTREL_VST3_CALL getPointCount() override {
        return static_cast<int32_t>(points.size());
    }
    vst3::tresult OSTREL_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset,
                                            vst3::ParamValue& value) override {
        if (index == failingPoint || index < 0 || index >= getPointCount()) {
            return vst3::kResultFalse;
        }
        const auto& [offset, pointValue] = points[static_cast<size_t>(index)];
        sampleOffset = offset;
        value = pointValue;
        return vst3::kResultOk;
    }
    vst3::tresult OSTREL_VST3_CALL addPoint(int32_t sampleOffset, vst3::ParamValue value,
                                            int32_t& index) override {
        index = getPointCount();
        points.emplace_back(sampleOffset, value);
        return vst3::kResultOk;
    }

    // (frame, value), in the order given.
    std::vector<std::pair<int32_t, double>> points;
    // getPoint answers kResultFalse for this index (-1: for none).
    int32_t failingPoint = -1;

protected:
    const vst3::Tuid& interfaceId() const override { return vst3::kIParamValueQueueIid; }

private:
    vst3::ParamID id_;
};

}  // namespace ostrel::host
