/*
 * Keeps the bank's programs in one array of records beside one current index. Calls that take a
 * program index check its range first, and only a checked index is ever stored, so the calls on
 * the current program use it unchecked. Names are copied under the lock; values and the index go
 * around it.
 */
#include "effect/ProgramBank.h"

#include <cstdio>
#include <cstring>

#include "base/BoundedText.h"

namespace ostrel {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

bool ProgramBank::restoreAndSelect(int32_t index) {
    if (!isFactoryProgram(index)) {
        return false;
    }
    OstrelProgram& record = programs[index];
    const FactoryProgram& factory = kFactoryPrograms[index];
    {
        SpinLockGuard guard(nameLock);
        boundedCopy(record.name, factory.name, kProgramNameLimit);
    }
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        record.values[parameter].store(factory.values[parameter], kRelaxed);
    }
    // Stored last, but relaxed stores promise other threads no order: one may see the new index
    // before all the restored values.
    currentIndex.store(index, kRelaxed);
    return true;
}

bool ProgramBank::setCurrent(int32_t index) {
    if (!isFactoryProgram(index)) {
        return false;
    }
    currentIndex.store(index, kRelaxed);
    return true;
}

float ProgramBank::value(int32_t index, int32_t parameter) const {
    if (!isFactoryProgram(index) || !isParameter(parameter)) {
        return 0.0f;
    }
    return programs[index].values[parameter].load(kRelaxed);
}

void ProgramBank::storeCurrentValue(int32_t parameter, float value) {
    if (isParameter(parameter)) {
        programs[current()].values[parameter].store(value, kRelaxed);
    }
}

void ProgramBank::currentName(char* name) const {
    SpinLockGuard guard(nameLock);
    // Read once, so the number shown and the record agree even if a selection moves the index
    // meanwhile, which the lock does not prevent.
    const int32_t index = current();
    const OstrelProgram& record = programs[index];
    // Exact match only: at index 2 "Init" shows as "Init 3", and the record itself stays "Init".
    if (std::strcmp(record.name, "Init") == 0) {
        char numbered[48];
        std::snprintf(numbered, sizeof(numbered), "%s %d", record.name, index + 1);
        boundedCopy(name, numbered, kProgramNameLimit);
    } else {
        boundedCopy(name, record.name, kProgramNameLimit);
    }
}

void ProgramBank::renameCurrent(const char* name) {
    SpinLockGuard guard(nameLock);
    boundedCopy(programs[current()].name, name, kProgramNameLimit);
}

bool ProgramBank::storedName(int32_t index, char* name) const {
    if (!isFactoryProgram(index)) {
        return false;
    }
    SpinLockGuard guard(nameLock);
    boundedCopy(name, programs[index].name, kProgramNameLimit);
    return true;
}

// Leaves the index and the values alone; the name lasts until restoreAndSelect puts the factory's
// back.
bool ProgramBank::setStoredName(int32_t index, const char* name) {
    if (!isFactoryProgram(index)) {
        return false;
    }
    SpinLockGuard guard(nameLock);
    boundedCopy(programs[index].name, name, kProgramNameLimit);
    return true;
}

}  // namespace ostrel
