// One plug-in instance of any format, as a host drives it: opened from a
// module file or bundle, its parameters with their names, units, ranges,
// defaults and display texts, its programs or presets, its saved state, and
// stereo processing with changes at given frames. Each format's loader
// translates these calls into its own (VST 2 descriptor calls, VST 3
// processor and controller with change queues, CLAP events, LV2 ports through
// lilv), so a tool written against this class drives every format alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ProcessingObserver.h"

namespace ostrel::host {

class EffectInstance;

enum class PluginFormat { vst2, vst3, clap, lv2 };

// "VST 2", "VST 3", "CLAP", "LV2".
const char* formatName(PluginFormat format);

// The format a path names: a folder or file ending in .vst3, a file ending in
// .clap, a folder ending in .lv2 or an LV2 URI (a scheme such as urn: or
// http: and no such file); anything else is taken for a VST 2 module.
PluginFormat formatOfPath(const std::string& path);

struct PluginParameter {
    uint32_t id;         // the format's own: VST 2 index, VST 3 ID, CLAP ID, LV2 port index
    std::string name;    // as the host shows it
    std::string label;   // the unit, empty where there is none
    std::string symbol;  // LV2's port symbol; empty elsewhere
    double minimum;      // the plain range; normalised 0 to 1 maps onto it
    double maximum;
    double defaultValue;  // normalised
    int32_t steps;        // 0: continuous; else the number of steps
    bool automatable;
    bool bypass;   // the format's designated bypass switch
    bool program;  // VST 3's program-change parameter
};

// A plain value in a parameter's range as a normalised one (0 where the
// range is empty), and back.
inline double normalisedValue(const PluginParameter& parameter, double plain) {
    const double span = parameter.maximum - parameter.minimum;
    return span > 0.0 ? (plain - parameter.minimum) / span : 0.0;
}
inline double plainValue(const PluginParameter& parameter, double value) {
    return parameter.minimum + value * (parameter.maximum - parameter.minimum);
}

// A change of parameter index (into parameters()) to a normalised value,
// made before the frame'th frame of a process call.
struct TimedChange {
    int32_t frame;
    uint32_t index;
    double value;
};

struct PluginIdentity {
    std::string name;
    std::string vendor;
    std::string version;
    std::string id;  // VST 2's four characters, the VST 3 class ID, the CLAP ID, the LV2 URI
};

class HostedPlugin {
public:
    // Recognises the format from the path and opens the module with it.
    // Null, with a reason that names what was expected, when the file is
    // missing, is not a module of that format, or gives no plug-in.
    static std::unique_ptr<HostedPlugin> open(const std::string& path, std::string& error);

    virtual ~HostedPlugin() = default;
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    virtual PluginFormat format() const = 0;
    virtual PluginIdentity identity() const = 0;
    // The module file loaded (inside a bundle, its binary).
    virtual std::string modulePath() const = 0;
    // The main audio input and output channels.
    virtual int32_t inputChannels() const = 0;
    virtual int32_t outputChannels() const = 0;
    virtual int32_t latency() const = 0;

    const std::vector<PluginParameter>& parameters() const {
        if (!described_) {
            described_ = true;
            const_cast<HostedPlugin*>(this)->describeParameters();
        }
        return parameters_;
    }
    // The current normalised value of parameter index.
    virtual double value(size_t index) const = 0;
    // The text the plug-in shows for a normalised value of parameter index.
    virtual std::string valueText(size_t index, double value) const = 0;
    // The normalised value the plug-in reads from a text, as a host's text
    // field asks for it; false where the plug-in reads none (or the format
    // has no such call).
    virtual bool textToValue(size_t index, const std::string& text, double& value) const {
        (void)index, (void)text, (void)value;
        return false;
    }
    // Sets a value outside processing, as a host's generic editor does; it
    // holds from the next process call on.
    virtual void setValue(size_t index, double value) = 0;

    // Program or preset names, and selecting one by its index in them.
    virtual std::vector<std::string> programs() const = 0;
    // The current program, or -1 where the format does not say.
    virtual int32_t currentProgram() const = 0;
    virtual bool selectProgram(int32_t index) = 0;

    // The plug-in's own saved state; restoring answers whether it was taken.
    virtual std::vector<uint8_t> saveState() = 0;
    virtual bool restoreState(const std::vector<uint8_t>& state) = 0;

    // The sample rate and the most frames a call will have, told before the
    // settings are made (VST 2's effOpen, sample rate and block size; the
    // other formats take them on activation).
    virtual void prepare(double sampleRate, int32_t maxFrames) = 0;
    // Ready for processing, and stopped again (also when the object goes).
    virtual bool activate() = 0;
    virtual void deactivate() = 0;
    // One call of frames frames from two input channels into two output
    // channels, with changes sorted by frame made at their frames.
    virtual void process(const float* const* inputs, float* const* outputs, int32_t frames,
                         const TimedChange* changes, size_t changeCount) = 0;

    // Tells observer about each call into the plug-in's processing from now
    // on (null: no one).
    void observeProcessing(ProcessingObserver* observer) { observer_ = observer; }

    // The VST 2 effect behind a VST 2 plug-in, for what only VST 2 has (its
    // descriptor, flags and opcodes); null for the other formats.
    virtual const EffectInstance* vst2Effect() const { return nullptr; }

protected:
    HostedPlugin() = default;
    // Fills parameters_ on first use, for a format that must be set up
    // before it is asked (VST 2 after effOpen); the others fill it at once.
    virtual void describeParameters() {}
    // Each loader's process brackets its calls into the plug-in with these.
    void enteringProcessing() const {
        if (observer_ != nullptr) observer_->enteringProcessing();
    }
    void leftProcessing() const {
        if (observer_ != nullptr) observer_->leftProcessing();
    }
    double sampleRate_ = 44100.0;
    int32_t maxFrames_ = 512;
    std::vector<PluginParameter> parameters_;

private:
    mutable bool described_ = false;
    ProcessingObserver* observer_ = nullptr;
};

}  // namespace ostrel::host
