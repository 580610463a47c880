#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "host/ProcessEnvironment.h"

namespace ostrel::host {

std::string executablePath() {
    // Linux names the executable of every process under /proc; readlink does
    // not terminate what it writes, and a path may be longer than PATH_MAX.
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::string();
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int standardErrorColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

}  // namespace ostrel::host
