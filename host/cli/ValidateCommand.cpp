/*
 * Checks a VST 2 module by running each test in a child process and printing the outcome; plug-ins
 * of other formats go to validatePlugin. A test is a Validator method that returns a list of
 * problems, and an empty list means it passed. IsolatedChecks loads the module in the child, runs
 * the method there and brings the list back, and runValidate hands it to a CheckReport. The order
 * matters: loading and creation come first and end the run on failure, because the later checks
 * depend on the descriptor bytes that creation sends back.
 */
#include "host/cli/ValidateCommand.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "frame/Opcodes.h"
#include "host/EffectSession.h"
#include "host/HostCallback.h"
#include "host/ModuleLibrary.h"
#include "host/cli/CheckReport.h"
#include "host/cli/HostedEffect.h"
#include "host/cli/InfoCommand.h"
#include "host/cli/IsolatedRun.h"
#include "host/cli/PluginValidation.h"

using namespace ostrel::frame;

namespace ostrel::cli {

namespace {

using Problems = std::vector<std::string>;

// The help text in addValidateCommand and the check names in runValidate spell out several of
// these values by hand, so a change here has to be made there too.
constexpr double kSampleRates[] = {44100.0, 48000.0, 96000.0};
// The first size is also the one the instance is created with in processingAt, and no size may
// exceed the 1024 frames its buffers hold.
constexpr int32_t kBlockSizes[] = {64, 128, 256, 512, 1024};
constexpr int kInstanceCount = 100;
constexpr int32_t kParameterChangeInterval = 32;
// What a text query may write past its limit: nothing. The buffer handed over
// is larger, and filled with this marker, so that an overrun shows.
constexpr unsigned char kMarker = 0xA5;
// Must stay larger than the biggest text limit plus its terminator, or textProblem has no marked
// bytes left in which to see an overrun.
constexpr size_t kTextBuffer = 512;

// The text comes from the module and may hold anything, so bytes outside printable ASCII become
// '?' and the text is cut at 40 characters. A 45-character text shows its first 40 followed by
// "...".
std::string quoted(const char* text, size_t length) {
    std::string out = "\"";
    for (size_t i = 0; i < length && i < 40; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return out + (length > 40 ? "...\"" : "\"");
}

// Runs a text query into a marked buffer and says what is wrong with the
// result: no terminator within limit + 1 bytes, or bytes written beyond them.
std::string textProblem(const std::function<void(char*)>& query, size_t limit,
                        const std::string& what) {
    // The marker is not zero, so a query that writes nothing leaves no terminator in the buffer
    // and is reported as not terminated.
    std::vector<char> buffer(kTextBuffer, static_cast<char>(kMarker));
    query(buffer.data());
    const size_t length = strnlen(buffer.data(), buffer.size());
    // The limit leaves out the terminator: with a limit of 8, a text of 8 characters passes and
    // one of 9 is reported as "9 characters". A length equal to the whole buffer means that no
    // zero byte was found.
    if (length > limit) {
        return what + " is " +
               (length == buffer.size() ? "not terminated"
                                        : std::to_string(length) + " characters") +
               ", " + quoted(buffer.data(), length) + " (limit " + std::to_string(limit) + ")";
    }
    // With a limit of 8, bytes 0 to 8 belong to the query, so the search for changed bytes starts
    // at 9. This catches a module that writes a short text but clears or fills more than its
    // share.
    for (size_t i = limit + 1; i < buffer.size(); ++i) {
        if (static_cast<unsigned char>(buffer[i]) != kMarker) {
            return what + " writes past its " + std::to_string(limit + 1) + "-byte buffer (byte " +
                   std::to_string(i) + ")";
        }
    }
    return std::string();
}

// Lets callers pass on the result of textProblem directly, since an empty string there means that
// nothing is wrong.
void addProblem(Problems& problems, const std::string& problem) {
    if (!problem.empty()) {
        problems.push_back(problem);
    }
}

// Audio buffers for any channel counts, filled with uniform noise in -1..1.
class Audio {
public:
    // The counts come from the descriptor, and runValidate goes on after a failed count check, so
    // a negative count is taken as 0 here. The frames given are the most that the other methods
    // may be asked for.
    Audio(int32_t inputs, int32_t outputs, int32_t frames)
        : in_(static_cast<size_t>(std::max(inputs, 0)),
              std::vector<float>(static_cast<size_t>(frames))),
          out_(static_cast<size_t>(std::max(outputs, 0)),
               std::vector<float>(static_cast<size_t>(frames))) {
        // The pointers lead into the channel vectors, so in_ and out_ must not be resized once
        // these lists are built.
        for (auto& channel : in_) {
            inPointers_.push_back(channel.data());
        }
        for (auto& channel : out_) {
            outPointers_.push_back(channel.data());
        }
        // Never an empty array: a module may read a pointer it does not use.
        inPointers_.push_back(nullptr);
        outPointers_.push_back(nullptr);
    }

    void fillNoise(std::mt19937& random, int32_t frames) {
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (auto& channel : in_) {
            for (int32_t i = 0; i < frames; ++i) {
                channel[static_cast<size_t>(i)] = noise(random);
            }
        }
        // Zeroing the outputs keeps a NaN from an earlier block from being reported again when the
        // module leaves an output unwritten.
        for (auto& channel : out_) {
            std::fill(channel.begin(), channel.begin() + frames, 0.0f);
        }
    }

    void process(const ostrel::host::EffectInstance& effect, int32_t frames) {
        effect.processReplacing(inPointers_.data(), outPointers_.data(), frames);
    }

    // The first sample that is NaN or infinite, described; empty if none.
    std::string firstNonFinite(int32_t frames) const {
        // Goes through one output after the other, so the sample named is not always the earliest
        // in time: output 0 frame 50 is reported before output 1 frame 3.
        for (size_t c = 0; c < out_.size(); ++c) {
            for (int32_t i = 0; i < frames; ++i) {
                const float value = out_[c][static_cast<size_t>(i)];
                if (!std::isfinite(value)) {
                    return "output " + std::to_string(c) + " frame " + std::to_string(i) + " is " +
                           (std::isnan(value) ? "NaN" : "infinite");
                }
            }
        }
        return std::string();
    }

private:
    std::vector<std::vector<float>> in_;
    std::vector<std::vector<float>> out_;
    std::vector<float*> inPointers_;
    std::vector<float*> outPointers_;
};

// The checks themselves. The static ones look at a copy of the descriptor and call nothing in the
// module, so runValidate uses them in its own process. The others create their own instances and
// run the module's code, so they belong inside IsolatedChecks.
class Validator {
public:
    // Keeps a reference, so the library must stay loaded for as long as the validator and the
    // instances it creates.
    explicit Validator(const ostrel::host::ModuleLibrary& library) : library_(library) {}

    // A new instance, opened, or an empty one (and a problem) if the entry gives none.
    ostrel::host::EffectSession create(Problems& problems, double sampleRate = 44100.0,
                                       int32_t blockSize = 512) const {
        ostrel::host::Creation outcome;
        ostrel::host::EffectSession session = ostrel::host::EffectSession::createAndOpen(
            library_.entry(), sampleRate, blockSize, outcome);
        // Callers test the session and return the problems at once if it is empty, so the reason
        // has to be added here.
        if (outcome != ostrel::host::Creation::created) {
            problems.push_back(outcome == ostrel::host::Creation::nullEffect
                                   ? "the entry function returned null"
                                   : "the entry function returned no effect descriptor");
        }
        return session;
    }

    // Each field is tested separately, so one run reports every count that is out of range. No
    // programs, parameters or inputs is accepted, but at least one output is required.
    static Problems descriptorCounts(const AEffect& d) {
        Problems problems;
        if (d.numPrograms < 0 || d.numPrograms > 65536) {
            problems.push_back("numPrograms " + std::to_string(d.numPrograms) +
                               " is not 0 to 65536");
        }
        if (d.numParams < 0 || d.numParams > 65536) {
            problems.push_back("numParams " + std::to_string(d.numParams) + " is not 0 to 65536");
        }
        if (d.numInputs < 0 || d.numInputs > 256) {
            problems.push_back("numInputs " + std::to_string(d.numInputs) + " is not 0 to 256");
        }
        if (d.numOutputs < 1 || d.numOutputs > 256) {
            problems.push_back("numOutputs " + std::to_string(d.numOutputs) + " is not 1 to 256");
        }
        if (d.initialDelay < 0) {
            problems.push_back("initialDelay " + std::to_string(d.initialDelay) + " is negative");
        }
        return problems;
    }

    // The pointers were copied from another process, so they can be compared with null here but
    // not called.
    static Problems descriptorFunctions(const AEffect& d) {
        Problems problems;
        if (d.dispatcher == nullptr) problems.push_back("dispatcher is null");
        if (d.setParameter == nullptr) problems.push_back("setParameter is null");
        if (d.getParameter == nullptr) problems.push_back("getParameter is null");
        if (d.processReplacing == nullptr) problems.push_back("processReplacing is null");
        return problems;
    }

    static Problems descriptorFlags(const AEffect& d) {
        Problems problems;
        // The same flag decides in runValidate whether the processing checks run at all.
        if ((d.flags & effFlagsCanReplacing) == 0) {
            problems.push_back("effFlagsCanReplacing is clear: no replacing processing");
        }
        // A null double-precision function is a problem only when the flag promises one.
        if ((d.flags & effFlagsCanDoubleReplacing) != 0 && d.processDoubleReplacing == nullptr) {
            problems.push_back(
                "effFlagsCanDoubleReplacing is set but processDoubleReplacing is null");
        }
        return problems;
    }

    Problems identityTexts() const {
        Problems problems;
        ostrel::host::EffectSession effect = create(problems);
        if (!effect) return problems;
        // Each query has its own limit, so the table keeps opcode, limit and the wording for the
        // report together.
        const struct {
            int32_t opcode;
            size_t limit;
            const char* what;
        } queries[] = {{effGetEffectName, kVstMaxEffectNameLen, "effect name"},
                       {effGetVendorString, kVstMaxVendorStrLen, "vendor string"},
                       {effGetProductString, kVstMaxProductStrLen, "product string"}};
        for (const auto& q : queries) {
            addProblem(problems,
                       textProblem([&](char* text) { effect.dispatch(q.opcode, 0, 0, text); },
                                   q.limit, q.what));
        }
        return problems;
    }

    Problems parameterTexts() const {
        Problems problems;
        ostrel::host::EffectSession effect = create(problems);
        if (!effect) return problems;
        const int32_t count = effect.descriptor()->numParams;
        const std::string limitText = std::to_string(kVstMaxParamStrLen);
        for (int32_t i = 0; i < count; ++i) {
            const std::string which = "parameter " + std::to_string(i);
            addProblem(problems,
                       textProblem([&](char* t) { effect.dispatch(effGetParamName, i, 0, t); },
                                   kVstMaxParamStrLen, which + " name"));
            // Put back after the three values, so that each parameter is tested with the others at
            // the values they started with.
            const float original = effect.getParameter(i);
            // The label and the display text are asked for again at each value, as a module may
            // change them with the value; both ends and the middle are tried. A problem then reads
            // like "parameter 3 display at 0.5 is 9 characters".
            for (float value : {0.0f, 0.5f, 1.0f}) {
                effect.setParameter(i, value);
                char at[32];
                std::snprintf(at, sizeof at, " at %g", static_cast<double>(value));
                addProblem(problems,
                           textProblem([&](char* t) { effect.dispatch(effGetParamLabel, i, 0, t); },
                                       kVstMaxParamStrLen, which + " label" + at));
                addProblem(
                    problems,
                    textProblem([&](char* t) { effect.dispatch(effGetParamDisplay, i, 0, t); },
                                kVstMaxParamStrLen, which + " display" + at));
            }
            effect.setParameter(i, original);
        }
        return problems;
    }

    // Selects each program in turn, reads the selection back and then asks for its name in two
    // ways: as the current program and by index.
    Problems programs() const {
        Problems problems;
        ostrel::host::EffectSession effect = create(problems);
        if (!effect) return problems;
        const int32_t count = effect.descriptor()->numPrograms;
        for (int32_t i = 0; i < count; ++i) {
            const std::string which = "program " + std::to_string(i);
            effect.dispatch(effSetProgram, 0, i);
            const intptr_t current = effect.dispatch(effGetProgram);
            if (current != i) {
                problems.push_back("selecting " + which + " leaves program " +
                                   std::to_string(current) + " current");
                // With another program current, the name query below would answer for that one, so
                // the names are skipped and the next program is tried.
                continue;
            }
            // The buffer inside textProblem is gone once it returns, so the query copies the text
            // here for the test for an empty name. Both buffers are kTextBuffer bytes long, which
            // the memcpy relies on.
            std::vector<char> name(kTextBuffer, '\0');
            const std::string problem = textProblem(
                [&](char* t) {
                    effect.dispatch(effGetProgramName, 0, 0, t);
                    std::memcpy(name.data(), t, name.size());
                },
                kVstMaxProgNameLen, which + " name");
            addProblem(problems, problem);
            // Looks at the name only if the query itself went well, so that one bad answer is not
            // reported twice.
            if (problem.empty() && name[0] == '\0') {
                problems.push_back(which + " has no name");
            }
            addProblem(
                problems,
                textProblem([&](char* t) { effect.dispatch(effGetProgramNameIndexed, i, -1, t); },
                            kVstMaxProgNameLen, which + " indexed name"));
        }
        return problems;
    }

    // One instance goes through all the block sizes, so whatever state it builds up at one size
    // carries over to the next, as when a host changes its settings during a session.
    Problems processingAt(double sampleRate) const {
        Problems problems;
        ostrel::host::EffectSession effect = create(problems, sampleRate, kBlockSizes[0]);
        if (!effect) return problems;
        const AEffect& d = *effect.descriptor();
        // 1024 is the largest entry of kBlockSizes; smaller blocks use the start of the same
        // buffers.
        Audio audio(d.numInputs, d.numOutputs, 1024);
        // A fixed seed gives the same noise on each run, so that a failure can be repeated.
        std::mt19937 random(20240601u);
        // A quarter of a second at each block size, at least sixteen blocks.
        for (int32_t blockSize : kBlockSizes) {
            // The block size changes only while the effect is switched off.
            effect.setBlockSize(blockSize);
            // The scope of this object is one pass of the loop, so the effect is switched off
            // again before the next setBlockSize.
            const ostrel::host::EffectSession::SwitchedOn on = effect.switchOn();
            // At 44100 Hz, blocks of 64 give 44100 / 4 / 64 = 172 blocks, while blocks of 1024
            // would give 10 and are raised to 16.
            const int blocks = std::max(16, static_cast<int>(sampleRate / 4 / blockSize));
            for (int block = 0; block < blocks; ++block) {
                audio.fillNoise(random, blockSize);
                audio.process(effect, blockSize);
                const std::string bad = audio.firstNonFinite(blockSize);
                if (!bad.empty()) {
                    problems.push_back("block size " + std::to_string(blockSize) + ", block " +
                                       std::to_string(block) + ": " + bad);
                    // Leaves this block size only; the next one is still tried, so there is at
                    // most one problem for each size.
                    break;
                }
            }
        }
        return problems;
    }

    // Each block is as long as the interval between changes, so a parameter is set between two
    // calls and not within one. The same generator with a fixed seed picks the parameters, the
    // values and the noise, which makes the sequence repeatable.
    Problems randomParameterChanges() const {
        Problems problems;
        ostrel::host::EffectSession effect = create(problems, 44100.0, kParameterChangeInterval);
        if (!effect) return problems;
        const AEffect& d = *effect.descriptor();
        Audio audio(d.numInputs, d.numOutputs, kParameterChangeInterval);
        std::mt19937 random(7u);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const ostrel::host::EffectSession::SwitchedOn on = effect.switchOn();
        // One second of audio, a new value for a random parameter every 32 frames.
        for (int block = 0; block < 44100 / kParameterChangeInterval; ++block) {
            int32_t index = -1;
            float value = 0.0f;
            // Without parameters the remainder below would divide by zero. The index then stays
            // -1, which also leaves the parameter out of the message.
            if (d.numParams > 0) {
                index = static_cast<int32_t>(random() % static_cast<uint32_t>(d.numParams));
                value = unit(random);
                effect.setParameter(index, value);
            }
            audio.fillNoise(random, kParameterChangeInterval);
            audio.process(effect, kParameterChangeInterval);
            const std::string bad = audio.firstNonFinite(kParameterChangeInterval);
            if (!bad.empty()) {
                char change[64];
                std::snprintf(change, sizeof change, " after parameter %d was set to %g", index,
                              static_cast<double>(value));
                problems.push_back("block " + std::to_string(block) + ": " + bad +
                                   (index >= 0 ? change : ""));
                break;
            }
        }
        return problems;
    }

    // Sets parameters from one thread while this one processes, with no lock between them here, as
    // when a user moves a control during playback. The instance and its descriptor are shared by
    // both threads; the audio buffers are used by this one alone.
    Problems parameterChangesFromAnotherThread() const {
        Problems problems;
        constexpr int32_t blockSize = 256;
        ostrel::host::EffectSession effect = create(problems, 48000.0, blockSize);
        if (!effect) return problems;
        const AEffect& d = *effect.descriptor();
        Audio audio(d.numInputs, d.numOutputs, blockSize);
        const ostrel::host::EffectSession::SwitchedOn on = effect.switchOn();

        // Relaxed ordering is enough for both atomics: they only say stop and started, and no
        // other data is handed over through them.
        std::atomic<bool> stop{false};
        std::atomic<long> changes{0};
        std::thread changer([&] {
            // A generator of its own, since a std::mt19937 may not be used from two threads at
            // once.
            std::mt19937 random(11u);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            while (!stop.load(std::memory_order_relaxed)) {
                if (d.numParams > 0) {
                    effect.setParameter(
                        static_cast<int32_t>(random() % static_cast<uint32_t>(d.numParams)),
                        unit(random));
                }
                // Counted even when there is no parameter to set, or the wait below would not end.
                changes.fetch_add(1, std::memory_order_relaxed);
            }
        });
        // Processing starts only once the other thread is changing values.
        while (changes.load(std::memory_order_relaxed) == 0) {
            std::this_thread::yield();
        }
        std::mt19937 random(13u);
        // Two seconds at 48000 Hz: 96000 / 256 = 375 blocks.
        for (int block = 0; block < 2 * 48000 / blockSize; ++block) {
            audio.fillNoise(random, blockSize);
            audio.process(effect, blockSize);
            const std::string bad = audio.firstNonFinite(blockSize);
            if (!bad.empty()) {
                problems.push_back("block " + std::to_string(block) + ": " + bad);
                break;
            }
        }
        // The break above also leads here. The thread uses local variables by reference and has to
        // be joined before they go; destroying a thread that is still joinable would end the
        // process.
        stop.store(true, std::memory_order_relaxed);
        changer.join();
        return problems;
    }

    // Keeps all the instances alive together, so that modules sharing state between instances are
    // put to the test.
    Problems manyInstances() const {
        Problems problems;
        std::vector<ostrel::host::EffectSession> instances;
        std::set<AEffect*> distinct;
        for (int i = 0; i < kInstanceCount; ++i) {
            instances.push_back(create(problems));
            if (!instances.back()) {
                // Relies on create adding a problem whenever it returns an empty session. The
                // message gains the number, as in "instance 7: the entry function returned null".
                problems.back() = "instance " + std::to_string(i) + ": " + problems.back();
                break;
            }
            // No instance is closed before all are created, so a repeated address means a shared
            // descriptor and not memory used again.
            distinct.insert(instances.back().descriptor());
        }
        // Skipped after a failure, when the empty last session would make the two sizes differ
        // anyway.
        if (problems.empty() && distinct.size() != instances.size()) {
            problems.push_back("the entry function gave the same descriptor twice");
        }
        for (ostrel::host::EffectSession& instance : instances) {
            instance.close();
        }
        return problems;
    }

private:
    const ostrel::host::ModuleLibrary& library_;
};

// Zero takes the plural: "0 programs", "1 program", "2 programs".
std::string plural(int32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Every check runs in a child process of its own, with the module loaded
// afresh there, as a new host session would: a module that crashes, exits
// or hangs fails that check, and the validator goes on with the next. The
// validator itself never runs the module's code.
class IsolatedChecks {
public:
    IsolatedChecks(std::string path, std::chrono::seconds timeout)
        : path_(std::move(path)), timeout_(timeout) {}

    // The check fills the string with any bytes it wants to send back, and they arrive as the data
    // of the result. The lambda passed to runIsolated is the part that runs in the child.
    IsolatedResult run(const std::function<Problems(const Validator&, std::string&)>& check) const {
        return runIsolated(
            [&](std::string& data) -> Problems {
                std::string reason;
                // Declared outside the check, so the module stays loaded until the check has
                // returned and its sessions are gone. A module that does not load fails whichever
                // check was asked for, with the loader's reason.
                const std::unique_ptr<ostrel::host::ModuleLibrary> library =
                    ostrel::host::ModuleLibrary::open(path_, reason);
                if (!library) return Problems{reason};
                return check(Validator(*library), data);
            },
            timeout_);
    }

    // Shorthand for checks that take no arguments and send back no data. A check with arguments,
    // such as processingAt, needs the other overload and a lambda.
    Problems run(Problems (Validator::*check)() const) const {
        return run([check](const Validator& validator, std::string&) {
                   return (validator.*check)();
               })
            .problems;
    }

private:
    std::string path_;
    std::chrono::seconds timeout_;
};

}  // namespace

// As in addRenderCommand, the parse writes into options, so it must live until then.
CLI::App* addValidateCommand(CLI::App& app, ValidateOptions& options) {
    CLI::App* command =
        app.add_subcommand("validate", "Check a plug-in of any format as a careful host would");
    command->footer(
        "Checks the descriptor, the texts of every parameter and program, processing of noise at "
        "44100, 48000 and 96000 Hz in blocks of 64 to 1024 frames, parameter changes while "
        "processing (every 32 frames, and from a second thread) and 100 instances. Each check runs "
        "in a process of its own, so a module that crashes or hangs fails that check. Prints one "
        "line per check and \"N passed, N failed\"; exits with 1 when a check fails. A .vst3 "
        "bundle, a .clap file, an .lv2 bundle or an LV2 URI gets the checks every format shares: "
        "opening, identity, audio shape, parameter ranges and texts, processing 0 to 64 frames "
        "and large calls apart and in place, a change at every frame of a call, activation "
        "cycles, state round trip and a corrupt state, 16 instances, 20 loads.\n\n"
        "Example: ostrel validate /usr/lib/vst/MVerb-vst.so\n");
    // Not marked as required: without it the path is left to modulePathFrom, which gets whatever
    // options.module holds.
    command->add_option("MODULE", options.module,
                        "Plug-in to check, of any format (default: ostrel.so beside this program)");
    // The limit applies to each check separately, not to the whole run. The largest value, 86400
    // seconds, is one day.
    command
        ->add_option("--timeout", options.timeoutSeconds,
                     "Seconds a check may take before it is stopped and fails (default 120)")
        ->type_name("SECONDS")
        ->check(CLI::Range(1, 86400).description(""));
    return command;
}

int runValidate(const ValidateOptions& options) {
    const std::filesystem::path path = modulePathFrom(options.module);
    std::printf("Validating %s\n", path.string().c_str());
    // The other formats have a validator of their own, whose result becomes the result of this
    // command.
    if (ostrel::host::formatOfPath(path.string()) != ostrel::host::PluginFormat::vst2) {
        return validatePlugin(path.string(), std::chrono::seconds(options.timeoutSeconds));
    }
    CheckReport report;
    ostrel::host::HostCallback::setProcessLevel(ostrel::host::ProcessLevel::realtime);
    const IsolatedChecks checks(path.string(), std::chrono::seconds(options.timeoutSeconds));

    // The check itself does nothing, so a problem here comes from loading the module in the child.
    const IsolatedResult loading =
        checks.run([](const Validator&, std::string&) { return Problems{}; });
    report.check("module loads and exports its entry", loading.problems);
    // Every later check loads the module again and would fail for the same reason, so the report
    // ends here.
    if (!loading.problems.empty()) {
        return report.finish();
    }
    // The first instance hands its descriptor back, as bytes, for the checks
    // of its fields; its pointers are not followed here.
    IsolatedResult creation = checks.run([](const Validator& validator, std::string& data) {
        Problems problems;
        ostrel::host::EffectSession first = validator.create(problems);
        if (first) {
            // A byte copy will do, since the same program reads it back with the same AEffect
            // layout.
            data.assign(reinterpret_cast<const char*>(first.descriptor()), sizeof(AEffect));
            first.close();
        }
        return problems;
    });
    // The memcpy below reads sizeof(AEffect) bytes, so a result of another size has to be turned
    // into a failure first.
    if (creation.problems.empty() && creation.data.size() != sizeof(AEffect)) {
        creation.problems.push_back("no descriptor came back from the check");
    }
    report.check("entry function returns an effect descriptor with the VstP magic",
                 creation.problems);
    if (!creation.problems.empty()) {
        return report.finish();
    }
    AEffect d;
    // Copied instead of cast, because the bytes in a std::string need not be aligned for an
    // AEffect.
    std::memcpy(&d, creation.data.data(), sizeof d);

    // The name of the check carries the values found, so they are printed when it passes too. A
    // failure here does not end the run, which is why the later checks must cope with counts out
    // of range.
    report.check("descriptor: " + plural(d.numPrograms, "program", "programs") + ", " +
                     plural(d.numParams, "parameter", "parameters") + ", " +
                     plural(d.numInputs, "input", "inputs") + ", " +
                     plural(d.numOutputs, "output", "outputs") + ", latency " +
                     std::to_string(d.initialDelay),
                 Validator::descriptorCounts(d));
    report.check("descriptor: flags " + flagWords(d.flags), Validator::descriptorFlags(d));
    const Problems functions = Validator::descriptorFunctions(d);
    report.check("descriptor: dispatcher, parameter and processing functions set", functions);
    if (!functions.empty()) {
        // Nothing further can be called safely.
        return report.finish();
    }
    // From here on each check creates fresh instances in a process of its own, so nothing set by
    // one can affect another.
    report.check(
        "identity: effect name, vendor and product strings within 32, 64 and 64 characters",
        checks.run(&Validator::identityTexts));
    report.check("parameters: names, labels and display texts of all " +
                     std::to_string(d.numParams) + " within 8 characters at 0, 0.5 and 1",
                 checks.run(&Validator::parameterTexts));
    report.check("programs: all " + std::to_string(d.numPrograms) +
                     " selectable and named within 24 characters",
                 checks.run(&Validator::programs));
    // Without the flag the module does not offer processReplacing, which all these checks call.
    // The flags check has already failed in that case, so the gap does not go unreported.
    if ((d.flags & effFlagsCanReplacing) != 0) {
        for (double rate : kSampleRates) {
            char name[128];
            std::snprintf(name, sizeof name,
                          "processing at %g Hz, blocks of 64 to 1024 frames of noise: no NaN or "
                          "infinity",
                          rate);
            // The rate is captured by value in a lambda, as the overload for member functions
            // passes no arguments.
            report.check(name, checks
                                   .run([rate](const Validator& validator, std::string&) {
                                       return validator.processingAt(rate);
                                   })
                                   .problems);
        }
        report.check(
            "processing with a random parameter change every 32 frames: no NaN or infinity",
            checks.run(&Validator::randomParameterChanges));
        report.check("processing while a second thread changes parameters: no NaN or infinity",
                     checks.run(&Validator::parameterChangesFromAnotherThread));
    }
    // Runs whether or not the module can process, since it only creates and closes instances.
    report.check(std::to_string(kInstanceCount) + " instances created and closed",
                 checks.run(&Validator::manyInstances));
    return report.finish();
}

}  // namespace ostrel::cli
