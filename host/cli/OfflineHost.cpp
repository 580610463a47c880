#include "host/cli/OfflineHost.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "frame/Opcodes.h"

namespace cli {

namespace {

std::atomic<double> currentSampleRate{44100.0};
std::atomic<int32_t> currentBlockSize{512};
std::atomic<int32_t> currentProcessLevel{static_cast<int32_t>(ProcessLevel::unknown)};

// Texts for the host's identity; modules give buffers of 64 characters and the terminator.
intptr_t answerText(void* ptr, const char* text) {
    if (ptr == nullptr) {
        return 0;
    }
    const size_t length = std::min<size_t>(std::strlen(text), 64);
    std::memcpy(ptr, text, length);
    static_cast<char*>(ptr)[length] = '\0';
    return 1;
}

}  // namespace

intptr_t OfflineHost::callback(AEffect* /*effect*/, int32_t opcode, int32_t /*index*/,
                               intptr_t /*value*/, void* ptr, float /*opt*/) {
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(currentSampleRate.load(std::memory_order_relaxed));
    case audioMasterGetBlockSize:
        return currentBlockSize.load(std::memory_order_relaxed);
    case audioMasterGetCurrentProcessLevel:
        return currentProcessLevel.load(std::memory_order_relaxed);
    case audioMasterGetAutomationState:
        return 1;  // automation off: nothing is read or written
    case audioMasterGetVendorString:
        return answerText(ptr, "Ostrel");
    case audioMasterGetProductString:
        return answerText(ptr, "ostrel command-line host");
    case audioMasterGetVendorVersion:
        return 1000;
    case audioMasterGetLanguage:
        return 1;  // English
    default:
        // No time information, no events, no windows, no capabilities: a
        // module that asks is told nothing rather than something untrue.
        return 0;
    }
}

void OfflineHost::setSampleRate(double rate) {
    currentSampleRate.store(rate, std::memory_order_relaxed);
}

void OfflineHost::setBlockSize(int32_t frames) {
    currentBlockSize.store(frames, std::memory_order_relaxed);
}

void OfflineHost::setProcessLevel(ProcessLevel level) {
    currentProcessLevel.store(static_cast<int32_t>(level), std::memory_order_relaxed);
}

}  // namespace cli
