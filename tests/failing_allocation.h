// A test host that runs out of memory on purpose. The test program replaces
// the C library's malloc, calloc, realloc and free with versions that fail
// on request (failing_allocation.cpp); a plug-in binary, which imports them,
// reaches the replacements through the dynamic linker. Only calls made on a
// thread while it has a window open are counted or failed, so GoogleTest
// and other threads never meet a failure.
#pragma once

#include <functional>

namespace failing_allocation {

struct Window {
    bool open = false;
    bool failAll = false;
    int allocations = 0;  // calls seen while open, failed ones included
    int failAt = 0;       // the call that fails (1-based)
    int live = 0;         // obtained while open and not yet given back
};

// The calling thread's window.
Window& window();

// Calls make with the Nth allocation failing, N = 1, 2, ... up to 16, until
// make succeeds; make answers whether it got its object, and releases it.
// Every failed attempt must leave no block behind, and so must the release
// of the object that came; an object that came although an allocation
// failed, or no failure tried at all, fails the test.
void expectCleanFailures(const std::function<bool()>& make);

}  // namespace failing_allocation
