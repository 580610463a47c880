/*
 * Puts a plug-in through a fixed series of checks and hands each result to a CheckReport. Every
 * check returns a list of problem texts, where an empty list means nothing was found.
 * validatePlugin runs each one through runIsolated, so a crash or hang ends a child process and
 * becomes a problem text, while the next check opens the plug-in anew. Opening is checked first
 * and ends the run if it fails. The processing checks share StereoAudio and start their random
 * engines from fixed seeds, so a run can be repeated with the same input.
 */
#include "host/cli/PluginValidation.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "host/HostedPlugin.h"
#include "host/RealtimeCounting.h"
#include "host/cli/CheckReport.h"
#include "host/cli/IsolatedRun.h"

namespace ostrel::cli {

namespace {

using Problems = std::vector<std::string>;
using ostrel::host::HostedPlugin;
using ostrel::host::TimedChange;

// The sizes blockSizes adds after 0 to 64. Neither may exceed the 4096 frames for which that check
// prepares the plug-in and allocates its buffers.
constexpr int32_t kLargeBlocks[] = {1000, 4096};
constexpr int kInstanceCount = 16;
constexpr int kCycles = 20;

// Stereo buffers of noise in -1..1, with the outputs apart from the inputs or
// the same buffers (processing in place).
class StereoAudio {
public:
    explicit StereoAudio(int32_t frames)
        : in_(2, std::vector<float>(static_cast<size_t>(frames))),
          out_(2, std::vector<float>(static_cast<size_t>(frames))) {}

    // Refills the whole input buffers. Callers do this before each process call, because
    // processing in place leaves the plug-in's output where the input was.
    void fillNoise(std::mt19937& random) {
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (auto& channel : in_) {
            for (float& sample : channel) {
                sample = noise(random);
            }
        }
    }

    // Problems for what came out of frames frames: NaN or infinity.
    Problems process(HostedPlugin& plugin, int32_t frames, bool inPlace,
                     const std::vector<TimedChange>& changes, const std::string& what) {
        const float* inputs[2] = {in_[0].data(), in_[1].data()};
        float* outputs[2] = {out_[0].data(), out_[1].data()};
        if (inPlace) {
            outputs[0] = in_[0].data();
            outputs[1] = in_[1].data();
        }
        plugin.process(inputs, outputs, frames, changes.data(), changes.size());
        for (int channel = 0; channel < 2; ++channel) {
            for (int32_t i = 0; i < frames; ++i) {
                // Returns at the first bad sample, so one call yields at most one problem. Channel
                // 0 is scanned to its end first: with bad samples at output 0 frame 40 and output
                // 1 frame 3, only output 0 frame 40 is reported.
                if (!std::isfinite(outputs[channel][i])) {
                    return {what + ": output " + std::to_string(channel) + " frame " +
                            std::to_string(i) + " is " +
                            (std::isnan(outputs[channel][i]) ? "NaN" : "infinite")};
                }
            }
        }
        return {};
    }

private:
    std::vector<std::vector<float>> in_;
    std::vector<std::vector<float>> out_;
};

void append(Problems& problems, const Problems& more) {
    problems.insert(problems.end(), more.begin(), more.end());
}

// A null result comes with exactly one problem added, which manyInstances relies on when it
// rewrites the last entry.
std::unique_ptr<HostedPlugin> openOrReport(const std::string& path, Problems& problems) {
    std::string error;
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::open(path, error);
    if (!plugin) {
        problems.push_back(error);
    }
    return plugin;
}

Problems identity(HostedPlugin& plugin) {
    Problems problems;
    const ostrel::host::PluginIdentity id = plugin.identity();
    if (id.name.empty()) problems.push_back("the name is empty");
    if (id.vendor.empty()) problems.push_back("the vendor is empty");
    if (id.id.empty()) problems.push_back("the ID is empty");
    return problems;
}

Problems audioShape(HostedPlugin& plugin) {
    Problems problems;
    if (plugin.inputChannels() < 1 || plugin.inputChannels() > 2) {
        problems.push_back("the main input has " + std::to_string(plugin.inputChannels()) +
                           " channels, not one or two");
    }
    if (plugin.outputChannels() != 2) {
        problems.push_back("the main output has " + std::to_string(plugin.outputChannels()) +
                           " channels, not two");
    }
    if (plugin.latency() < 0) {
        problems.push_back("the latency is negative");
    }
    return problems;
}

// Values and defaults are tested against 0 to 1, not against the parameter's own minimum and
// maximum, which only have to be in order. A parameter with minimum -60 and maximum 12 still needs
// its default within 0 to 1.
Problems parameters(HostedPlugin& plugin) {
    Problems problems;
    const auto& list = plugin.parameters();
    for (size_t i = 0; i < list.size(); ++i) {
        const ostrel::host::PluginParameter& p = list[i];
        const std::string what = "parameter " + std::to_string(i) + " \"" + p.name + "\"";
        if (p.name.empty()) problems.push_back(what + ": no name");
        // Written as a negated comparison, here and in the range tests below, so that NaN fails
        // too: an ordered comparison with NaN is false. Equal limits pass.
        if (!(p.minimum <= p.maximum)) problems.push_back(what + ": minimum above maximum");
        if (!(p.defaultValue >= 0.0 && p.defaultValue <= 1.0)) {
            problems.push_back(what + ": default outside its range");
        }
        const double value = plugin.value(i);
        if (!(value >= 0.0 && value <= 1.0)) {
            problems.push_back(what + ": value " + std::to_string(value) + " outside its range");
        }
        for (double at : {0.0, 0.5, 1.0}) {
            if (plugin.valueText(i, at).empty()) {
                problems.push_back(what + ": no display text at " + std::to_string(at));
            }
        }
    }
    return problems;
}

// Locales whose decimal separator is a comma, as hosts in much of Europe run.
constexpr const char* kDecimalCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE",
                                                "fr_FR"};

// The first of them this system has, or empty; this process's locale is
// left as it was.
std::string decimalCommaLocale() {
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::string found;
    for (const char* name : kDecimalCommaLocales) {
        // setlocale returns null for a locale the system lacks. The separator is tested as well,
        // since the name alone does not prove a comma.
        if (std::setlocale(LC_ALL, name) != nullptr &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            found = name;
            break;
        }
    }
    std::setlocale(LC_ALL, previous.c_str());
    return found;
}

// Each text a parameter shows, read back by the plug-in, shows the same
// text again: what a host's text field relies on. A plug-in may read no
// texts at all; one it reads must come back.
Problems textRoundTrip(HostedPlugin& plugin, const std::string& locale) {
    // Affects only the child process this check runs in, so nothing puts the locale back. The
    // plug-in has already been opened at this point.
    if (!locale.empty()) std::setlocale(LC_ALL, locale.c_str());
    Problems problems;
    const auto& list = plugin.parameters();
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string what = "parameter " + std::to_string(i) + " \"" + list[i].name + "\"";
        for (double at : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const std::string shown = plugin.valueText(i, at);
            double back = 0.0;
            if (shown.empty() || !plugin.textToValue(i, shown, back)) continue;
            if (!(back >= 0.0 && back <= 1.0)) {
                problems.push_back(what + ": \"" + shown + "\" read back as " +
                                   std::to_string(back) + ", outside its range");
                continue;
            }
            const std::string again = plugin.valueText(i, back);
            // Texts are compared, not numbers, since a display may round: if 0.25 shows as "3.3"
            // and that reads back as 0.2512, the check passes as long as 0.2512 shows "3.3" too.
            if (again != shown) {
                problems.push_back(what + ": \"" + shown + "\" read back shows \"" + again + "\"");
            }
        }
    }
    return problems;
}

// Runs all sizes within one activation: 65 small and 2 large ones, apart and then in place, which
// makes 134 process calls. The calls of 0 frames have no samples to scan.
Problems blockSizes(HostedPlugin& plugin) {
    Problems problems;
    plugin.prepare(48000.0, 4096);
    if (!plugin.activate()) return {"refused to activate"};
    std::mt19937 random(1);
    StereoAudio audio(4096);
    std::vector<int32_t> sizes;
    for (int32_t frames = 0; frames <= 64; ++frames) sizes.push_back(frames);
    sizes.insert(sizes.end(), std::begin(kLargeBlocks), std::end(kLargeBlocks));
    for (bool inPlace : {false, true}) {
        for (int32_t frames : sizes) {
            audio.fillNoise(random);
            append(problems, audio.process(plugin, frames, inPlace, {},
                                           std::to_string(frames) + " frames" +
                                               (inPlace ? " in place" : "")));
        }
    }
    plugin.deactivate();
    return problems;
}

// Counts the plug-in's heap and lock calls inside its processing calls.
class ProcessingCounter final : public ostrel::host::ProcessingObserver {
public:
    // Each processing call gets a window of its own, so what the check does between calls, such as
    // sorting the changes, is not counted.
    void enteringProcessing() override { window_.emplace(); }
    void leftProcessing() override {
        // Needs the window opened by enteringProcessing, so the two calls have to come in pairs.
        // The counts are taken before the window is destroyed.
        const ostrel::realtime::Counts counts = window_->stop();
        window_.reset();
        total.mallocs += counts.mallocs;
        total.callocs += counts.callocs;
        total.reallocs += counts.reallocs;
        total.frees += counts.frees;
        total.news += counts.news;
        total.deletes += counts.deletes;
        total.mutexLocks += counts.mutexLocks;
        total.otherLocks += counts.otherLocks;
    }
    ostrel::realtime::Counts total;

private:
    std::optional<ostrel::realtime::CountingWindow> window_;
};

// From the first call after activation on, as a host's audio thread meets
// it: 64 calls of 64 frames, each with a change of every parameter (but a
// program change) at a frame of its own, make no heap call and take no lock.
Problems realtimeUse(HostedPlugin& plugin) {
    plugin.prepare(48000.0, 64);
    if (!plugin.activate()) return {"refused to activate"};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    StereoAudio audio(64);
    ProcessingCounter counter;
    // Attached after activate, so allocations a plug-in makes while activating are not counted.
    plugin.observeProcessing(&counter);
    Problems problems;
    const size_t count = plugin.parameters().size();
    std::vector<TimedChange> changes;
    changes.reserve(count);
    for (int call = 0; call < 64; ++call) {
        changes.clear();
        for (size_t index = 0; index < count; ++index) {
            if (plugin.parameters()[index].program) continue;
            // Spreads the changes over the block. 7 shares no factor with 64, so the first 64
            // parameters get different frames, and each call moves them on by one: parameter 3 in
            // call 50 lands on (21 + 50) % 64 = 7. Over the 64 calls a parameter meets every frame
            // once.
            changes.push_back({static_cast<int32_t>((index * 7 + static_cast<size_t>(call)) % 64),
                               static_cast<uint32_t>(index), value(random)});
        }
        // The formula above wraps, so the frames are not in order yet: in call 0 parameter 9 gets
        // frame 63 and parameter 10 gets frame 6. Changes at the same frame keep their parameter
        // order.
        std::stable_sort(
            changes.begin(), changes.end(),
            [](const TimedChange& a, const TimedChange& b) { return a.frame < b.frame; });
        audio.fillNoise(random);
        // What comes out is the other checks' concern.
        audio.process(plugin, 64, false, changes, std::string());
    }
    // Detached before counter goes out of scope, so the plug-in is not left observing a destroyed
    // object.
    plugin.observeProcessing(nullptr);
    plugin.deactivate();
    const ostrel::realtime::Counts& total = counter.total;
    if (total.allocations() > 0 || total.releases() > 0) {
        problems.push_back(std::to_string(total.allocations()) + " heap allocations and " +
                           std::to_string(total.releases()) + " releases in 64 process calls");
    }
    if (total.locks() > 0) {
        problems.push_back(std::to_string(total.locks()) + " locks taken in 64 process calls");
    }
    return problems;
}

// Makes 64 process calls per parameter, so 10 parameters give 640. Program-change parameters are
// included here, unlike in realtimeUse, and nothing resets the values between calls.
Problems changesAtEveryOffset(HostedPlugin& plugin) {
    Problems problems;
    plugin.prepare(48000.0, 64);
    if (!plugin.activate()) return {"refused to activate"};
    std::mt19937 random(2);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    StereoAudio audio(64);
    const size_t count = plugin.parameters().size();
    for (size_t index = 0; index < count; ++index) {
        for (int32_t offset = 0; offset < 64; ++offset) {
            audio.fillNoise(random);
            const std::vector<TimedChange> changes = {
                {offset, static_cast<uint32_t>(index), value(random)}};
            append(problems, audio.process(plugin, 64, false, changes,
                                           "parameter " + std::to_string(index) +
                                               " changed at frame " + std::to_string(offset)));
        }
    }
    plugin.deactivate();
    return problems;
}

// One instance goes through all cycles, even ones at 44100 Hz and odd ones at 96000 Hz, so the
// rate differs at each new activation.
Problems activationCycles(HostedPlugin& plugin) {
    Problems problems;
    std::mt19937 random(3);
    StereoAudio audio(512);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        plugin.prepare(cycle % 2 == 0 ? 44100.0 : 96000.0, 512);
        if (!plugin.activate()) return {"cycle " + std::to_string(cycle) + ": refused to activate"};
        audio.fillNoise(random);
        append(problems, audio.process(plugin, 512, false, {}, "cycle " + std::to_string(cycle)));
        plugin.deactivate();
    }
    return problems;
}

// Moves the parameters to random values, then wants the same bytes from a save, a restore and a
// second save. The comparison is byte for byte, so equal settings encoded differently also count
// as a problem.
Problems stateRoundTrip(HostedPlugin& plugin) {
    Problems problems;
    std::mt19937 random(4);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    for (size_t index = 0; index < plugin.parameters().size(); ++index) {
        if (!plugin.parameters()[index].program) plugin.setValue(index, value(random));
    }
    const std::vector<uint8_t> saved = plugin.saveState();
    if (!plugin.restoreState(saved)) {
        problems.push_back("refused its own state of " + std::to_string(saved.size()) + " bytes");
    }
    const std::vector<uint8_t> again = plugin.saveState();
    if (again != saved) {
        problems.push_back("saving after restoring gave other bytes");
    }
    // A corrupt state may be refused or taken; the plug-in must go on.
    std::vector<uint8_t> corrupt = saved;
    // Alters bytes 0, 3, 6 and so on, then keeps about half: a state of 100 bytes has 34 altered
    // and is cut to 51. The added 1 keeps the result from being empty, even when saved is.
    for (size_t i = 0; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5A;
    corrupt.resize(corrupt.size() / 2 + 1);
    plugin.restoreState(corrupt);
    plugin.restoreState({});
    // The same instance has to activate and process after both the corrupt and the empty state,
    // whatever it answered to them.
    plugin.prepare(48000.0, 256);
    if (!plugin.activate()) return {"refused to activate after a corrupt state"};
    StereoAudio audio(256);
    audio.fillNoise(random);
    append(problems, audio.process(plugin, 256, false, {}, "after a corrupt state"));
    plugin.deactivate();
    return problems;
}

Problems manyInstances(const std::string& path) {
    Problems problems;
    std::vector<std::unique_ptr<HostedPlugin>> instances;
    for (int i = 0; i < kInstanceCount; ++i) {
        instances.push_back(openOrReport(path, problems));
        if (!instances.back()) {
            // openOrReport has just added its error, so back() is that entry and gets the instance
            // number in front.
            problems.back() = "instance " + std::to_string(i) + ": " + problems.back();
            break;
        }
        instances.back()->prepare(48000.0, 128);
        instances.back()->activate();
    }
    return problems;
}

// plugin is destroyed at the end of each pass, before the next one opens. The loop ends at the
// first failed opening.
Problems loadCycles(const std::string& path) {
    Problems problems;
    for (int i = 0; i < kCycles && problems.empty(); ++i) {
        std::unique_ptr<HostedPlugin> plugin = openOrReport(path, problems);
    }
    return problems;
}

}  // namespace

int validatePlugin(const std::string& path, std::chrono::seconds timeout) {
    CheckReport report;
    // Each check opens the plug-in afresh in a process of its own.
    const auto isolated = [&](const std::function<Problems(HostedPlugin&)>& check) {
        return runIsolated(
                   [&](std::string&) {
                       Problems problems;
                       std::unique_ptr<HostedPlugin> plugin = openOrReport(path, problems);
                       // If opening failed, its error becomes the result of the check. A crash,
                       // exit or timeout arrives in the same list through runIsolated.
                       return plugin ? check(*plugin) : problems;
                   },
                   timeout)
            .problems;
    };
    const auto isolatedPath = [&](const std::function<Problems(const std::string&)>& check) {
        return runIsolated([&](std::string&) { return check(path); }, timeout).problems;
    };
    // Does nothing beyond opening, which tells a plug-in that cannot be loaded from one that fails
    // a later check. Without an instance the later checks could only repeat the same error.
    const Problems opening = isolated([](HostedPlugin&) { return Problems{}; });
    report.check("plug-in opens: entry, factory and an instance", opening);
    if (!opening.empty()) {
        return report.finish();
    }
    report.check("identity: name, vendor and ID given", isolated(identity));
    report.check("audio: a main input of one or two channels, a main output of two",
                 isolated(audioShape));
    report.check("parameters: ranges, defaults, values and display texts at 0, 0.5 and 1",
                 isolated(parameters));
    // Looked up in this process and passed on by name; the child then sets it for itself. If none
    // is found, the check still runs, without changing the locale.
    const std::string locale = decimalCommaLocale();
    report.check("parameter texts read back as they show, " +
                     (locale.empty() ? std::string("under the C locale (this system has no "
                                                   "decimal-comma locale)")
                                     : "under the decimal-comma locale " + locale),
                 isolated([&](HostedPlugin& plugin) { return textRoundTrip(plugin, locale); }));
    report.check("processing 0 to 64 frames, 1000 and 4096, apart and in place: no NaN or infinity",
                 isolated(blockSizes));
    report.check("a change of each parameter at every frame of a 64-frame call: no NaN or infinity",
                 isolated(changesAtEveryOffset));
    // Without counting, the check still runs and can report a refused activation or a crash, so
    // only the title changes.
    report.check(
        ostrel::realtime::countingInstalled()
            ? std::string("the audio thread: no heap call and no lock in 64 process calls with "
                          "changes")
            : std::string("the audio thread: heap calls and locks not counted (this build of "
                          "ostrel cannot count them)"),
        isolated(realtimeUse));
    report.check(std::to_string(kCycles) + " activations at 44100 and 96000 Hz, each processing",
                 isolated(activationCycles));
    report.check("state: restored as saved, a corrupt one refused or survived",
                 isolated(stateRoundTrip));
    report.check(std::to_string(kInstanceCount) + " instances at once",
                 isolatedPath(manyInstances));
    report.check(std::to_string(kCycles) + " loads and unloads", isolatedPath(loadCycles));
    return report.finish();
}

}  // namespace ostrel::cli
