// What `ostrel validate` prints, check by check: PASS or FAIL with the
// check's name, under a failure its first problems, and a closing count.
#pragma once

#include <string>
#include <vector>

namespace ostrel::cli {

class CheckReport {
public:
    // Prints the check's line, and under a failure its first six problems
    // and how many more there were.
    void check(const std::string& name, const std::vector<std::string>& problems);
    // Prints "N passed, M failed"; the exit status: 0 when nothing failed.
    int finish() const;

private:
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace ostrel::cli
