/*
 * Each check counts as passed when its problem list is empty and as failed otherwise; finish turns
 * the two counts into the exit status.
 */
#include "host/cli/CheckReport.h"

#include <algorithm>
#include <cstdio>

namespace ostrel::cli {

void CheckReport::check(const std::string& name, const std::vector<std::string>& problems) {
    (problems.empty() ? passed_ : failed_) += 1;
    std::printf("%s  %s\n", problems.empty() ? "PASS" : "FAIL", name.c_str());
    const size_t shown = std::min<size_t>(problems.size(), 6);
    for (size_t i = 0; i < shown; ++i) {
        std::printf("        %s\n", problems[i].c_str());
    }
    if (problems.size() > shown) {
        std::printf("        ... and %zu more\n", problems.size() - shown);
    }
    // Flushed after each check, so results already printed survive if a later check ends the
    // process.
    std::fflush(stdout);
}

int CheckReport::finish() const {
    std::printf("%d passed, %d failed\n", passed_, failed_);
    return failed_ == 0 ? 0 : 1;
}

}  // namespace ostrel::cli
