// An output file that appears whole or not at all: everything is written to
// a temporary file of a unique name in the same folder, which replaces the
// output by a rename once it is complete. Until then the output, if it
// existed, stays as it was, and the temporary file is removed whenever the
// work ends without commit (an error, an exception, an interrupt).
#pragma once

#include <filesystem>

namespace ostrel::cli {

class PendingOutput {
public:
    // Reserves the temporary file (created empty). Throws CliError when the
    // folder is missing or not writable, or the output names a folder.
    explicit PendingOutput(const std::filesystem::path& output);
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    const std::filesystem::path& temporaryPath() const { return temporary_; }
    const std::filesystem::path& outputPath() const { return output_; }

    // Renames the finished temporary file to the output. Throws CliError if
    // that fails (the temporary file is then removed).
    void commit();

private:
    std::filesystem::path output_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

}  // namespace ostrel::cli
