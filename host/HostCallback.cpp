/*
 * Answers a module's host calls from two process-wide tables indexed by opcode, one of numbers and
 * one of text pointers, where a text takes precedence over a number. The setters store into single
 * atomic slots and the callback loads them without a lock. Only while recording is on does a call
 * also take the mutex and append to the shared list, which calls() copies out under that same
 * mutex. reset() puts both tables, the list and the counter back to their starting state.
 */
#include "host/HostCallback.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "frame/Opcodes.h"

using namespace ostrel::frame;

namespace ostrel::host {

namespace {

constexpr int32_t kOpcodeCount = 64;
constexpr size_t kTextLimit = 64;
constexpr auto kRelaxed = std::memory_order_relaxed;

// What the callback reads on every call is atomic and constant-initialised,
// so that answering never locks, allocates or depends on the order of static
// initialisation.
static_assert(audioMasterVersion == 1, "the version answer is the table's second entry");
std::atomic<intptr_t> answers[kOpcodeCount] = {0, kVstVersion};
std::atomic<const char*> texts[kOpcodeCount] = {};
std::atomic<bool> recording{false};
std::atomic<int64_t> callsSoFar{0};

struct Record {
    std::mutex mutex;
    std::vector<HostCall> calls;
};

// Built on first use; the callback reaches it only while recording is on, so the quiet path never
// constructs it.
Record& record() {
    static Record instance;
    return instance;
}

bool inTable(int32_t opcode) { return opcode >= 0 && opcode < kOpcodeCount; }

// An answer set for an opcode the table cannot hold would never be given: a
// mistake in the caller, not something to pass over.
void requireInTable(int32_t opcode) {
    if (!inTable(opcode)) {
        std::fprintf(stderr, "host callback: no answer can be set for opcode %d\n", opcode);
        std::abort();
    }
}

intptr_t answerText(void* ptr, const char* text) {
    if (ptr == nullptr) {
        return 0;
    }
    // A longer text is cut: 70 characters give a length of 64 and a terminator at index 64, so ptr
    // must have room for 65 bytes.
    const size_t length = std::min(std::strlen(text), kTextLimit);
    std::memcpy(ptr, text, length);
    static_cast<char*>(ptr)[length] = '\0';
    return 1;
}

}  // namespace

intptr_t HostCallback::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                void* ptr, float opt) {
    callsSoFar.fetch_add(1, kRelaxed);
    if (recording.load(kRelaxed)) {
        Record& r = record();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.calls.push_back(HostCall{effect, opcode, index, value, ptr, opt});
    }
    // An opcode outside the table has already been counted and, if wanted, recorded by now; it
    // just gets the plain 0.
    if (!inTable(opcode)) {
        return 0;
    }
    // Loaded once, so that the null test and the copy use the same pointer even if another thread
    // changes the slot in between.
    const char* text = texts[opcode].load(kRelaxed);
    if (text != nullptr) {
        return answerText(ptr, text);
    }
    return answers[opcode].load(kRelaxed);
}

void HostCallback::reset(Recording mode) {
    for (int32_t opcode = 0; opcode < kOpcodeCount; ++opcode) {
        answers[opcode].store(opcode == audioMasterVersion ? kVstVersion : 0, kRelaxed);
        texts[opcode].store(nullptr, kRelaxed);
    }
    recording.store(false, kRelaxed);
    {
        Record& r = record();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.calls.clear();
    }
    callsSoFar.store(0, kRelaxed);
    recording.store(mode == Recording::on, kRelaxed);
}

void HostCallback::setAnswer(int32_t opcode, intptr_t answer) {
    requireInTable(opcode);
    answers[opcode].store(answer, kRelaxed);
}

void HostCallback::setTextAnswer(int32_t opcode, const char* text) {
    requireInTable(opcode);
    texts[opcode].store(text, kRelaxed);
}

void HostCallback::setSampleRateAndBlockSize(double sampleRate, int32_t blockSize) {
    // Answers are integers, so a fraction is dropped: 44100.5 is reported as 44100.
    setAnswer(audioMasterGetSampleRate, static_cast<intptr_t>(sampleRate));
    setAnswer(audioMasterGetBlockSize, blockSize);
}

void HostCallback::setProcessLevel(ProcessLevel level) {
    setAnswer(audioMasterGetCurrentProcessLevel, static_cast<intptr_t>(level));
}

std::vector<HostCall> HostCallback::calls() {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.calls;
}

int64_t HostCallback::callCount() { return callsSoFar.load(kRelaxed); }

}  // namespace ostrel::host
