/*
 * Claims an empty temporary file in the output's folder, then either moves it over the output or
 * deletes it. The constructor checks the path and creates the file, the caller fills it through
 * temporaryPath(), and commit() publishes it. The caller closes its own handle before commit(),
 * since data still buffered would be absent from the renamed file.
 */
#include "host/cli/PendingOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "host/cli/CliError.h"

namespace ostrel::cli {

namespace fs = std::filesystem;

namespace {

// Zero padding keeps the suffix at 16 digits, which with the terminator fill the 17 bytes exactly.
std::string randomSuffix(std::mt19937_64& random) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return text;
}

}  // namespace

PendingOutput::PendingOutput(const fs::path& output) : output_(output) {
    std::error_code error;
    if (fs::is_directory(output_, error)) {
        throw CliError("cannot write " + output_.string() + ": it is a folder");
    }
    fs::path folder = output_.parent_path();
    // A bare name such as "out.wav" has an empty parent path, which would fail the folder check
    // below.
    if (folder.empty()) {
        folder = ".";
    }
    if (!fs::is_directory(folder, error)) {
        throw CliError("cannot write " + output_.string() + ": the folder " + folder.string() +
                       " does not exist");
    }
    // A hidden name beside the output. Creating it exclusively ("x") makes the
    // name ours even when several renders write into one folder at once.
    std::random_device seed;
    std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) ^ seed());
    const std::string stem = "." + output_.filename().string() + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = folder / (stem + randomSuffix(random) + ".part");
        if (std::FILE* file = std::fopen(candidate.string().c_str(), "wbx")) {
            std::fclose(file);
            temporary_ = candidate;
            return;
        }
        // Only a name already taken is worth another try; another error, such as a missing
        // permission, would just repeat.
        if (errno != EEXIST) {
            throw CliError("cannot write in " + folder.string() + ": " + std::strerror(errno));
        }
    }
    throw CliError("cannot find a free temporary name in " + folder.string());
}

PendingOutput::~PendingOutput() {
    if (!committed_ && !temporary_.empty()) {
        // The error_code form does not throw, which matters when an exception is already
        // unwinding.
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
}

void PendingOutput::commit() {
    std::error_code error;
    fs::rename(temporary_, output_, error);
    if (error) {
        throw CliError("cannot write " + output_.string() + ": " + error.message());
    }
    // Set only after the rename succeeded, so a failed one leaves the file to the destructor.
    committed_ = true;
}

}  // namespace ostrel::cli
