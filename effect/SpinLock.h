// A small lock for the program names, which only the host's non-audio
// threads touch (program changes, renames and name queries). The audio
// thread never takes it. Holders copy at most a few dozen bytes, so waiting
// is rare and short; a waiter gives its time slice away instead of burning it.
#pragma once

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

namespace ostrel {

class SpinLock {
public:
    void lock() {
        while (flag.test_and_set(std::memory_order_acquire)) {
#if defined(_WIN32)
            SwitchToThread();
#else
            sched_yield();
#endif
        }
    }
    void unlock() { flag.clear(std::memory_order_release); }

private:
    std::atomic_flag flag = ATOMIC_FLAG_INIT;
};

// Holds a SpinLock for the lifetime of the guard.
class SpinLockGuard {
public:
    explicit SpinLockGuard(SpinLock& lock) : held(lock) { held.lock(); }
    ~SpinLockGuard() { held.unlock(); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    SpinLock& held;
};

}  // namespace ostrel
