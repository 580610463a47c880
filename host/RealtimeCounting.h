// A host's view of what the code it drives asks of the system: heap
// allocations and releases, and locks. The program (a test, or ostrel for
// validate) replaces the heap functions and the locking functions with
// counting ones (RealtimeCounting.cpp) and exports them; a module, which
// imports them from the C library, reaches the replacements through the
// dynamic linker, no preloading needed. Only calls made on a thread while it
// has a counting window open are counted.
#pragma once

#include <cstdint>

namespace ostrel::realtime {

struct Counts {
    int64_t mallocs = 0;  // malloc, and aligned forms
    int64_t callocs = 0;
    int64_t reallocs = 0;  // realloc, reallocarray
    int64_t frees = 0;
    int64_t news = 0;        // every operator new of this program
    int64_t deletes = 0;     // every operator delete of this program
    int64_t mutexLocks = 0;  // pthread_mutex_lock, trylock, timedlock
    int64_t otherLocks = 0;  // read-write locks, spin locks

    int64_t allocations() const { return mallocs + callocs + reallocs + news; }
    int64_t releases() const { return frees + deletes; }
    int64_t locks() const { return mutexLocks + otherLocks; }
    int64_t total() const { return allocations() + releases() + locks(); }
};

// Whether this program counts: true where RealtimeCounting.cpp is linked
// in; false where RealtimeCountingAbsent.cpp stands in (builds whose
// sanitizer runtimes replace the same functions, Windows), whose windows
// count nothing.
bool countingInstalled();

// Counts what the calling thread asks for between construction and stop()
// (or destruction). Windows do not nest.
class CountingWindow {
public:
    CountingWindow();
    ~CountingWindow();
    CountingWindow(const CountingWindow&) = delete;
    CountingWindow& operator=(const CountingWindow&) = delete;
    // Closes the window and returns what was counted in it.
    Counts stop();

private:
    Counts counts_;
    bool open_;
};

}  // namespace ostrel::realtime
