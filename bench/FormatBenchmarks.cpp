// Every format's module through its own entry, as a host drives it, side by
// side with the VST 2 module in the same run: Format/FORMAT/CASE/N, FORMAT
// one of vst2, vst3, clap, lv2, CASE one of
//   none       no parameter change;
//   mid        one change of "wet" at the middle frame;
//   off_grid   one change three frames past the middle (off the blocks of
//              eight for every size from 16 frames up);
//   sixteen    sixteen changes per call, spread evenly over its frames.
// The VST 2 rows make the same calls a VST 2 host makes for the same
// changes: the call split at each change's frame, setParameter in between.
// VST 3 and CLAP hand the changes over with their frames in one call; LV2
// has no time-stamped changes, so its change rows set the control before the
// run, and the VST 2 row it is compared with sets the value before the call.
// Each call alternates between two values of "wet", so that every change is
// one. Before a variant is timed its output is checked against the VST 2
// module's for the same calls, bit for bit.
//
// Every row of one call size shapes the same buffers (FormatBuffers), each
// channel starting on a cache line of its own, so that no row gains or
// loses by where its buffers fall: a 512-bit load that crosses a line costs
// more, and rows that each allocated their own buffers differed by that.
//
// The modules are opened through the tests' harnesses (tests/*_harness.*),
// which declare nothing of their own but use the adapters' declarations;
// the timed calls are laid out once, before the loop, as a host lays out its
// process data. The VST 3 host hands its changes over in fixed arrays
// (host/Vst3FixedParameterChanges.h), as hosts keep them on the audio thread.
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"
#include "host/ClapProcessData.h"
#include "host/Vst3FixedParameterChanges.h"
#include "host/Vst3ProcessData.h"
#include "tests/clap_harness.h"
#include "tests/lv2_harness.h"
#include "tests/vst3_harness.h"

namespace bench {

using namespace ostrel::frame;

namespace {

constexpr int32_t kWet = 4;
constexpr float kWetValues[2] = {0.8f, 0.9f};

enum class Changes { none, mid, offGrid, sixteen };

const char* changesName(Changes changes) {
    switch (changes) {
    case Changes::none:
        return "none";
    case Changes::mid:
        return "mid";
    case Changes::offGrid:
        return "off_grid";
    case Changes::sixteen:
        return "sixteen";
    }
    return "?";
}

// The frames at which a call's changes fall.
std::vector<int32_t> changeFrames(Changes changes, int32_t frames) {
    switch (changes) {
    case Changes::none:
        return {};
    case Changes::mid:
        return {frames / 2};
    case Changes::offGrid:
        return {frames / 2 + 3 < frames ? frames / 2 + 3 : frames - 1};
    case Changes::sixteen: {
        std::vector<int32_t> at;
        for (int32_t n = 0; n < 16; ++n) {
            at.push_back(n * frames / 16);
        }
        return at;
    }
    }
    return {};
}

// The input and output channels every row of one call size uses, for the
// whole run: the inputs the benchmarks' noise (StereoBlock's), each channel
// on a 64-byte boundary and a cache line past the end of the one before.
class FormatBuffers {
public:
    static FormatBuffers& ofSize(int32_t frames) {
        static std::map<int32_t, std::unique_ptr<FormatBuffers>> bySize;
        std::unique_ptr<FormatBuffers>& buffers = bySize[frames];
        if (!buffers) {
            buffers.reset(new FormatBuffers(frames));
        }
        return *buffers;
    }
    FormatBuffers(const FormatBuffers&) = delete;
    FormatBuffers& operator=(const FormatBuffers&) = delete;

    void clearOutputs() {
        std::memset(outputs[0], 0, bytes_);
        std::memset(outputs[1], 0, bytes_);
    }

    float* inputs[2];
    float* outputs[2];

private:
    static constexpr size_t kLine = 64 / sizeof(float);

    explicit FormatBuffers(int32_t frames) : bytes_(static_cast<size_t>(frames) * sizeof(float)) {
        // A line more between channels: at sizes of a power of two, channels
        // 4096 bytes apart would make every load of one wait on the stores
        // of another that fall on the same place in a page.
        const size_t stride = (static_cast<size_t>(frames) + kLine - 1) / kLine * kLine + kLine;
        storage_.assign(4 * stride + kLine, 0.0f);
        float* first = storage_.data();
        while (reinterpret_cast<uintptr_t>(first) % 64 != 0) {
            ++first;
        }
        const StereoBlock noise(static_cast<size_t>(frames), Signal::noise);
        for (size_t channel = 0; channel < 2; ++channel) {
            inputs[channel] = first + channel * stride;
            outputs[channel] = first + (2 + channel) * stride;
            std::memcpy(inputs[channel], noise.inputs[channel], bytes_);
        }
    }

    size_t bytes_;
    std::vector<float> storage_;
};

// The "Max" program's values, as every module is set before timing.
constexpr std::array<float, 6> kMaxValues = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f};

// One way of making a host's calls; call(round) makes the round's call, with
// the value of "wet" for that round's parity.
class FormatHost {
public:
    virtual ~FormatHost() = default;
    virtual std::string error() const = 0;
    virtual void call(int round) = 0;
};

// VST 2: the descriptor's processReplacing, split at each change.
class Vst2Host final : public FormatHost {
public:
    Vst2Host(FormatBuffers& block, int32_t frames, Changes changes, bool lv2Style)
        : block_(block), frames_(frames), at_(changeFrames(changes, frames)) {
        loaded_ = openEffect(OSTREL_MODULE_PATH);
        if (loaded_) {
            AEffect* effect = loaded_.effect.descriptor();
            for (int32_t index = 0; index < 6; ++index) {
                effect->setParameter(effect, index, kMaxValues[static_cast<size_t>(index)]);
            }
        }
        // LV2's changes come before the run: so do these.
        if (lv2Style && !at_.empty()) {
            at_ = {0};
        }
    }
    std::string error() const override { return loaded_.error; }
    void call(int round) override {
        AEffect* effect = loaded_.effect.descriptor();
        const float wet = kWetValues[round & 1];
        int32_t done = 0;
        for (int32_t frame : at_) {
            if (frame > done) {
                process(effect, done, frame - done);
                done = frame;
            }
            effect->setParameter(effect, kWet, wet);
        }
        process(effect, done, frames_ - done);
    }

private:
    void process(AEffect* effect, int32_t from, int32_t count) {
        float* inputs[2] = {block_.inputs[0] + from, block_.inputs[1] + from};
        float* outputs[2] = {block_.outputs[0] + from, block_.outputs[1] + from};
        effect->processReplacing(effect, inputs, outputs, count);
    }
    FormatBuffers& block_;
    int32_t frames_;
    std::vector<int32_t> at_;
    LoadedEffect loaded_;
};

// VST 3: IAudioProcessor::process with the changes in one queue of "wet".
class Vst3Host final : public FormatHost {
public:
    Vst3Host(FormatBuffers& block, int32_t frames, Changes changes) {
        using namespace vst3_testing;
        IPluginFactory* factory = factoryOf(OSTREL_VST3_BINARY_PATH);
        if (factory == nullptr) {
            error_ = "the VST 3 module did not load";
            return;
        }
        plugin_ = std::make_unique<Plugin>(factory);
        if (!*plugin_) {
            error_ = "the VST 3 plug-in could not be made";
            return;
        }
        plugin_->setValues(kMaxValues);
        for (int parity = 0; parity < 2; ++parity) {
            for (int32_t frame : changeFrames(changes, frames)) {
                changes_[parity].add(static_cast<ParamID>(kWet), frame, kWetValues[parity]);
            }
        }
        in_ = ostrel::host::vst3Bus(block.inputs, 2);
        out_ = ostrel::host::vst3Bus(block.outputs, 2);
        data_ = ostrel::host::vst3ProcessData(kRealtime, frames, &in_, &out_, nullptr);
        hasChanges_ = changes != Changes::none;
    }
    std::string error() const override { return error_; }
    void call(int round) override {
        data_.inputParameterChanges = hasChanges_ ? &changes_[round & 1] : nullptr;
        plugin_->processor->process(data_);
    }

private:
    std::string error_;
    std::unique_ptr<vst3_testing::Plugin> plugin_;
    ostrel::host::Vst3FixedParameterChanges<8, 64> changes_[2];
    ostrel::vst3::AudioBusBuffers in_{};
    ostrel::vst3::AudioBusBuffers out_{};
    ostrel::vst3::ProcessData data_{};
    bool hasChanges_ = false;
};

// CLAP: process with the changes as PARAM_VALUE events of "wet".
class ClapHost final : public FormatHost {
public:
    ClapHost(FormatBuffers& block, int32_t frames, Changes changes) {
        using namespace clap_testing;
        plugin_ = std::make_unique<Plugin>(OSTREL_CLAP_PATH, host_);
        if (!*plugin_ || !plugin_->run()) {
            error_ = "the CLAP plug-in could not be made and started";
            return;
        }
        plugin_->flushValues(std::vector<float>(kMaxValues.begin(), kMaxValues.end()));
        for (int parity = 0; parity < 2; ++parity) {
            for (int32_t frame : changeFrames(changes, frames)) {
                events_[parity].addValue(static_cast<uint32_t>(frame), kWet, kWetValues[parity]);
            }
        }
        input_ = ostrel::host::clapAudioBuffer(block.inputs, 2);
        output_ = ostrel::host::clapAudioBuffer(block.outputs, 2);
        process_ = ostrel::host::clapProcess(-1, static_cast<uint32_t>(frames), &input_, &output_,
                                             nullptr, out_.list());
    }
    std::string error() const override { return error_; }
    void call(int round) override {
        process_.in_events = events_[round & 1].list();
        plugin_->raw()->process(plugin_->raw(), &process_);
    }

private:
    std::string error_;
    clap_testing::TestHost host_;
    std::unique_ptr<clap_testing::Plugin> plugin_;
    clap_testing::EventList events_[2];
    clap_testing::OutputEvents out_;
    ostrel::clap::clap_audio_buffer input_{};
    ostrel::clap::clap_audio_buffer output_{};
    ostrel::clap::clap_process process_{};
};

// LV2: the control ports set, then run.
class Lv2Host final : public FormatHost {
public:
    Lv2Host(FormatBuffers& block, int32_t frames, Changes changes)
        : frames_(static_cast<uint32_t>(frames)), changes_(changes != Changes::none) {
        using namespace lv2_testing;
        const LV2_Descriptor* descriptor = ostrelDescriptor(OSTREL_LV2_BINARY_PATH);
        if (descriptor == nullptr) {
            error_ = "the LV2 binary did not load";
            return;
        }
        instance_ = std::make_unique<Instance>(descriptor);
        if (!*instance_) {
            error_ = "the LV2 plug-in could not be instantiated";
            return;
        }
        instance_->connectAudio(block.inputs[0], block.inputs[1], block.outputs[0],
                                block.outputs[1]);
        instance_->setControls(kMaxValues);
        instance_->activate();
    }
    ~Lv2Host() override {
        if (instance_ && *instance_) {
            instance_->deactivate();
        }
    }
    std::string error() const override { return error_; }
    void call(int round) override {
        if (changes_) {
            instance_->controls[kWet] = kWetValues[round & 1];
        }
        instance_->run(frames_);
    }

private:
    std::string error_;
    uint32_t frames_;
    bool changes_;
    std::unique_ptr<lv2_testing::Instance> instance_;
};

// "vst2" and "vst2_lv2" (its changes before the call, as LV2's) are VST 2.
std::unique_ptr<FormatHost> makeHost(const std::string& format, FormatBuffers& block,
                                     int32_t frames, Changes changes) {
    if (format == "vst3") {
        return std::make_unique<Vst3Host>(block, frames, changes);
    }
    if (format == "clap") {
        return std::make_unique<ClapHost>(block, frames, changes);
    }
    if (format == "lv2") {
        return std::make_unique<Lv2Host>(block, frames, changes);
    }
    return std::make_unique<Vst2Host>(block, frames, changes, format == "vst2_lv2");
}

void formatCall(benchmark::State& state, std::string format, Changes changes) {
    const int32_t frames = static_cast<int32_t>(state.range(0));
    FormatBuffers& block = FormatBuffers::ofSize(frames);
    std::unique_ptr<FormatHost> host = makeHost(format, block, frames, changes);
    if (!host->error().empty()) {
        state.SkipWithError(host->error().c_str());
        return;
    }
    if (format.rfind("vst2", 0) != 0) {
        std::unique_ptr<FormatHost> vst2 =
            makeHost(format == "lv2" ? "vst2_lv2" : "vst2", block, frames, changes);
        if (!vst2->error().empty()) {
            state.SkipWithError(vst2->error().c_str());
            return;
        }
        // The same three calls through each, on the same buffers.
        block.clearOutputs();
        for (int round = 0; round < 3; ++round) {
            vst2->call(round);
        }
        const std::vector<float> left(block.outputs[0], block.outputs[0] + frames);
        const std::vector<float> right(block.outputs[1], block.outputs[1] + frames);
        block.clearOutputs();
        for (int round = 0; round < 3; ++round) {
            host->call(round);
        }
        const size_t bytes = static_cast<size_t>(frames) * sizeof(float);
        if (std::memcmp(left.data(), block.outputs[0], bytes) != 0 ||
            std::memcmp(right.data(), block.outputs[1], bytes) != 0) {
            state.SkipWithError("the output differs from the VST 2 module's for the same calls");
            return;
        }
    }
    int round = 0;
    const DividerSeconds dividers = measureDividers();
    for (auto _ : state) {
        host->call(round++);
        benchmark::ClobberMemory();
    }
    setStereoFrameCounters(state, frames, dividers);
}

}  // namespace

const std::vector<int>& formatBlockSizes() {
    static const std::vector<int> sizes = {8, 32, 64, 512, 4096};
    return sizes;
}

const std::vector<std::string>& formatNames() {
    static const std::vector<std::string> names = {"vst2", "vst3", "clap", "lv2", "vst2_lv2"};
    return names;
}

const std::vector<std::string>& formatChangeCases() {
    static const std::vector<std::string> cases = {"none", "mid", "off_grid", "sixteen"};
    return cases;
}

void registerFormatBenchmarks() {
    for (Changes changes : {Changes::none, Changes::mid, Changes::offGrid, Changes::sixteen}) {
        for (const std::string& format : formatNames()) {
            // Without changes LV2 is compared with the plain VST 2 row.
            if (format == "vst2_lv2" && changes == Changes::none) {
                continue;
            }
            const std::string name = "Format/" + format + "/" + changesName(changes);
            auto* sizes = benchmark::RegisterBenchmark(name.c_str(), formatCall, format, changes);
            for (int frames : formatBlockSizes()) {
                sizes->Arg(frames);
            }
        }
    }
}

}  // namespace bench
