// The VST 3 loader: the bundle's binary for this platform, its module entry,
// the factory, the first audio effect class's processor and its controller,
// initialised with a host context, connected, the processor's state handed
// to the controller. Values go to the controller for questions and to the
// processor through the host's change queues, each point at its frame.
#include <algorithm>
#include <cstring>

#include "host/PluginLoaders.h"
#include "host/Vst3HostApplication.h"
#include "host/Vst3HostObject.h"
#include "host/Vst3InstanceParts.h"
#include "host/Vst3MemoryStream.h"
#include "host/Vst3Module.h"
#include "host/Vst3ParameterChanges.h"
#include "host/Vst3ProcessData.h"
#include "vst3api/Vst3Interfaces.h"

namespace ostrel::host {

using namespace ostrel::vst3;

namespace {

// Stops at the first zero or at capacity, so an array the plug-in filled without a terminator is
// not read past its end. U+00E9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
std::string utf8Of(const char16_t* text, size_t capacity) {
    std::string result;
    for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
        const uint32_t unit = text[i];
        if (unit < 0x80) {
            result.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            result.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            // Surrogates are passed on as they are: a name needs no more.
            result.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            result.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return result;
}

// UTF-8 into UTF-16 for the plug-in's text calls; code points past the
// basic plane become U+FFFD, which no number text has.
std::u16string utf16Of(const std::string& text) {
    std::u16string result;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence, and the mask below keeps its payload
        // bits. C3 A9 has length 2: 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 gives U+00E9.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t unit = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        // The second condition ends a sequence that the text cuts short, without reading past it.
        for (size_t k = 1; k < length && i + k < text.size(); ++k) {
            unit = (unit << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Four-byte sequences are replaced whatever their value, so it does not matter that their
        // lead byte was masked with the three-byte mask.
        result.push_back(length == 4 || unit > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(unit));
        i += length;
    }
    return result;
}

// Gives the 16 raw bytes as 32 upper-case hexadecimal digits. On Windows the first digits come
// from id[3], as the first three GUID fields are stored there with their low byte first.
std::string classIdText(const char* id) {
    static const char digits[] = "0123456789ABCDEF";
    // Back to the text form's byte order (Windows keeps the GUID's).
#if defined(_WIN32)
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
#else
    const int order[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#endif
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // The cast matters where char is signed: without it a byte of 0x80 or more would be
        // negative, and so would the index into digits.
        const uint8_t byte = static_cast<uint8_t>(id[order[i]]);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Accepts what the controller reports and does nothing with it. Values the plug-in changes itself
// are picked up from the processor's output changes in finishCall instead.
class EditHandler final : public Vst3HostObject<IComponentHandler> {
public:
    tresult OSTREL_VST3_CALL beginEdit(ParamID) override { return kResultOk; }
    tresult OSTREL_VST3_CALL performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult OSTREL_VST3_CALL endEdit(ParamID) override { return kResultOk; }
    tresult OSTREL_VST3_CALL restartComponent(int32_t) override { return kResultOk; }

protected:
    const Tuid& interfaceId() const override { return kIComponentHandlerIid; }
};

// The order of calls is create, prepare, activate, process, deactivate. Each index taken or handed
// out by the methods is a place in parameters_, which createInstance fills once; the plug-in
// itself is addressed by the ID stored there. The controller answers questions about values, and
// the processor gets its values only through change queues, so each change has to go to both.
class Vst3Plugin final : public HostedPlugin {
public:
    // module_ is declared before binary_ and factory_ and is therefore initialised first, which
    // lets the other two read from it here.
    explicit Vst3Plugin(std::unique_ptr<Vst3Module> module)
        : module_(std::move(module)), binary_(module_->binary()), factory_(module_->factory()) {}

    ~Vst3Plugin() override {
        // Processing has to stop while the processor is still there. Taking the parts down here in
        // the body, not in a member's destructor, also means that context_ and handler_, which the
        // plug-in was given, are still alive meanwhile.
        deactivate();
        parts_.takeDown(separateController_);
        // The module, declared first, goes last: its factory, its exit, the file.
    }

    // The factory's first audio effect class and one instance; false with the reason.
    bool create(std::string& error) {
        PFactoryInfo factoryInfo{};
        if (factory_->getFactoryInfo(&factoryInfo) == kResultOk) {
            // strnlen bounds the copy in case the plug-in filled the whole field and left no
            // terminator.
            vendor_ = std::string(factoryInfo.vendor, strnlen(factoryInfo.vendor, 64));
        }
        PClassInfo info{};
        bool found = false;
        const int32_t classes = factory_->countClasses();
        // The limit of 1024 keeps a nonsensical class count from holding up the loading; the
        // search ends at the first match.
        for (int32_t index = 0; index < classes && index < 1024 && !found; ++index) {
            PClassInfo candidate{};
            if (factory_->getClassInfo(index, &candidate) == kResultOk &&
                std::strncmp(candidate.category, kAudioEffectClass, sizeof candidate.category) ==
                    0) {
                info = candidate;
                found = true;
                // Kept for identity, which asks the factory for the extended information by index
                // and not by class ID.
                classIndex_ = index;
            }
        }
        if (!found) {
            error = binary_ + ": its factory offers no audio effect class";
            return false;
        }
        name_ = std::string(info.name, strnlen(info.name, sizeof info.name));
        // The class ID is 16 raw bytes that may contain zeros, so it is copied as memory and not
        // as a string.
        std::memcpy(classId_, info.cid, 16);
        return createInstance(error);
    }

    PluginFormat format() const override { return PluginFormat::vst3; }

    PluginIdentity identity() const override {
        PluginIdentity identity;
        identity.name = name_;
        identity.vendor = vendor_;
        identity.id = classIdText(classId_);
        void* object = nullptr;
        // The version is known only to factories that offer IPluginFactory2; for others it stays
        // as PluginIdentity has it. A class can name its own vendor, which then replaces the
        // factory's, but an empty one does not.
        if (factory_->queryInterface(kIPluginFactory2Iid.bytes, &object) == kResultOk &&
            object != nullptr) {
            auto* second = static_cast<IPluginFactory2*>(object);
            PClassInfo2 info{};
            if (second->getClassInfo2(classIndex_, &info) == kResultOk) {
                identity.version = std::string(info.version, strnlen(info.version, 64));
                const std::string vendor(info.vendor, strnlen(info.vendor, 64));
                if (!vendor.empty()) {
                    identity.vendor = vendor;
                }
            }
            // Gives back the reference queryInterface added; factory_ keeps its own.
            second->release();
        }
        return identity;
    }

    std::string modulePath() const override { return binary_; }
    int32_t inputChannels() const override { return mainBusChannels(kInput); }
    int32_t outputChannels() const override { return mainBusChannels(kOutput); }
    int32_t latency() const override {
        return static_cast<int32_t>(parts_.processor->getLatencySamples());
    }

    double value(size_t index) const override {
        // Asks the controller, which setValue updates at once, so a new value can be read back
        // even while the processor is still waiting for it.
        return parts_.controller->getParamNormalized(parameters_[index].id);
    }

    std::string valueText(size_t index, double value) const override {
        String128 text = {};
        if (parts_.controller->getParamStringByValue(parameters_[index].id, value, text) !=
            kResultOk) {
            return std::string();
        }
        return utf8Of(text, 128);
    }

    bool textToValue(size_t index, const std::string& text, double& value) const override {
        String128 units = {};
        const std::u16string wide = utf16Of(text);
        // At most 127 units are copied, so that the last of the 128 stays the zero it was
        // initialised to and the text is terminated.
        std::copy_n(wide.begin(), std::min<size_t>(wide.size(), 127), units);
        // Read into a local first, so that the caller's value is untouched when the plug-in cannot
        // parse the text.
        ParamValue read = 0.0;
        if (parts_.controller->getParamValueByString(parameters_[index].id, units, read) !=
            kResultOk) {
            return false;
        }
        value = read;
        return true;
    }

    void setValue(size_t index, double value) override {
        const ParamID id = parameters_[index].id;
        // The controller gets the value at once. The processor gets it through pending_: now, in a
        // call without audio, if it is processing, or else when activate, saveState or
        // restoreState next delivers what is waiting.
        parts_.controller->setParamNormalized(id, value);
        pending_.add(id, 0, value);
        if (processing_) {
            deliverPending();
        }
    }

    std::vector<std::string> programs() const override {
        std::vector<std::string> names;
        ProgramListInfo list{};
        // Only the first program list is read. Without unit information or a list the result is
        // empty, which is no error.
        if (parts_.units == nullptr || parts_.units->getProgramListCount() < 1 ||
            parts_.units->getProgramListInfo(0, list) != kResultOk) {
            return names;
        }
        for (int32_t index = 0; index < list.programCount && index < 4096; ++index) {
            String128 name = {};
            parts_.units->getProgramName(list.id, index, name);
            // A name is added even if the plug-in gives none, so that a place in the result stays
            // equal to the program's index.
            names.push_back(utf8Of(name, 128));
        }
        return names;
    }

    int32_t currentProgram() const override {
        const size_t program = programParameter();
        if (program == parameters_.size()) {
            return -1;
        }
        const int32_t steps = parameters_[program].steps;
        const double value = this->value(program);
        // The inverse of selectProgram's division; adding 0.5 rounds to the nearest step, so that
        // a value slightly below it does not fall to the program before. With 4 steps, 0.75 gives
        // 3.5 and so program 3.
        return static_cast<int32_t>(value * steps + 0.5);
    }

    // Through the program-change parameter, as hosts select a program.
    bool selectProgram(int32_t index) override {
        const size_t program = programParameter();
        // A parameter with n steps has n + 1 values, so index may equal steps.
        if (program == parameters_.size() || index < 0 || index > parameters_[program].steps) {
            return false;
        }
        const int32_t steps = parameters_[program].steps;
        // Spreads the programs over 0 to 1: index 3 of 4 steps is 0.75. With 0 steps only index 0
        // gets here, and the test avoids dividing 0 by 0.
        setValue(program, steps > 0 ? static_cast<double>(index) / steps : 0.0);
        return true;
    }

    std::vector<uint8_t> saveState() override {
        // Without this, values set while the processor was stopped would be missing from the saved
        // state, since it has not seen them yet.
        deliverPending();
        Vst3MemoryStream stream;
        if (parts_.component->getState(&stream) != kResultOk) {
            // Empty stands for failure, but a plug-in that succeeds and writes nothing gives the
            // same result.
            return {};
        }
        return stream.bytes;
    }

    bool restoreState(const std::vector<uint8_t>& state) override {
        // Waiting values are older than the state being restored. Delivered now, they are replaced
        // by it; left waiting, they would overwrite it at the next delivery.
        deliverPending();
        Vst3MemoryStream stream(state);
        if (parts_.component->setState(&stream) != kResultOk) {
            return false;
        }
        // The component's reading has moved the first stream's position, so the controller gets a
        // fresh one that starts at byte 0. Its answer does not affect the result: the restore
        // counts as done once the component took the state.
        Vst3MemoryStream copy(state);
        parts_.controller->setComponentState(&copy);
        return true;
    }

    void prepare(double sampleRate, int32_t maxFrames) override {
        // Only stored here; a processor that is already active keeps its old setup until start
        // runs again.
        sampleRate_ = sampleRate;
        maxFrames_ = maxFrames;
    }

    bool activate() override {
        if (!start()) {
            return false;
        }
        // After start, so that processing_ is set and the values go out in this run instead of a
        // start and stop of their own.
        deliverPending();
        return true;
    }

    void deactivate() override {
        // Undoes start in the opposite order: processing stops before the component is made
        // inactive. The two flags make a second call harmless and let start and the destructor
        // call this in whatever state the plug-in is, even one whose creation failed halfway.
        if (processing_) {
            parts_.processor->setProcessing(0);
            processing_ = false;
        }
        if (active_) {
            parts_.component->setActive(0);
            active_ = false;
        }
    }

    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 const TimedChange* changes, size_t changeCount) override {
        // The same list that setValue fills, so values still waiting there, all at frame 0, go out
        // in this call ahead of the changes added below. Points keep the order in which they are
        // added, so changes to one parameter should come in order of their frames.
        Vst3ParameterChanges& queues = pending_;
        for (size_t i = 0; i < changeCount; ++i) {
            queues.add(parameters_[changes[i].index].id, changes[i].frame, changes[i].value);
        }
        // The bus structure takes non-const channel pointers for inputs too, hence the cast. Both
        // entries of inputs are read even for a mono plug-in; the channel count below then limits
        // the bus to the first.
        float* in[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(inputs[1])};
        float* out[2] = {outputs[0], outputs[1]};
        AudioBusBuffers inBus = vst3Bus(in, inputChannels() == 1 ? 1 : 2);
        AudioBusBuffers outBus = vst3Bus(out, 2);
        ProcessData data = vst3ProcessData(kOffline, frames, &inBus, &outBus, &queues);
        data.outputParameterChanges = &outputChanges_;
        // The two calls enclose the plug-in's process call alone; filling the queues before it and
        // updating the controller after it stay outside.
        enteringProcessing();
        parts_.processor->process(data);
        leftProcessing();
        finishCall(queues);
    }

private:
    // Set up, active and processing at the prepared rate and call size.
    bool start() {
        // Bus arrangements and the processing setup may only be changed while the component is
        // inactive, so a running one is stopped first.
        deactivate();
        // The input follows the width the plug-in reports for its main bus: mono for exactly one
        // channel, stereo for any other count. The output is always requested as stereo, matching
        // the two-channel bus that process passes.
        SpeakerArrangement in[1] = {inputChannels() == 1 ? kMono : kStereo};
        SpeakerArrangement out[1] = {kStereo};
        parts_.processor->setBusArrangements(in, 1, out, 1);
        ProcessSetup setup{kOffline, kSample32, maxFrames_, sampleRate_};
        if (parts_.processor->setupProcessing(setup) != kResultOk) {
            return false;
        }
        parts_.component->activateBus(kAudio, kInput, 0, 1);
        parts_.component->activateBus(kAudio, kOutput, 0, 1);
        if (parts_.component->setActive(1) != kResultOk) {
            return false;
        }
        // Set right after setActive succeeds, so that deactivate undoes it from here on. The
        // failures above return with both flags false and leave nothing to stop.
        active_ = true;
        parts_.processor->setProcessing(1);
        processing_ = true;
        return true;
    }

    // Each object goes into parts_ as soon as the plug-in hands it over, so a failure at a later
    // step can simply return: the destructor takes down what was made so far.
    bool createInstance(std::string& error) {
        void* object = nullptr;
        if (factory_->createInstance(classId_, kIComponentIid.bytes, &object) != kResultOk ||
            object == nullptr) {
            error = binary_ + ": the factory made no processor";
            return false;
        }
        parts_.component = static_cast<IComponent*>(object);
        if (parts_.component->initialize(&context_) != kResultOk) {
            error = binary_ + ": the processor refused to initialise";
            return false;
        }
        // Cleared before each query, so that the null test judges this answer and not the pointer
        // left from the one before.
        object = nullptr;
        if (parts_.component->queryInterface(kIAudioProcessorIid.bytes, &object) != kResultOk ||
            object == nullptr) {
            error = binary_ + ": the component is no audio processor";
            return false;
        }
        parts_.processor = static_cast<IAudioProcessor*>(object);
        // A controller of its own class, or the component itself.
        object = nullptr;
        char controllerId[16] = {};
        // The separate controller is tried first, and if the component names no class or the
        // factory cannot make it, the component is asked for the interface itself. In that case
        // initialize is not called again, because the component has already been through it.
        if (parts_.component->getControllerClassId(controllerId) == kResultOk &&
            factory_->createInstance(controllerId, kIEditControllerIid.bytes, &object) ==
                kResultOk &&
            object != nullptr) {
            parts_.controller = static_cast<IEditController*>(object);
            // Set before initialize, so that takeDown is told of a controller of its own even if
            // that call fails.
            separateController_ = true;
            if (parts_.controller->initialize(&context_) != kResultOk) {
                error = binary_ + ": the controller refused to initialise";
                return false;
            }
        } else if (parts_.component->queryInterface(kIEditControllerIid.bytes, &object) ==
                       kResultOk &&
                   object != nullptr) {
            parts_.controller = static_cast<IEditController*>(object);
        } else {
            error = binary_ + ": no edit controller";
            return false;
        }
        object = nullptr;
        // Optional: without it units stays null, and programs answers with an empty list.
        if (parts_.controller->queryInterface(kIUnitInfoIid.bytes, &object) == kResultOk) {
            parts_.units = static_cast<IUnitInfo*>(object);
        }
        if (separateController_) {
            // Only two separate objects need to be connected to exchange messages; a component
            // that is its own controller has no counterpart.
            parts_.connect();
        }
        parts_.controller->setComponentHandler(&handler_);
        Vst3MemoryStream state;
        if (parts_.component->getState(&state) == kResultOk) {
            // getState left the position behind the last byte; without going back, the controller
            // would read 0 bytes.
            state.position = 0;
            parts_.controller->setComponentState(&state);
        }
        const int32_t count = parts_.controller->getParameterCount();
        for (int32_t index = 0; index < count && index < 65536; ++index) {
            ParameterInfo info{};
            if (parts_.controller->getParameterInfo(index, info) != kResultOk) {
                // A parameter whose information is refused is left out, so a place in parameters_
                // can differ from the controller's own index. That is why later calls go by ID.
                continue;
            }
            PluginParameter parameter{};
            parameter.id = info.id;
            parameter.name = utf8Of(info.title, 128);
            parameter.label = utf8Of(info.units, 128);
            // The plain range is found by converting both ends of the normalised one; the default
            // below stays normalised, between 0 and 1.
            parameter.minimum = parts_.controller->normalizedParamToPlain(info.id, 0.0);
            parameter.maximum = parts_.controller->normalizedParamToPlain(info.id, 1.0);
            parameter.defaultValue = info.defaultNormalizedValue;
            // 0 for a continuous parameter, otherwise one less than the number of its values: a
            // switch has 1.
            parameter.steps = info.stepCount;
            parameter.automatable = (info.flags & kParameterCanAutomate) != 0;
            parameter.bypass = (info.flags & kParameterIsBypass) != 0;
            parameter.program = (info.flags & kParameterIsProgramChange) != 0;
            parameters_.push_back(parameter);
        }
        return true;
    }

    int32_t mainBusChannels(BusDirection direction) const {
        BusInfo bus{};
        // Bus 0 is the main one. No bus of that direction, or a refused query, counts as 0
        // channels.
        if (parts_.component->getBusCount(kAudio, direction) < 1 ||
            parts_.component->getBusInfo(kAudio, direction, 0, bus) != kResultOk) {
            return 0;
        }
        return bus.channelCount;
    }

    size_t programParameter() const {
        for (size_t index = 0; index < parameters_.size(); ++index) {
            if (parameters_[index].program) {
                return index;
            }
        }
        // The size, which is no valid index, stands for "none"; callers compare with it before
        // indexing.
        return parameters_.size();
    }

    // Values set outside processing reach the processor in a call without
    // audio; one that is not running is started for that call and stopped
    // again, so that its state holds them before it is saved or replaced.
    void deliverPending() {
        // Returning early keeps a stopped processor from being started and stopped for nothing.
        if (pending_.empty()) {
            return;
        }
        const bool wasProcessing = processing_;
        // If it cannot be started, the values stay in pending_ for the next attempt.
        if (!wasProcessing && !start()) {
            return;
        }
        ProcessData data = vst3ProcessData(kOffline, 0, nullptr, nullptr, &pending_);
        data.outputParameterChanges = &outputChanges_;
        parts_.processor->process(data);
        finishCall(pending_);
        // Leaves the processor as it was found, running or stopped.
        if (!wasProcessing) {
            deactivate();
        }
    }

    // The controller follows what the processor was sent and what it sent.
    void finishCall(Vst3ParameterChanges& sent) {
        for (const auto& [id, value] : sent.lastValues()) {
            parts_.controller->setParamNormalized(id, value);
        }
        // Comes second so that the processor has the last word: where it reports a value for a
        // parameter that was also sent, the controller ends up with the reported one.
        for (const auto& [id, value] : outputChanges_.lastValues()) {
            parts_.controller->setParamNormalized(id, value);
        }
        // sent is pending_ itself, so emptying it is what keeps the same points from being
        // delivered again in the next call.
        sent.clear();
        outputChanges_.clear();
    }

    std::unique_ptr<Vst3Module> module_;
    std::string binary_;
    IPluginFactory* factory_;
    int32_t classIndex_ = 0;
    char classId_[16] = {};
    std::string name_;
    std::string vendor_;
    Vst3InstanceParts parts_;
    bool separateController_ = false;
    Vst3HostApplication context_{u"ostrel command-line host"};
    EditHandler handler_;
    Vst3ParameterChanges pending_;
    Vst3ParameterChanges outputChanges_;
    bool active_ = false;
    bool processing_ = false;
};

}  // namespace

std::unique_ptr<HostedPlugin> openVst3Plugin(const std::string& path, std::string& error) {
    return openOverModule<Vst3Plugin, Vst3Module>(path, error);
}

}  // namespace ostrel::host
