// The counting heap and lock functions. Each forwards to the C library's own
// implementation: the heap through glibc's exported __libc_* entry points
// (no look-up, so nothing can recurse), the locks through the next
// definition in the search order, found once at start-up.
#include "host/RealtimeCounting.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace ostrel::realtime {

namespace {

// Per thread, so that the test's other threads (and GoogleTest) never count.
// The test program may keep thread-local state; the module may not.
thread_local Counts* activeCounts = nullptr;

template <typename Field>
void count(Field field) {
    if (Counts* counts = activeCounts) {
        ++(counts->*field);
    }
}

using MutexFunction = int (*)(pthread_mutex_t*);
using TimedMutexFunction = int (*)(pthread_mutex_t*, const struct timespec*);
using RwlockFunction = int (*)(pthread_rwlock_t*);
using SpinFunction = int (*)(pthread_spinlock_t*);

// The C library's own function of this name, looked up on first use. A lock
// may be taken before this file's static objects are built, and a guarded
// static would itself lock, so the slots are plain zero-initialised atomics;
// two threads that race to fill one store the same address.
template <typename Function>
Function realFunction(std::atomic<void*>& slot, const char* name) {
    void* symbol = slot.load(std::memory_order_relaxed);
    if (symbol == nullptr) {
        symbol = dlsym(RTLD_NEXT, name);
        if (symbol == nullptr) {
            // Without the real function every lock would fail; stop loudly.
            std::abort();
        }
        slot.store(symbol, std::memory_order_relaxed);
    }
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(symbol), "function and data pointers differ in size");
    std::memcpy(&function, &symbol, sizeof(function));
    return function;
}

std::atomic<void*> realMutexLock{nullptr};
std::atomic<void*> realMutexTrylock{nullptr};
std::atomic<void*> realMutexTimedlock{nullptr};
std::atomic<void*> realRdlock{nullptr};
std::atomic<void*> realWrlock{nullptr};
std::atomic<void*> realSpinLock{nullptr};

void* alignedAllocation(size_t alignment, size_t size) {
    count(&Counts::mallocs);
    return __libc_memalign(alignment, size);
}

}  // namespace

CountingWindow::CountingWindow() : counts_(), open_(true) { activeCounts = &counts_; }

CountingWindow::~CountingWindow() {
    if (open_) {
        stop();
    }
}

Counts CountingWindow::stop() {
    activeCounts = nullptr;
    open_ = false;
    return counts_;
}

bool countingInstalled() { return true; }

}  // namespace ostrel::realtime

using ostrel::realtime::count;
using ostrel::realtime::Counts;

extern "C" {

void* malloc(size_t size) {
    count(&Counts::mallocs);
    return __libc_malloc(size);
}

void* calloc(size_t countOf, size_t size) {
    count(&Counts::callocs);
    return __libc_calloc(countOf, size);
}

void* realloc(void* pointer, size_t size) {
    count(&Counts::reallocs);
    return __libc_realloc(pointer, size);
}

void* reallocarray(void* pointer, size_t countOf, size_t size) {
    size_t total = 0;
    if (__builtin_mul_overflow(countOf, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    count(&Counts::reallocs);
    return __libc_realloc(pointer, total);
}

void free(void* pointer) {
    count(&Counts::frees);
    __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size) {
    return ostrel::realtime::alignedAllocation(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    return ostrel::realtime::alignedAllocation(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* pointer = ostrel::realtime::alignedAllocation(alignment, size);
    if (pointer == nullptr) {
        return ENOMEM;
    }
    *result = pointer;
    return 0;
}

void* valloc(size_t size) {
    return ostrel::realtime::alignedAllocation(static_cast<size_t>(sysconf(_SC_PAGESIZE)), size);
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    count(&Counts::mutexLocks);
    return ostrel::realtime::realFunction<ostrel::realtime::MutexFunction>(
        ostrel::realtime::realMutexLock, "pthread_mutex_lock")(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    count(&Counts::mutexLocks);
    return ostrel::realtime::realFunction<ostrel::realtime::MutexFunction>(
        ostrel::realtime::realMutexTrylock, "pthread_mutex_trylock")(mutex);
}

int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* timeout) {
    count(&Counts::mutexLocks);
    return ostrel::realtime::realFunction<ostrel::realtime::TimedMutexFunction>(
        ostrel::realtime::realMutexTimedlock, "pthread_mutex_timedlock")(mutex, timeout);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    count(&Counts::otherLocks);
    return ostrel::realtime::realFunction<ostrel::realtime::RwlockFunction>(
        ostrel::realtime::realRdlock, "pthread_rwlock_rdlock")(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    count(&Counts::otherLocks);
    return ostrel::realtime::realFunction<ostrel::realtime::RwlockFunction>(
        ostrel::realtime::realWrlock, "pthread_rwlock_wrlock")(lock);
}

int pthread_spin_lock(pthread_spinlock_t* lock) {
    count(&Counts::otherLocks);
    return ostrel::realtime::realFunction<ostrel::realtime::SpinFunction>(
        ostrel::realtime::realSpinLock, "pthread_spin_lock")(lock);
}

}  // extern "C"

// Every replaceable operator new and delete of this program. The module
// carries its own, which call malloc and free above.
namespace {

void* countedNew(size_t size) {
    count(&Counts::news);
    if (void* pointer = __libc_malloc(size == 0 ? 1 : size)) {
        return pointer;
    }
    throw std::bad_alloc();
}

void* countedAlignedNew(size_t size, std::align_val_t alignment) {
    count(&Counts::news);
    if (void* pointer = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size)) {
        return pointer;
    }
    throw std::bad_alloc();
}

void countedDelete(void* pointer) {
    count(&Counts::deletes);
    __libc_free(pointer);
}

}  // namespace

void* operator new(size_t size) { return countedNew(size); }
void* operator new[](size_t size) { return countedNew(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t size, std::align_val_t alignment) {
    return countedAlignedNew(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return countedAlignedNew(size, alignment);
}
void operator delete(void* pointer) noexcept { countedDelete(pointer); }
void operator delete[](void* pointer) noexcept { countedDelete(pointer); }
void operator delete(void* pointer, size_t) noexcept { countedDelete(pointer); }
void operator delete[](void* pointer, size_t) noexcept { countedDelete(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { countedDelete(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { countedDelete(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { countedDelete(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { countedDelete(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { countedDelete(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { countedDelete(pointer); }
