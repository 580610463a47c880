/*
 * Runs a command-line program as a child process and gives tests its exit code, signal and output,
 * and also supplies temporary folders and sound files. The child writes to two temporary files,
 * which are read once it has ended and removed when the Process object goes. A Process is started
 * by its constructor and waited for once; runOstrel does both in one call. The sound helpers share
 * one template for writing and one for reading, each handed the libsndfile function for its sample
 * type. Failure to start a program, make a temporary path or open a sound file throws
 * std::runtime_error.
 */
#include "tests/cli_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves this declaration to the program. It passes the test's own environment on to the
// child.
extern char** environ;

namespace cli_test {

namespace fs = std::filesystem;

std::string ostrelPath() { return OSTREL_CLI_PATH; }
std::string shippedModule() { return OSTREL_MODULE_FILE; }
std::string portableModule() { return OSTREL_PORTABLE_MODULE_FILE; }
std::string testEffect(const std::string& variant) {
    return std::string(OSTREL_FIXTURE_DIR) + "/test_effect_" + variant + ".so";
}

namespace {

// Binary mode keeps the bytes as the child wrote them. A file that cannot be opened reads as empty
// text.
std::string readWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

fs::path temporaryFile(const char* stem) {
    // mkstemp writes the chosen name over the six X's, so it needs a buffer of our own that can be
    // changed.
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    // The file stays, which reserves the name; the child opens it again by its path.
    close(fd);
    return pattern;
}

}  // namespace

// An empty program name stands for ostrel itself. Output goes to files and not to pipes because
// wait() reads nothing while the child runs, and a child that filled a pipe would block until the
// timeout.
Process::Process(const std::vector<std::string>& arguments, const std::string& program)
    : outPath_(temporaryFile("ostrel-out")), errPath_(temporaryFile("ostrel-err")) {
    std::vector<std::string> argv = {program.empty() ? ostrelPath() : program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These point into the strings of argv, which must therefore not be changed or moved before
    // the spawn. The list has to end with a null pointer.
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its standard input gets end of file at once and does not wait for a
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_TRUNC, 0);
    // Returns the error number itself and does not search PATH, so the program must be given as a
    // path.
    const int failed = posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

Process::~Process() {
    // Holds only while the child has not been waited for. The check matters: kill with -1 would
    // signal every process this user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Collects the killed child, which would otherwise stay as a zombie while the tests run.
        waitpid(pid_, nullptr, 0);
    }
    // With an error code, remove does not throw for a file that cannot be deleted, which a
    // destructor must not do.
    std::error_code ignored;
    fs::remove(outPath_, ignored);
    fs::remove(errPath_, ignored);
}

void Process::sendSignal(int signal) const { kill(pid_, signal); }

RunResult Process::wait(std::chrono::seconds timeout) {
    RunResult result;
    // The steady clock does not jump when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        // waitpid has no time limit of its own, so the child is polled every 5 milliseconds
        // without blocking.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            // Blocking is fine here, since the child cannot ignore SIGKILL.
            waitpid(pid_, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child has been collected and its number may be used again, so the destructor must not
    // signal it.
    pid_ = -1;
    // After a timeout the exit code and signal keep their initial values; the SIGKILL sent above
    // is not reported as the child's own end.
    if (!result.timedOut) {
        if (WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.signal = WTERMSIG(status);
        }
    }
    // Read only after the child has ended, so the text is complete, or is what it had written
    // before the timeout.
    result.out = readWhole(outPath_);
    result.err = readWhole(errPath_);
    return result;
}

RunResult runOstrel(const std::vector<std::string>& arguments, std::chrono::seconds timeout) {
    Process process(arguments);
    return process.wait(timeout);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    // A final newline adds no empty line: "a\nb\n" gives two lines.
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "ostrel-cli-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFolder::entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

SNDFILE* openForWriting(const std::string& path, int format, int channels, int sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // With no handle to ask, a null one makes libsndfile report the error of the failed open.
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    return file;
}

SNDFILE* openForReading(const std::string& path, SF_INFO& info) {
    // libsndfile wants the format field zero before it opens a file for reading, so values left by
    // the caller are cleared.
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    }
    return file;
}

// One typed write or read of a whole file: libsndfile has one function per
// sample type, the steps around it are the same.
template <typename Sample>
void writeSamples(const std::string& path, int format, int channels, int sampleRate,
                  const std::vector<Sample>& interleaved,
                  sf_count_t (*write)(SNDFILE*, const Sample*, sf_count_t)) {
    SNDFILE* file = openForWriting(path, format, channels, sampleRate);
    // This family of functions counts single samples, not frames: 100 stereo frames are 200.
    write(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size()));
    sf_close(file);
}

template <typename Sample>
std::vector<Sample> readSamples(const std::string& path, SF_INFO& info,
                                sf_count_t (*read)(SNDFILE*, Sample*, sf_count_t)) {
    SNDFILE* file = openForReading(path, info);
    std::vector<Sample> samples(static_cast<size_t>(info.frames * info.channels));
    read(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return samples;
}

}  // namespace

void writeFloats(const std::string& path, int format, int channels, int sampleRate,
                 const std::vector<float>& interleaved) {
    writeSamples(path, format, channels, sampleRate, interleaved, sf_write_float);
}

void writeShorts(const std::string& path, int format, int channels, int sampleRate,
                 const std::vector<short>& interleaved) {
    writeSamples(path, format, channels, sampleRate, interleaved, sf_write_short);
}

void writeInts(const std::string& path, int format, int channels, int sampleRate,
               const std::vector<int>& interleaved) {
    writeSamples(path, format, channels, sampleRate, interleaved, sf_write_int);
}

FloatAudio readFloats(const std::string& path) {
    FloatAudio audio;
    audio.samples = readSamples(path, audio.info, sf_read_float);
    return audio;
}

std::vector<int> readInts(const std::string& path, SF_INFO* infoOut) {
    SF_INFO info{};
    std::vector<int> samples = readSamples(path, info, sf_read_int);
    // Callers that want only the samples may pass null.
    if (infoOut != nullptr) *infoOut = info;
    return samples;
}

std::vector<short> readShorts(const std::string& path, SF_INFO* infoOut) {
    SF_INFO info{};
    std::vector<short> samples = readSamples(path, info, sf_read_short);
    if (infoOut != nullptr) *infoOut = info;
    return samples;
}

// Channels count from 0: with two channels, 1 picks the samples at 1, 3, 5 and so on. The step is
// the channel count, which must be above zero for the loop to end.
std::vector<float> channel(const std::vector<float>& interleaved, int channels, int which) {
    std::vector<float> samples;
    for (size_t i = static_cast<size_t>(which); i < interleaved.size();
         i += static_cast<size_t>(channels)) {
        samples.push_back(interleaved[i]);
    }
    return samples;
}

std::vector<float> testSignal(size_t frames, float limit, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-limit, limit);
    std::vector<float> samples(frames);
    for (float& sample : samples) {
        sample = noise(random);
    }
    // These replace the first ten noise samples, or fewer in a shorter signal: both zeros, values
    // so small that the shaping paths differ, and full scale, which appears even when limit is
    // below 1.
    const float special[] = {0.0f, -0.0f, 1e-12f, -1e-12f, 1e-9f, 1.0f, -1.0f, 0.5f, 0.1f, -0.1f};
    for (size_t i = 0; i < std::size(special) && i < frames; ++i) {
        samples[i] = special[i];
    }
    return samples;
}

}  // namespace cli_test
