// Runs a piece of host code in a child process, so that a module which
// crashes, exits or hangs there ends the child only: the caller gets the
// child's words, or a description of how it ended.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ostrel::cli {

struct IsolatedResult {
    // What the work reported, then how the child ended when that was not
    // normal ("crashed: signal 11, Segmentation fault", ...).
    std::vector<std::string> problems;
    // Bytes the work handed back, whole or empty.
    std::string data;
    bool completed = false;  // the child reported and exited normally
};

// The work runs in a forked child and returns its problems, with optional
// bytes in data. Standard output is flushed first, so that nothing buffered
// is written twice. After timeout the child is killed.
IsolatedResult runIsolated(const std::function<std::vector<std::string>(std::string& data)>& work,
                           std::chrono::seconds timeout);

}  // namespace ostrel::cli
