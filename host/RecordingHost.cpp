/*
 * Records each host call and looks up its answer in one process-wide record, with every access
 * made under the record's mutex.
 */
#include "host/RecordingHost.h"

#include <map>
#include <mutex>

#include "frame/Opcodes.h"

namespace host {

namespace {

struct Record {
    std::mutex mutex;
    std::vector<HostCall> calls;
    std::map<int32_t, intptr_t> answers;
};

Record& record() {
    static Record instance;
    return instance;
}

}  // namespace

intptr_t RecordingHost::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                 void* ptr, float opt) {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.calls.push_back(HostCall{effect, opcode, index, value, ptr, opt});
    auto answer = r.answers.find(opcode);
    // A stored answer wins even when it is 0 or belongs to the version query; find() tells a
    // stored 0 from no entry and, unlike operator[], adds none.
    if (answer != r.answers.end()) {
        return answer->second;
    }
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

void RecordingHost::reset() {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.calls.clear();
    r.answers.clear();
}

void RecordingHost::setAnswer(int32_t opcode, intptr_t answer) {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.answers[opcode] = answer;
}

std::vector<HostCall> RecordingHost::calls() {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The copy is made before the lock is released, so the caller gets a snapshot that later calls
    // do not change.
    return r.calls;
}

}  // namespace host
