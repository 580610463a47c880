// The bank of four programs and which one is current.
//
// Selecting a program restores it from the factory table first: its values
// and its name are the factory's again, whatever was changed or renamed.
// Parameter changes write into the current program, so a program holds the
// values last set while it was current. A program named "Init" is shown as
// "Init N", N its number from 1.
//
// Threads: the values and the current index are atomic, each standing alone,
// so the audio thread may store a value while another thread selects. The
// names are guarded by a lock that only non-audio calls take.
#pragma once

#include <atomic>
#include <cstdint>

#include "effect/FactoryPrograms.h"
#include "effect/OstrelProgram.h"
#include "effect/SpinLock.h"

namespace ostrel {

class ProgramBank {
public:
    static constexpr int32_t kProgramCount = kFactoryProgramCount;

    // Every program "Init" with every value 0.5; program 0 current.
    ProgramBank() : currentIndex(0) {}

    int32_t current() const { return currentIndex.load(std::memory_order_relaxed); }

    // Restores program index from the factory table and makes it current.
    // An index out of range changes nothing and answers false. Takes the
    // name lock: not for the audio thread.
    bool restoreAndSelect(int32_t index);
    // Makes index current without touching its record; false out of range.
    bool setCurrent(int32_t index);

    // The stored value of parameter of program index; 0.0 out of range.
    float value(int32_t index, int32_t parameter) const;
    // Stores value into the current program. Lock-free: the audio thread's.
    void storeCurrentValue(int32_t parameter, float value);

    // The current program's name as shown ("Init N" for "Init"), at most
    // kProgramNameLimit characters, into kProgramNameLimit + 1 bytes.
    void currentName(char* name) const;
    // Renames the current program: at most kProgramNameLimit characters of
    // name are kept.
    void renameCurrent(const char* name);
    // The stored name of program index, as it is; false out of range.
    bool storedName(int32_t index, char* name) const;
    // Replaces the stored name of program index; false out of range.
    bool setStoredName(int32_t index, const char* name);

private:
    OstrelProgram programs[kProgramCount];
    std::atomic<int32_t> currentIndex;
    mutable SpinLock nameLock;
};

}  // namespace ostrel
