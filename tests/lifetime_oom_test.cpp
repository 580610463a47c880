// Creation when memory runs out. No host can make the module's allocations
// fail, so this program links the module's code and the entry function and
// replaces the global allocation functions: the Nth allocation made during
// one call of the entry function fails, for N = 1, 2, ... until creation
// succeeds. Each failed creation must answer null and give back every block
// it obtained.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "frame/Descriptor.h"
#include "frame/Entry.h"
#include "frame/Opcodes.h"
#include "host/HostCallback.h"

using namespace ostrel::frame;

namespace {

// The blocks obtained while a window is open; a window sees only a few.
constexpr int kMaxTrackedBlocks = 64;

struct AllocationWindow {
    bool open = false;
    int allocations = 0;  // allocation calls seen while open, failed ones included
    int failAt = 0;       // the allocation call that fails (1-based); 0 for none
    int failures = 0;     // failures injected
    int liveBlocks = 0;   // obtained while open and not yet given back
    void* blocks[kMaxTrackedBlocks] = {};
};

AllocationWindow window;

void* allocate(std::size_t size, bool nothrow) {
    if (window.open) {
        ++window.allocations;
        if (window.allocations == window.failAt) {
            ++window.failures;
            if (nothrow) {
                return nullptr;
            }
            throw std::bad_alloc();
        }
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        if (nothrow) {
            return nullptr;
        }
        throw std::bad_alloc();
    }
    if (window.open) {
        for (void*& slot : window.blocks) {
            if (slot == nullptr) {
                slot = block;
                ++window.liveBlocks;
                break;
            }
        }
    }
    return block;
}

void release(void* block) {
    if (block == nullptr) {
        return;
    }
    for (void*& slot : window.blocks) {
        if (slot == block) {
            slot = nullptr;
            --window.liveBlocks;
            break;
        }
    }
    std::free(block);
}

void openWindow(int failAt) {
    window = AllocationWindow{};
    window.failAt = failAt;
    window.open = true;
}

void closeWindow() { window.open = false; }

}  // namespace

void* operator new(std::size_t size) { return allocate(size, false); }
void* operator new[](std::size_t size) { return allocate(size, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, true);
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

TEST(CreationOutOfMemory, EntryAnswersNullAndLeaksNothingWhateverAllocationFails) {
    // Far more than a creation makes; reaching it means creation never succeeded.
    constexpr int kLastAttempt = kMaxTrackedBlocks - 1;
    int allocationsOfCreation = 0;
    for (int failAt = 1; failAt <= kLastAttempt && allocationsOfCreation == 0; ++failAt) {
        openWindow(failAt);
        AEffect* effect = VSTPluginMain(ostrel::host::HostCallback::callback);
        closeWindow();
        if (effect == nullptr) {
            EXPECT_EQ(window.failures, 1)
                << "null although allocation " << failAt << " was never reached";
            EXPECT_EQ(window.liveBlocks, 0)
                << "allocation " << failAt << " failed and " << window.liveBlocks
                << " block(s) obtained before it were kept";
            continue;
        }
        // The failure was never reached: every allocation of a creation came first.
        EXPECT_EQ(window.failures, 0);
        allocationsOfCreation = window.allocations;
        EXPECT_EQ(effect->magic, kEffectMagic);
        // Closing gives back every block of the creation and obtains none.
        window.allocations = 0;
        window.open = true;
        EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
        closeWindow();
        EXPECT_EQ(window.liveBlocks, 0) << "closing kept blocks of the creation";
        EXPECT_EQ(window.allocations, 0) << "closing allocated";
    }
    // The object holds its bank: creation is a single allocation, so the
    // first attempt failed and the second succeeded.
    EXPECT_EQ(allocationsOfCreation, 1) << "creation never succeeded or allocated more than once";
}

TEST(CreationOutOfMemory, AHostAnsweringZeroGetsNullAndNothingIsAllocated) {
    openWindow(0);
    AEffect* effect = VSTPluginMain(
        [](AEffect*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t { return 0; });
    closeWindow();
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(window.allocations, 0);
}
