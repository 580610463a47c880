// Running the ostrel binary as a user does, and the audio files it reads and
// writes, for the end-to-end tests of the command-line host.
#pragma once

#include <sndfile.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace cli_test {

// The built programs and modules.
std::string ostrelPath();
std::string shippedModule();
std::string portableModule();
// A build of the test effect in tests/fixtures: "clean", "nan", "long_display",
// "one_output", "null_entry", "slow", "crash", "hang" or "recording".
std::string testEffect(const std::string& variant);

struct RunResult {
    int exitCode = -1;  // -1 when ended by a signal or timed out
    int signal = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// A running ostrel process, standard input from /dev/null, its output captured.
class Process {
public:
    // program: the executable to run, ostrel as built by default.
    explicit Process(const std::vector<std::string>& arguments,
                     const std::string& program = std::string());
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    void sendSignal(int signal) const;
    RunResult wait(std::chrono::seconds timeout = std::chrono::seconds(120));

private:
    int pid_ = -1;
    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
};

// Runs ostrel with the arguments to completion.
RunResult runOstrel(const std::vector<std::string>& arguments,
                    std::chrono::seconds timeout = std::chrono::seconds(120));

// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

// A fresh folder, removed with everything in it at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Names of the entries, hidden ones included, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// Writes interleaved samples in the given libsndfile format.
void writeFloats(const std::string& path, int format, int channels, int sampleRate,
                 const std::vector<float>& interleaved);
void writeShorts(const std::string& path, int format, int channels, int sampleRate,
                 const std::vector<short>& interleaved);
void writeInts(const std::string& path, int format, int channels, int sampleRate,
               const std::vector<int>& interleaved);

struct FloatAudio {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
};
FloatAudio readFloats(const std::string& path);
// Integer samples as libsndfile gives them, left-aligned in 32 bits.
std::vector<int> readInts(const std::string& path, SF_INFO* info = nullptr);
std::vector<short> readShorts(const std::string& path, SF_INFO* info = nullptr);

// One channel of interleaved samples.
std::vector<float> channel(const std::vector<float>& interleaved, int channels, int which);

// Deterministic noise in -limit..limit, with a few exact values at the start
// (zeros of both signs, tiny magnitudes, full scale, beyond full scale).
std::vector<float> testSignal(size_t frames, float limit, unsigned seed);

}  // namespace cli_test
