/*
 * Runs a check in a forked child process, so that a crash or hang in it does not take the tool
 * down. The child does the work and sends its data and problems back as one encoded report through
 * a pipe. The parent reads until the pipe ends or the deadline passes, waits for the child and
 * then judges the report and the exit status together: completed is set when the report decodes
 * and the status is 0. What the work changes in memory stays in the child; the pipe carries the
 * result.
 */
#include "host/cli/IsolatedRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace ostrel::cli {

namespace {

// The child's report on the pipe: records of "LENGTH:BYTES", first the
// number of problems, then the data, then each problem. A report cut short
// (the child ended in the middle) does not decode.
std::string record(const std::string& bytes) { return std::to_string(bytes.size()) + ":" + bytes; }

// "1:13:abc4:oops" splits into "1", "abc" and "oops": one problem announced, data "abc", problem
// "oops". The announced number exposes a report that was cut exactly between two records, where
// each record by itself looks whole. result is written after the checks have passed.
bool decode(const std::string& bytes, IsolatedResult& result) {
    std::vector<std::string> records;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t colon = bytes.find(':', at);
        // The limit of 12 characters before the colon keeps the number far below what would
        // overflow stoull.
        if (colon == std::string::npos || colon == at || colon - at > 12) return false;
        const unsigned long long length = std::stoull(bytes.substr(at, colon - at));
        // Compared with the bytes left rather than by adding length to a position, so a huge
        // length cannot wrap round.
        if (length > bytes.size() - colon - 1) return false;
        records.push_back(bytes.substr(colon + 1, static_cast<size_t>(length)));
        at = colon + 1 + static_cast<size_t>(length);
    }
    if (records.size() < 2 || records[0].empty() ||
        records[0].find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(records[0]) != records.size() - 2) {
        return false;
    }
    result.data = records[1];
    result.problems.assign(records.begin() + 2, records.end());
    return true;
}

// write may take part of the bytes or be interrupted by a signal, hence the loop. On another error
// the rest is dropped, and the parent finds a report that does not decode.
void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

[[noreturn]] void runChild(int fd,
                           const std::function<std::vector<std::string>(std::string&)>& work) {
    std::vector<std::string> problems;
    std::string data;
    // No exception may leave the child: it would unwind into the child's copy of the caller's
    // stack and run the parent's code a second time. Data stored before the throw is still sent.
    try {
        problems = work(data);
    } catch (const std::exception& error) {
        problems = {std::string("the check threw an exception: ") + error.what()};
    } catch (...) {
        problems = {"the check threw an exception"};
    }
    std::string report = record(std::to_string(problems.size())) + record(data);
    for (const std::string& problem : problems) {
        report += record(problem);
    }
    writeAll(fd, report);
    // _exit does not flush the stdio buffers, so output printed by the work would be lost without
    // this.
    std::fflush(nullptr);
    // No exit handlers: the module's static objects are the parent's business.
    _exit(0);
}

// How a child that did not end normally ended, when: "crashed: signal 11
// (Segmentation fault)", "exited with status 3 in the middle of the check".
std::string howItEnded(int status, bool reported) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = strsignal(signal);
        return std::string(reported ? "crashed after the check: signal " : "crashed: signal ") +
               std::to_string(signal) + " (" + (name ? name : "unknown") + ")";
    }
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status)) +
               (reported ? " after the check" : " in the middle of the check");
    }
    return "ended abnormally";
}

}  // namespace

IsolatedResult runIsolated(const std::function<std::vector<std::string>(std::string& data)>& work,
                           std::chrono::seconds timeout) {
    IsolatedResult result;
    // Text still buffered at the fork would be copied into the child and printed twice, since the
    // child flushes as well.
    std::fflush(nullptr);
    int fds[2];
    if (pipe(fds) != 0) {
        result.problems.push_back(std::string("cannot start the check: ") + std::strerror(errno));
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        result.problems.push_back(std::string("cannot start the check: ") + std::strerror(errno));
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        runChild(fds[1], work);
    }
    // While the parent holds a write end itself, read would not report the end of the data, and
    // each run would last until the deadline.
    close(fds[1]);

    std::string bytes;
    bool timedOut = false;
    // The steady clock does not jump when the system time is set.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    // The pipe is drained before waitpid because a report larger than the pipe's buffer blocks the
    // child in write until someone reads.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Less than a millisecond left is cut to 0 and counts as timed out. This also keeps
        // negative values from poll, which would wait without limit.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd readable{fds[0], POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;  // the deadline is checked above
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // end of the report: the child closed its end
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // The kill has to come before waitpid, which would otherwise wait for a hung child.
    if (timedOut) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    // Collects the exit status, which also keeps the child from staying behind as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        result.problems.push_back("did not finish within " + std::to_string(timeout.count()) +
                                  " s; stopped");
        return result;
    }
    const bool decoded = decode(bytes, result);
    const bool exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Status 0 alone proves nothing: a module that calls exit(0) during the check ends normally
    // but leaves no full report.
    if (!decoded) {
        result.problems.clear();
        result.data.clear();
        result.problems.push_back(exitedNormally ? "exited with status 0 in the middle of the check"
                                                 : howItEnded(status, false));
        return result;
    }
    // The report arrived whole but the child ended badly afterwards: its data and problems are
    // kept, the ending is added as one more problem, and completed is not set.
    if (!exitedNormally) {
        result.problems.push_back(howItEnded(status, true));
        return result;
    }
    result.completed = true;
    return result;
}

}  // namespace ostrel::cli
