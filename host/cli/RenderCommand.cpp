/*
 * Renders one audio file through a plug-in, block by block, into a new stereo file.
 * addRenderCommand binds the command line to a RenderOptions; runRender then checks the input,
 * prepares the plug-in, opens a temporary output and loops over reading, splitting into channels,
 * processing, interleaving and writing. The output gets its final name by a commit after the loop,
 * so an exception on the way leaves through the destructors without reaching it. A signal handler
 * shares one flag with the loop, which reads it after each block.
 */
#include "host/cli/RenderCommand.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <vector>

#include "host/HostCallback.h"
#include "host/cli/CliError.h"
#include "host/cli/HostedEffect.h"
#include "host/cli/PendingOutput.h"
#include "host/cli/ProgressBar.h"
#include "host/cli/SoundFile.h"

namespace ostrel::cli {

namespace {

// A signal handler may portably write little else than an object of this type; volatile makes the
// loop in runRender read it afresh for each block.
volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void requestInterrupt(int) { interruptRequested = 1; }

// Ctrl-C or a polite kill ends the render between two blocks, so that the
// temporary file is removed and the output stays as it was.
class InterruptGuard {
public:
    InterruptGuard() {
        // Cleared before the handlers go in, so that a signal arriving right after is not wiped
        // out, and a flag left by an earlier render does not stop this one.
        interruptRequested = 0;
        previousInt_ = std::signal(SIGINT, requestInterrupt);
        previousTerm_ = std::signal(SIGTERM, requestInterrupt);
    }
    ~InterruptGuard() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }
    // A copy would put the previous handlers back a second time, possibly while the render is
    // still running.
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

// For example, 66150 frames at 44100 Hz give "1.50 s". The rate must not be zero.
std::string seconds(sf_count_t frames, int sampleRate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s",
                  static_cast<double>(frames) / static_cast<double>(sampleRate));
    return text;
}

}  // namespace

// The options bind to the fields by reference and fill them when the app parses, so options must
// outlive the parse.
CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options) {
    CLI::App* command = app.add_subcommand("render", "Render an audio file through the module");
    command->footer(
        "Reads any format that libsndfile reads; a mono file feeds both inputs. OUT is stereo, at "
        "the input's sample rate, of the type its extension names (.wav, .flac, .ogg, .aiff, "
        ".caf, ...; the input's type for other names) or that --format gives, keeping the "
        "input's encoding where the type allows it. It appears only once the render is complete "
        "(an existing OUT stays as it was until then).\n\n"
        "Example: ostrel render guitar.wav guitar-max.wav --program Max --set Wet=0.7\n"
        "         ostrel render guitar.wav out.wav --plugin Ostrel.clap --automate 44100:Wet=0\n");
    command->add_option("IN", options.input, "Input audio file (mono or stereo)")->required();
    command->add_option("OUT", options.output, "Output audio file (stereo)")->required();
    addSettingOptions(*command, options.settings);
    addAutomationOption(*command, options.settings);
    // Accepts 1 to 1048576 frames (1 << 20). Zero would end the loop in runRender at its first
    // read. The empty description keeps the range out of the help text.
    command->add_option("--block", options.blockSize, "Frames per processing call (default 512)")
        ->type_name("N")
        ->check(CLI::Range(1, 1 << 20).description(""));
    command
        ->add_option("--format", options.format,
                     "Output format TYPE[:ENCODING], e.g. wav:float or flac:pcm24 (default: "
                     "the type OUT's extension names, else the input's). " +
                         formatChoices())
        ->type_name("TYPE[:ENC]");
    command
        ->add_option("--plugin,--module", options.module,
                     "Plug-in to use: a VST 2 module, a .vst3 bundle, a .clap file, an .lv2 "
                     "bundle or an LV2 URI (default: ostrel.so beside this program)")
        ->type_name("PATH");
    command->add_flag("-q,--quiet", options.quiet, "Print nothing when the render succeeds");
    return command;
}

int runRender(const RenderOptions& options) {
    SoundFile input = SoundFile::openForReading(options.input);
    const SF_INFO inputInfo = input.info();
    const int channels = inputInfo.channels;
    if (channels > 2) {
        throw CliError(options.input + " has " + std::to_string(channels) +
                       " channels; ostrel renders mono and stereo files only");
    }
    if (channels < 1) {
        throw CliError(options.input + " has no audio channels");
    }

    const std::unique_ptr<ostrel::host::HostedPlugin> plugin =
        openPlugin(modulePathFrom(options.module));
    requireStereoEffect(*plugin);
    // Past this check a one-input module has a mono file, whose two channel buffers hold the same
    // samples, so no input channel is dropped.
    if (plugin->inputChannels() == 1 && channels == 2) {
        throw CliError("module " + plugin->modulePath() +
                       " takes one input; give it a mono file rather than a stereo one");
    }

    ostrel::host::HostCallback::setProcessLevel(ostrel::host::ProcessLevel::offline);
    plugin->prepare(inputInfo.samplerate, options.blockSize);
    const ResolvedSettings settings = resolveSettings(*plugin, options.settings);
    applySettings(*plugin, settings);

    // Decided before the temporary file is opened, so that an impossible format throws with
    // nothing written. The 2 is the output's channel count, also for a mono input.
    const int outputFormat = chooseOutputFormat(options.format, options.output, inputInfo.format, 2,
                                                inputInfo.samplerate);

    // Declared before the output file so that the file is closed before an
    // unfinished temporary is removed.
    PendingOutput pending(options.output);
    SoundFile output = SoundFile::openForWriting(pending.temporaryPath().string(), outputFormat, 2,
                                                 inputInfo.samplerate);

    // Every buffer is allocated here, once; the loop below allocates nothing.
    const size_t block = static_cast<size_t>(options.blockSize);
    std::vector<float> interleavedIn(block * static_cast<size_t>(channels));
    std::vector<float> left(block), right(block), outLeft(block), outRight(block);
    std::vector<float> interleavedOut(block * 2);
    std::vector<ostrel::host::TimedChange> blockChanges;
    // All the changes could fall in one block, so room for all of them keeps push_back in the loop
    // from allocating.
    blockChanges.reserve(settings.automation.size());
    const float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};

    InterruptGuard interruptGuard;
    ProgressBar progress(inputInfo.frames);
    if (!plugin->activate()) {
        throw CliError("module " + plugin->modulePath() + " refused to start processing");
    }
    sf_count_t done = 0;
    size_t nextChange = 0;
    for (;;) {
        // The last block can be short: 1000 frames in blocks of 512 come as 512 and 488. The
        // plug-in and the writer get the true count, so no padding reaches the output.
        const sf_count_t frames = input.readFrames(interleavedIn.data(), options.blockSize);
        if (frames <= 0) {
            break;
        }
        const size_t count = static_cast<size_t>(frames);
        if (channels == 1) {
            for (size_t i = 0; i < count; ++i) {
                left[i] = interleavedIn[i];
                right[i] = interleavedIn[i];
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                left[i] = interleavedIn[2 * i];
                right[i] = interleavedIn[2 * i + 1];
            }
        }
        // The changes that fall in this call, at their frames within it.
        blockChanges.clear();
        // Relies on the automation being sorted by frame, as nextChange only moves forward. With
        // blocks of 512, a change at frame 44100 waits until done is 44032 and is passed on at
        // frame 68 of that call. Changes at or after the end of the file are not applied.
        while (nextChange < settings.automation.size() &&
               settings.automation[nextChange].frame < done + frames) {
            ostrel::host::TimedChange change = settings.automation[nextChange++];
            change.frame = static_cast<int32_t>(change.frame - done);
            blockChanges.push_back(change);
        }
        plugin->process(inputs, outputs, static_cast<int32_t>(frames), blockChanges.data(),
                        blockChanges.size());
        for (size_t i = 0; i < count; ++i) {
            interleavedOut[2 * i] = outLeft[i];
            interleavedOut[2 * i + 1] = outRight[i];
        }
        output.writeFrames(interleavedOut.data(), frames);
        done += frames;
        progress.update(done);
        // Tested after the write, so a signal waits for the current block to end. The throw skips
        // the commit below.
        if (interruptRequested != 0) {
            throw CliError("interrupted; " + options.output + " was not written", 130);
        }
    }
    plugin->deactivate();
    progress.finish();
    // Closing first finishes the header and reports a failure while an existing output is still in
    // place; the commit must come after it.
    output.close();
    pending.commit();

    if (!options.quiet) {
        std::string name = plugin->identity().name;
        // A module that gives no name is shown by its file name, such as ostrel.so.
        if (name.empty()) {
            name = std::filesystem::path(plugin->modulePath()).filename().string();
        }
        std::string through = "\"" + name + "\"";
        const std::string program = currentProgramName(*plugin);
        if (!program.empty()) {
            through += ", program \"" + program + "\"";
        }
        std::printf("Wrote %s: stereo, %d Hz, %s, %s, through %s\n", options.output.c_str(),
                    inputInfo.samplerate, describeFormat(outputFormat).c_str(),
                    seconds(done, inputInfo.samplerate).c_str(), through.c_str());
    }
    return 0;
}

}  // namespace ostrel::cli
