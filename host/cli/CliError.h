// A failure that ends a command: one clear message for the user and the exit
// status. main prints "ostrel: " and the message on standard error.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel::cli {

class CliError : public std::runtime_error {
public:
    explicit CliError(const std::string& message, int exitCode = 1)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

}  // namespace ostrel::cli
