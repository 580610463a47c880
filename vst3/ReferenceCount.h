// The reference count of one of the plug-in's objects (the processor, the
// controller): one reference at creation, atomic, since hosts release from
// any thread. The object deletes itself when release answers 0.
#pragma once

#include <atomic>
#include <cstdint>

namespace ostrel::vst3 {

class ReferenceCount {
public:
    ReferenceCount() : count_(1) {}

    // The count after the change, as addRef and release answer it.
    uint32_t add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t release() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<uint32_t> count_;
};

}  // namespace ostrel::vst3
