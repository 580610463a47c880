/*
 * Merges the host's per-parameter queues into one stream ordered by sample offset, keeping one
 * pending point, the head, for each queue. The constructor fills the table and loads the first
 * heads through advance; next takes the earliest head, refills its queue and then translates the
 * point. The queues share one budget of point lookups. The merge relies on each queue giving its
 * own points in ascending order.
 */
#include "vst3/HostParameterChanges.h"

namespace ostrel::vst3 {

HostParameterChanges::HostParameterChanges(IParameterChanges* changes, int32_t queueCount)
    : queueCount_(0), pointLookupsLeft_(kChangeLookupLimit) {
    if (changes == nullptr) {
        return;
    }
    // A host sends one queue per parameter that changes; one that reports
    // more than kQueueLimit is not asked for the rest.
    const int32_t count = queueCount < kQueueLimit ? queueCount : kQueueLimit;
    for (int32_t index = 0; index < count; ++index) {
        IParamValueQueue* queue = changes->getParameterData(index);
        if (queue == nullptr) {
            continue;
        }
        const ParamID id = queue->getParameterId();
        if (id > kBypassParameterId) {
            continue;
        }
        Queue& entry = queues_[queueCount_++];
        entry.queue = queue;
        entry.id = id;
        entry.pointCount = queue->getPointCount();
        entry.nextPoint = 0;
        advance(entry);
    }
}

void HostParameterChanges::advance(Queue& queue) {
    queue.hasHead = false;
    // Failed and NaN points use up a lookup too. Once the budget is spent no queue gets a new
    // head, and the stream ends after the heads already loaded.
    while (queue.nextPoint < queue.pointCount && pointLookupsLeft_ > 0) {
        --pointLookupsLeft_;
        int32_t offset = 0;
        ParamValue value = 0.0;
        const tresult result = queue.queue->getPoint(queue.nextPoint++, offset, value);
        if (result != kResultOk || value != value) {
            continue;
        }
        queue.hasHead = true;
        queue.headFrame = offset > 0 ? static_cast<uint32_t>(offset) : 0u;
        queue.headValue = value;
        return;
    }
}

bool HostParameterChanges::next(ParameterChange& change) {
    for (;;) {
        Queue* earliest = nullptr;
        for (int32_t index = 0; index < queueCount_; ++index) {
            Queue& queue = queues_[index];
            // The strict comparison settles ties by table order: heads at 10, 4 and 4 pick the
            // second queue.
            if (queue.hasHead && (earliest == nullptr || queue.headFrame < earliest->headFrame)) {
                earliest = &queue;
            }
        }
        if (earliest == nullptr) {
            return false;
        }
        const uint32_t frame = earliest->headFrame;
        const ParamID id = earliest->id;
        const double value = earliest->headValue;
        advance(*earliest);
        if (translate(id, static_cast<int32_t>(frame), value, change)) {
            return true;
        }
    }
}

}  // namespace ostrel::vst3
