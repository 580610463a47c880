// A VST 3 host's parameter changes for one call: a queue per parameter, in
// the order their first points came. The queues are kept when the list is
// cleared, so that a host that fills the same list call after call reuses
// them; a queue's address stays what it was as others are added.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "host/Vst3HostObject.h"
#include "host/Vst3ValueQueue.h"

namespace ostrel::host {

class Vst3ParameterChanges final : public Vst3HostObject<vst3::IParameterChanges> {
public:
    int32_t OSTREL_VST3_CALL getParameterCount() override {
        return static_cast<int32_t>(used_.size());
    }
    vst3::IParamValueQueue* OSTREL_VST3_CALL getParameterData(int32_t index) override {
        return index >= 0 && index < getParameterCount() ? used_[static_cast<size_t>(index)]
                                                         : nullptr;
    }
    vst3::IParamValueQueue* OSTREL_VST3_CALL addParameterData(const vst3::ParamID& id,
                                                              int32_t& index) override {
        Vst3ValueQueue& found = queue(id);
        for (size_t at = 0; at < used_.size(); ++at) {
            if (used_[at] == &found) {
                index = static_cast<int32_t>(at);
            }
        }
        return &found;
    }

    // The first queue of id, a new one at the end if there is none yet.
    Vst3ValueQueue& queue(vst3::ParamID id) {
        for (Vst3ValueQueue* used : used_) {
            if (used->getParameterId() == id) {
                return *used;
            }
        }
        return extraQueue(id);
    }
    // A new queue for id at the end, even if one exists (hosts should not
    // send two, but may).
    Vst3ValueQueue& extraQueue(vst3::ParamID id) {
        Vst3ValueQueue* kept = nullptr;
        for (Vst3ValueQueue& stored : stored_) {
            if (kept == nullptr && stored.getParameterId() == id &&
                std::find(used_.begin(), used_.end(), &stored) == used_.end()) {
                kept = &stored;
            }
        }
        if (kept == nullptr) {
            kept = &stored_.emplace_back(id);
        }
        used_.push_back(kept);
        return *kept;
    }
    // A point for id, at the end of its queue.
    void add(vst3::ParamID id, int32_t offset, double value) {
        queue(id).points.emplace_back(offset, value);
    }

    bool empty() const { return used_.empty(); }
    // Every point gone; the queues are kept for the next call.
    void clear() {
        for (Vst3ValueQueue* used : used_) {
            used->points.clear();
            used->failingPoint = -1;
        }
        used_.clear();
    }
    // Every queue's last point, as (ID, value).
    std::vector<std::pair<vst3::ParamID, double>> lastValues() const {
        std::vector<std::pair<vst3::ParamID, double>> values;
        for (Vst3ValueQueue* used : used_) {
            if (!used->points.empty()) {
                values.emplace_back(used->getParameterId(), used->points.back().second);
            }
        }
        return values;
    }

protected:
    const vst3::Tuid& interfaceId() const override { return vst3::kIParameterChangesIid; }

private:
    std::deque<Vst3ValueQueue> stored_;
    std::vector<Vst3ValueQueue*> used_;
};

}  // namespace ostrel::host
