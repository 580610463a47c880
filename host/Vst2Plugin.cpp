// The VST 2 loader: the module's entry called with the host callback, the
// descriptor driven through its dispatcher. VST 2 has no time-stamped
// changes: a call is cut at each change's frame and the value set between
// the pieces, as a host that automates block by block does.
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "frame/Opcodes.h"
#include "host/CallSplitting.h"
#include "host/EffectSession.h"
#include "host/FourCharacterText.h"
#include "host/HostCallback.h"
#include "host/ModuleLibrary.h"
#include "host/PluginLoaders.h"

namespace ostrel::host {

using namespace ostrel::frame;

namespace {

// Drives one loaded VST 2 effect behind the HostedPlugin interface, and opens such modules from a
// path. openVst2Plugin loads the library, creates the session from its entry and hands both to the
// plugin object, which then owns them. The effect is opened by the first prepare(), which
// activate() and describeParameters() call themselves if none has come before. switchedOn_ is held
// from activate() until deactivate(), the next prepare() or destruction. Values, programs, state
// and audio all pass through the one session_, so even some const questions change the effect for
// a moment.
class Vst2Plugin final : public HostedPlugin {
public:
    Vst2Plugin(std::unique_ptr<ModuleLibrary> library, EffectSession session)
        : library_(std::move(library)), session_(std::move(session)) {}

    // The switched-on state must end before the session closes, since it was made from the
    // session's descriptor. The library goes last, as the first member declared, so the module's
    // code is still loaded while the other two are torn down.
    ~Vst2Plugin() override {
        switchedOn_.reset();
        session_.close();
    }

    PluginFormat format() const override { return PluginFormat::vst2; }

    PluginIdentity identity() const override {
        PluginIdentity identity;
        identity.name = session_.effectName();
        identity.vendor = session_.vendorString();
        // The vendor's number is given as plain decimal text: an answer of 1100 becomes "1100",
        // with no dots put in.
        identity.version = std::to_string(session_.dispatch(effGetVendorVersion));
        identity.id = fourCharacterText(session_.descriptor()->uniqueID);
        return identity;
    }

    std::string modulePath() const override { return library_->path(); }
    int32_t inputChannels() const override { return session_.descriptor()->numInputs; }
    int32_t outputChannels() const override { return session_.descriptor()->numOutputs; }
    int32_t latency() const override { return session_.descriptor()->initialDelay; }

    double value(size_t index) const override {
        return session_.getParameter(static_cast<int32_t>(index));
    }

    // VST 2 shows the current value only: another value is set for the
    // question and the current one put back.
    std::string valueText(size_t index, double value) const override {
        const int32_t at = static_cast<int32_t>(index);
        const float current = session_.getParameter(at);
        const float asked = static_cast<float>(value);
        // Compared after narrowing to float, so a double 0.1 matches a current 0.1f. A match
        // leaves the effect untouched; otherwise its live value really changes until the line that
        // sets current again, so audio processed meanwhile would use the asked value.
        if (asked == current) {
            return session_.parameterDisplay(at);
        }
        session_.setParameter(at, asked);
        std::string text = session_.parameterDisplay(at);
        session_.setParameter(at, current);
        return text;
    }

    void setValue(size_t index, double value) override {
        session_.setParameter(static_cast<int32_t>(index), static_cast<float>(value));
    }

    std::vector<std::string> programs() const override {
        const int32_t count = session_.descriptor()->numPrograms;
        std::vector<std::string> names;
        bool indexed = true;
        // Stops at the first index answered with 0, and the names gathered so far are then thrown
        // away. With no programs the loop never runs, indexed stays true and the empty list is
        // returned.
        for (int32_t i = 0; i < count && indexed; ++i) {
            char buffer[256] = {};
            indexed = session_.dispatch(effGetProgramNameIndexed, i, -1, buffer) != 0;
            // The length is bounded by the buffer, so a name that fills all 256 bytes without a
            // terminator is not read past its end.
            names.emplace_back(buffer, strnlen(buffer, sizeof buffer));
        }
        if (indexed) {
            return names;
        }
        // Modules that do not answer the indexed query are asked for the
        // current program's name after selecting each in turn.
        names.clear();
        // Remembered because the loop below really switches the effect's program; it is selected
        // again once the names are read.
        const intptr_t current = session_.dispatch(effGetProgram);
        for (int32_t i = 0; i < count; ++i) {
            session_.dispatch(effSetProgram, 0, i);
            names.push_back(session_.programName());
        }
        session_.dispatch(effSetProgram, 0, current);
        return names;
    }

    int32_t currentProgram() const override {
        return static_cast<int32_t>(session_.dispatch(effGetProgram));
    }

    bool selectProgram(int32_t index) override {
        // Numbers outside the effect's range never reach its dispatcher. True means the index was
        // in range, not that the effect confirmed the change.
        if (index < 0 || index >= session_.descriptor()->numPrograms) {
            return false;
        }
        session_.dispatch(effSetProgram, 0, index);
        return true;
    }

    // A module with chunks hands out its own; any other is saved as its
    // program and values, as hosts keep such a module in a project.
    std::vector<uint8_t> saveState() override {
        std::vector<uint8_t> state;
        if ((session_.descriptor()->flags & effFlagsProgramChunks) != 0) {
            void* chunk = nullptr;
            const intptr_t size = session_.dispatch(effGetChunk, 0, 0, &chunk);
            if (size > 0 && chunk != nullptr) {
                const uint8_t* bytes = static_cast<const uint8_t*>(chunk);
                // The chunk's memory belongs to the module, so the bytes are copied out at once. A
                // size of 0 or less, or a null pointer, gives an empty state.
                state.assign(bytes, bytes + size);
            }
            return state;
        }
        // Without chunks the layout is one 32-bit word for the program, then one for each
        // parameter's float bits: 3 parameters make 16 bytes.
        appendWord(state, static_cast<uint32_t>(currentProgram()));
        for (size_t index = 0; index < parameters().size(); ++index) {
            const float value = session_.getParameter(static_cast<int32_t>(index));
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            appendWord(state, bits);
        }
        return state;
    }

    bool restoreState(const std::vector<uint8_t>& state) override {
        if ((session_.descriptor()->flags & effFlagsProgramChunks) != 0) {
            // The dispatcher takes a pointer to non-const data, so the effect is given a copy and
            // the caller's state stays as it was.
            std::vector<uint8_t> copy(state);
            return session_.dispatch(effSetChunk, 0, static_cast<intptr_t>(copy.size()),
                                     copy.data()) != 0;
        }
        // The exact size is required before anything is set. It keeps each wordAt() below inside
        // the vector, and a state made for another number of parameters changes nothing.
        if (state.size() != 4 * (parameters().size() + 1)) {
            return false;
        }
        // The program comes first because selecting one may replace the parameter values; done
        // after the loop, it could undo them. An index out of range is refused, and the saved
        // values are still set.
        selectProgram(static_cast<int32_t>(wordAt(state, 0)));
        for (size_t index = 0; index < parameters_.size(); ++index) {
            const uint32_t bits = wordAt(state, 4 * (index + 1));
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            session_.setParameter(static_cast<int32_t>(index), value);
        }
        return true;
    }

    void prepare(double sampleRate, int32_t maxFrames) override {
        // Switched off first, as VST 2 expects the sample rate and block size to change only while
        // the effect is suspended. The caller must activate() again afterwards.
        switchedOn_.reset();
        sampleRate_ = sampleRate;
        maxFrames_ = maxFrames;
        if (!opened_) {
            session_.open(sampleRate, maxFrames);
            opened_ = true;
        } else {
            HostCallback::setSampleRateAndBlockSize(sampleRate, maxFrames);
            session_.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
            session_.setBlockSize(maxFrames);
        }
    }

    bool activate() override {
        if (!opened_) {
            prepare(sampleRate_, maxFrames_);
        }
        // If a switched-on state is already held, emplace destroys it before making the new one.
        switchedOn_.emplace(session_.descriptor());
        return true;
    }

    const EffectInstance* vst2Effect() const override { return &session_; }

protected:
    // Asked once the effect is open, as hosts ask.
    void describeParameters() override {
        // The list is appended to, not cleared first, so a second run on the same list would
        // double it.
        if (!opened_) {
            prepare(sampleRate_, maxFrames_);
        }
        const AEffect& effect = *session_.descriptor();
        for (int32_t index = 0; index < effect.numParams; ++index) {
            PluginParameter parameter{};
            parameter.id = static_cast<uint32_t>(index);
            parameter.name = session_.parameterName(index);
            parameter.label = session_.parameterLabel(index);
            parameter.minimum = 0.0;
            parameter.maximum = 1.0;
            // VST 2 has no query for a default, so this is the value the effect holds when the
            // list is built.
            parameter.defaultValue = session_.getParameter(index);
            parameter.automatable = session_.dispatch(effCanBeAutomated, index) != 0;
            parameters_.push_back(parameter);
        }
    }

public:
    void deactivate() override { switchedOn_.reset(); }

    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 const TimedChange* changes, size_t changeCount) override {
        // With 64 frames and one change at frame 16, the pieces are (0, 16) and (16, 48): a first
        // frame and a count, not an end.
        splitAtValueChanges(*this, frames, changes, changeCount, [&](int32_t first, int32_t count) {
            processPiece(inputs, outputs, first, count);
        });
    }

private:
    // Lowest byte first whatever the machine's byte order: 0x12345678 is stored as 78 56 34 12.
    // wordAt() reads the same order.
    static void appendWord(std::vector<uint8_t>& bytes, uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
    // The caller ensures that at + 4 is within the vector. Each byte is widened to unsigned before
    // its shift, so a top byte of 0x80 or more does not shift into the sign of an int.
    static uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 |
               static_cast<uint32_t>(bytes[at + 3]) << 24;
    }

    // Both arrays must hold at least two channels. The pointers are moved on by offset, so the
    // effect sees each piece as a block starting at frame 0; const is cast away only to fit the
    // signature of processReplacing.
    void processPiece(const float* const* inputs, float* const* outputs, int32_t offset,
                      int32_t frames) {
        float* in[2] = {const_cast<float*>(inputs[0]) + offset,
                        const_cast<float*>(inputs[1]) + offset};
        float* out[2] = {outputs[0] + offset, outputs[1] + offset};
        enteringProcessing();
        session_.processReplacing(in, out, frames);
        leftProcessing();
    }

    std::unique_ptr<ModuleLibrary> library_;
    EffectSession session_;
    std::optional<EffectSession::SwitchedOn> switchedOn_;
    bool opened_ = false;
};

}  // namespace

std::unique_ptr<HostedPlugin> openVst2Plugin(const std::string& path, std::string& error) {
    std::error_code fileError;
    // The error_code form does not throw. A path that cannot be examined counts as no folder and
    // goes on to ModuleLibrary::open, whose reason is then reported.
    if (std::filesystem::is_directory(path, fileError)) {
        error = path + ": a folder, not a VST 2 module file (a VST 3 bundle ends in .vst3, an " +
                "LV2 bundle in .lv2)";
        return nullptr;
    }
    std::string reason;
    std::unique_ptr<ModuleLibrary> library = ModuleLibrary::open(path, reason);
    if (!library) {
        // The system's reason often repeats the path.
        const std::string prefix = path + ": ";
        // For "a.so", a reason "a.so: not found" is cut to "not found", so the path appears once
        // in the message. A reason shorter than the prefix does not match and is kept whole.
        if (reason.compare(0, prefix.size(), prefix) == 0) {
            reason.erase(0, prefix.size());
        }
        error = path + ": " + reason;
        return nullptr;
    }
    Creation outcome;
    // Declared after library, so on the early returns below the session is destroyed before the
    // module is let go.
    EffectSession session = EffectSession::create(library->entry(), outcome);
    if (outcome == Creation::nullEffect) {
        error = path + ": gave no effect: its VST 2 entry function returned null";
        return nullptr;
    }
    if (outcome == Creation::notAnEffect) {
        error = path + ": is not a VST 2 effect: its descriptor lacks the VstP magic";
        return nullptr;
    }
    return std::make_unique<Vst2Plugin>(std::move(library), std::move(session));
}

}  // namespace ostrel::host
