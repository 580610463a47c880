// The counting windows of a program that cannot stand in for the heap and
// lock functions (a sanitizer's runtime already does, or Windows, where a
// program cannot replace the C runtime's allocator): they count nothing,
// and countingInstalled() says so.
#include "host/RealtimeCounting.h"

namespace ostrel::realtime {

CountingWindow::CountingWindow() : counts_(), open_(true) {}

CountingWindow::~CountingWindow() = default;

Counts CountingWindow::stop() {
    open_ = false;
    return counts_;
}

bool countingInstalled() { return false; }

}  // namespace ostrel::realtime
