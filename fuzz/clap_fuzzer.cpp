// Fuzzing the CLAP plug-in through its entry. libFuzzer's bytes are decoded
// into a host session on a fresh instance made through clap_entry's factory:
// process calls of any frame count, in place or not, with event lists of any
// make (parameter values at any time, in any order, for any ID and value;
// gestures, modulation, transport, notes, MIDI; headers of any size, space
// and type; null entries; packed back to back or aligned), flush with such
// lists, state saves and loads through streams that move any number of bytes
// or fail (the blob intact, cut, lengthened or corrupted), value texts into
// buffers of any capacity, any text read back, preset loads with any key,
// and moves between the activation states.
//
// After each call the program checks what a host may rely on, and aborts
// (libFuzzer keeps the input) when something fails:
// - nothing is written outside the output buffers (guard floats around
//   each), the inputs of a call that is not in place keep every bit;
// - every output sample is, bit for bit, the one the tests' independent
//   reference gives for its input and the parameter values in force at its
//   frame, the call cut at each change's frame (a NaN may be any NaN);
// - get_value answers, bit for bit, the last value each event or load set;
// - a refused state load changes no value, an accepted one sets the blob's;
// - texts are terminated within the capacity given.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "clapapi/ClapInterface.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"

using namespace ostrel::clap;

extern "C" const clap_plugin_entry clap_entry;

namespace {

[[noreturn]] void fail(const char* what, long long detail = 0) {
    std::fprintf(stderr, "clap fuzzer: %s (%lld)\n", what, detail);
    std::abort();
}

void check(bool condition, const char* what, long long detail = 0) {
    if (!condition) {
        fail(what, detail);
    }
}

using reference::bitsOf;
using reference::floatOf;

// Reads the fuzzer's bytes front to back; past the end every read is 0.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    uint8_t u8() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16; }
    // Mostly values a host sends, sometimes any bits at all.
    double value() {
        const uint8_t kind = u8();
        if (kind < 160) {
            return static_cast<double>(kind) / 159.0;
        }
        if (kind < 250) {
            return static_cast<double>(floatOf(u32()));
        }
        double any;
        const uint64_t bits = static_cast<uint64_t>(u32()) | static_cast<uint64_t>(u32()) << 32;
        std::memcpy(&any, &bits, sizeof(any));
        return any;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// ---- the host side

const void* noExtension(const clap_host*, const char*) { return nullptr; }
void noRequest(const clap_host*) {}

const clap_host kHost = {CLAP_VERSION, nullptr,     "Ostrel fuzz host", "Tarnwick", "",
                         "1.0.0",      noExtension, noRequest,          noRequest,  noRequest};

struct Change {
    uint32_t time;
    int32_t index;  // 0 to 5, or kBypass
    float value;
};

// The bypass's ID and its change's index.
constexpr int32_t kBypass = 6;

// A value as the plug-in holds it: into 0 to 1, -0 as +0.
float heldToRange(double value) {
    if (!(value > 0.0)) {
        return 0.0f;
    }
    return value < 1.0 ? static_cast<float>(value) : 1.0f;
}

// An event list in one block of bytes, and the changes it carries.
class EventList {
public:
    void build(ByteReader& in) {
        bytes_.clear();
        offsets_.clear();
        changes.clear();
        const bool packed = (in.u8() & 1) != 0;
        const uint32_t count = in.u8() % 24;
        for (uint32_t event = 0; event < count; ++event) {
            const uint8_t kind = in.u8() % 8;
            const uint32_t time = timeOf(in);
            if (kind == 7) {
                offsets_.push_back(SIZE_MAX);
                continue;
            }
            size_t at = bytes_.size();
            if (!packed) {
                at = (at + 7) / 8 * 8;
            }
            std::vector<uint8_t> event_(kind == 6 ? 16 + in.u8() % 64 : 56, 0);
            clap_event_header header = {static_cast<uint32_t>(event_.size()), time,
                                        CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            switch (kind) {
            case 0:
            case 1:
            case 2: {
                const clap_id id = in.u8() % 8;
                const double value = in.value();
                std::memcpy(event_.data() + 16, &id, sizeof(id));
                std::memcpy(event_.data() + 48, &value, sizeof(value));
                // The plug-in passes over a NaN and holds the rest into 0 to 1;
                // the bypass, stepped, is on only at 1.
                if (id <= static_cast<clap_id>(kBypass) && !std::isnan(value)) {
                    const float held = heldToRange(value);
                    changes.push_back({time, static_cast<int32_t>(id),
                                       id == static_cast<clap_id>(kBypass)
                                           ? (held >= 1.0f ? 1.0f : 0.0f)
                                           : held});
                }
                break;
            }
            case 3:
                header.type = static_cast<uint16_t>(CLAP_EVENT_NOTE_ON + in.u8() % 5);
                header.size = 40;
                event_.resize(40);
                break;
            case 4:
                header.type = CLAP_EVENT_PARAM_MOD;
                break;
            case 5:
                header.type = static_cast<uint16_t>(CLAP_EVENT_PARAM_GESTURE_BEGIN + in.u8() % 2);
                header.size = 20;
                event_.resize(20);
                break;
            default:
                // Any header: space, type and size as they come, the size
                // never larger than the bytes behind it.
                header.space_id = in.u16();
                header.type = in.u16();
                header.flags = in.u32();
                for (size_t byte = 16; byte < event_.size(); ++byte) {
                    event_[byte] = in.u8();
                }
                header.size = static_cast<uint32_t>(16 + in.u8() % (event_.size() - 15));
                if (header.space_id == CLAP_CORE_EVENT_SPACE_ID &&
                    header.type == CLAP_EVENT_PARAM_VALUE) {
                    header.type = 200;  // not a parameter value: its change is not tracked
                }
                break;
            }
            std::memcpy(event_.data(), &header, sizeof(header));
            bytes_.resize(at + event_.size());
            std::memcpy(bytes_.data() + at, event_.data(), event_.size());
            offsets_.push_back(at);
        }
        // The list is one copy of the bytes, at an 8-byte aligned address.
        storage_.assign((bytes_.size() + 7) / 8 + 1, 0);
        if (!bytes_.empty()) {
            std::memcpy(storage_.data(), bytes_.data(), bytes_.size());
        }
        list_ = {this, size, get};
    }

    const clap_input_events* list() const { return &list_; }
    std::vector<Change> changes;

private:
    static uint32_t timeOf(ByteReader& in) {
        const uint8_t kind = in.u8();
        if (kind < 200) {
            return kind;  // within or just past most calls
        }
        return kind < 230 ? in.u16() : in.u32();
    }
    static uint32_t size(const clap_input_events* list) {
        return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->offsets_.size());
    }
    static const clap_event_header* get(const clap_input_events* list, uint32_t index) {
        const auto* self = static_cast<const EventList*>(list->ctx);
        if (index >= self->offsets_.size()) {
            fail("get past the list's size", index);
        }
        if (self->offsets_[index] == SIZE_MAX) {
            return nullptr;
        }
        return reinterpret_cast<const clap_event_header*>(
            reinterpret_cast<const uint8_t*>(self->storage_.data()) + self->offsets_[index]);
    }

    std::vector<uint8_t> bytes_;
    std::vector<uint64_t> storage_;
    std::vector<size_t> offsets_;
    clap_input_events list_{};
};

bool noPush(const clap_output_events*, const clap_event_header*) {
    fail("the plug-in pushed an event");
}
const clap_output_events kOutput = {nullptr, noPush};

struct Stream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    uint64_t chunk = 1;
    int failAfter = -1;
    int calls = 0;
};

int64_t streamWrite(const clap_ostream* stream, const void* buffer, uint64_t size) {
    Stream* self = static_cast<Stream*>(stream->ctx);
    if (self->failAfter >= 0 && self->calls++ >= self->failAfter) {
        return -1;
    }
    const uint64_t taken = size < self->chunk ? size : self->chunk;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    self->bytes.insert(self->bytes.end(), bytes, bytes + taken);
    return static_cast<int64_t>(taken);
}

int64_t streamRead(const clap_istream* stream, void* buffer, uint64_t size) {
    Stream* self = static_cast<Stream*>(stream->ctx);
    if (self->failAfter >= 0 && self->calls++ >= self->failAfter) {
        return -1;
    }
    const uint64_t left = self->bytes.size() - self->position;
    uint64_t given = size < self->chunk ? size : self->chunk;
    given = given < left ? given : left;
    if (given == 0) {
        return 0;
    }
    std::memcpy(buffer, self->bytes.data() + self->position, given);
    self->position += given;
    return static_cast<int64_t>(given);
}

constexpr int32_t kGuard = 8;
constexpr uint32_t kGuardBits = 0x7FBADBADu;

bool sameSample(float expected, float actual) {
    if (std::isnan(expected)) {
        return std::isnan(actual);
    }
    return bitsOf(expected) == bitsOf(actual);
}

class Session {
public:
    Session() {
        check(clap_entry.init("Ostrel.clap"), "init");
        factory =
            static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
        check(factory != nullptr, "no plug-in factory");
        plugin = factory->create_plugin(factory, &kHost, "net.tarnwick.ostrel");
        check(plugin != nullptr, "create_plugin");
        check(plugin->init(plugin), "plugin init");
        params =
            static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
        state =
            static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
        presets = static_cast<const clap_plugin_preset_load*>(
            plugin->get_extension(plugin, CLAP_EXT_PRESET_LOAD));
        check(params && state && presets, "an extension is missing");
        values = reference::factoryPrograms()[0].values;
        expectValues("after creation");
    }

    ~Session() {
        if (processing) {
            plugin->stop_processing(plugin);
        }
        if (active) {
            plugin->deactivate(plugin);
        }
        plugin->destroy(plugin);
        clap_entry.deinit();
    }

    void expectValues(const char* when) const {
        for (clap_id id = 0; id < 6; ++id) {
            double value = -1.0;
            check(params->get_value(plugin, id, &value), "get_value", id);
            check(static_cast<double>(values[id]) == value &&
                      bitsOf(static_cast<float>(value)) == bitsOf(values[id]),
                  when, id);
        }
        double bypass = -1.0;
        check(params->get_value(plugin, kBypass, &bypass), "get_value of the bypass");
        check(bypass == (bypassed ? 1.0 : 0.0), when, kBypass);
    }

    void apply(const Change& change) {
        if (change.index == kBypass) {
            bypassed = change.value >= 0.5f;
        } else {
            values[static_cast<size_t>(change.index)] = change.value;
        }
    }

    void process(ByteReader& in) {
        if (!active) {
            check(plugin->activate(plugin, 48000.0, 1, 8192), "activate");
            active = true;
        }
        if (!processing) {
            check(plugin->start_processing(plugin), "start_processing");
            processing = true;
        }
        const uint8_t sizeKind = in.u8();
        const int32_t frames = sizeKind < 240 ? sizeKind % 80 : in.u16() % 5000;
        const bool inPlace = (in.u8() & 1) != 0;
        events.build(in);

        const size_t span = static_cast<size_t>(frames + 2 * kGuard);
        std::vector<float> input[2];
        std::vector<float> output[2];
        std::vector<float> original[2];
        for (int channel = 0; channel < 2; ++channel) {
            input[channel].assign(span, floatOf(kGuardBits));
            output[channel].assign(span, floatOf(kGuardBits));
            for (int32_t frame = 0; frame < frames; ++frame) {
                const uint8_t kind = in.u8();
                input[channel][static_cast<size_t>(kGuard + frame)] =
                    kind < 200 ? (static_cast<float>(kind) - 100.0f) / 40.0f : floatOf(in.u32());
            }
            original[channel] = input[channel];
        }

        // The expected output: the call cut at each change's frame.
        std::vector<float> expected[2] = {std::vector<float>(span), std::vector<float>(span)};
        int32_t done = 0;
        auto piece = [&](int32_t end) {
            if (end <= done) {
                return;
            }
            const size_t at = static_cast<size_t>(kGuard + done);
            if (bypassed) {
                for (int channel = 0; channel < 2; ++channel) {
                    std::memcpy(expected[channel].data() + at, original[channel].data() + at,
                                sizeof(float) * static_cast<size_t>(end - done));
                }
            } else {
                reference::process(reference::coefficientsFor(values), original[0].data() + at,
                                   original[1].data() + at, expected[0].data() + at,
                                   expected[1].data() + at, end - done);
            }
            done = end;
        };
        for (const Change& change : events.changes) {
            piece(change.time < static_cast<uint32_t>(frames) ? static_cast<int32_t>(change.time)
                                                              : frames);
            apply(change);
        }
        piece(frames);

        float* inputs[2] = {input[0].data() + kGuard, input[1].data() + kGuard};
        float* outputs[2] = {(inPlace ? input : output)[0].data() + kGuard,
                             (inPlace ? input : output)[1].data() + kGuard};
        clap_audio_buffer inputBuffer = {inputs, nullptr, 2, 0, 0};
        clap_audio_buffer outputBuffer = {outputs, nullptr, 2, 0, ~uint64_t{0}};
        clap_process call{};
        call.steady_time = steadyTime;
        call.frames_count = static_cast<uint32_t>(frames);
        call.audio_inputs = &inputBuffer;
        call.audio_outputs = &outputBuffer;
        call.audio_inputs_count = 1;
        call.audio_outputs_count = 1;
        call.in_events = events.list();
        call.out_events = &kOutput;
        check(plugin->process(plugin, &call) == CLAP_PROCESS_CONTINUE_IF_NOT_QUIET,
              "process status");
        steadyTime += frames;
        check(outputBuffer.constant_mask == 0, "constant mask left set");

        for (int channel = 0; channel < 2; ++channel) {
            const std::vector<float>& written = inPlace ? input[channel] : output[channel];
            for (size_t at = 0; at < span; ++at) {
                const bool frame =
                    at >= static_cast<size_t>(kGuard) && at < static_cast<size_t>(kGuard + frames);
                if (!frame) {
                    check(bitsOf(written[at]) == kGuardBits, "a guard was written",
                          static_cast<long long>(at));
                } else {
                    check(sameSample(expected[channel][at], written[at]),
                          "a sample differs from the reference", static_cast<long long>(at));
                }
                if (!inPlace) {
                    check(bitsOf(input[channel][at]) == bitsOf(original[channel][at]),
                          "an input was written", static_cast<long long>(at));
                }
            }
        }
        expectValues("after process");
    }

    void flush(ByteReader& in) {
        if (processing && (in.u8() & 1) != 0) {
            plugin->stop_processing(plugin);
            processing = false;
        }
        if (processing) {
            return;  // flush never runs while processing
        }
        events.build(in);
        params->flush(plugin, events.list(), &kOutput);
        for (const Change& change : events.changes) {
            apply(change);
        }
        expectValues("after flush");
    }

    std::vector<uint8_t> save(uint64_t chunk, int failAfter, bool& saved) {
        Stream stream;
        stream.chunk = chunk;
        stream.failAfter = failAfter;
        const clap_ostream out = {&stream, streamWrite};
        saved = state->save(plugin, &out);
        if (saved) {
            check(stream.bytes.size() == 136, "a saved blob of another size",
                  static_cast<long long>(stream.bytes.size()));
        }
        return stream.bytes;
    }

    void saveAndLoad(ByteReader& in) {
        bool saved = false;
        const uint64_t chunk = 1 + in.u8() % 140;
        const int failAfter = (in.u8() & 3) == 0 ? in.u8() % 8 : -1;
        std::vector<uint8_t> blob = save(chunk, failAfter, saved);
        if (failAfter < 0) {
            check(saved, "a save without failures failed");
        }
        if (!saved) {
            blob = save(UINT64_MAX, -1, saved);
            check(saved, "save");
        }
        // Corrupt, cut or lengthen it, or not.
        const uint8_t edits = in.u8() % 4;
        for (uint8_t edit = 0; edit < edits; ++edit) {
            const uint8_t kind = in.u8() % 3;
            if (kind == 0 && !blob.empty()) {
                blob[in.u8() % blob.size()] = in.u8();
            } else if (kind == 1) {
                blob.resize(in.u8() % (blob.size() + 1));
            } else {
                blob.push_back(in.u8());
            }
        }
        Stream stream;
        stream.bytes = blob;
        stream.chunk = 1 + in.u8() % 140;
        stream.failAfter = (in.u8() & 7) == 0 ? in.u8() % 8 : -1;
        const clap_istream input = {&stream, streamRead};
        const std::vector<uint8_t> before = save(UINT64_MAX, -1, saved);
        const bool loaded = state->load(plugin, &input);
        if (!loaded) {
            expectValues("after a refused load");
            check(save(UINT64_MAX, -1, saved) == before, "a refused load changed the state");
            return;
        }
        // Version 2, or version 1 (made here by a cut and an edited byte).
        check(blob.size() == 136 || blob.size() == 132, "a blob of another size was taken",
              static_cast<long long>(blob.size()));
        for (size_t index = 0; index < 6; ++index) {
            uint32_t bits = 0;
            for (size_t byte = 0; byte < 4; ++byte) {
                bits |= static_cast<uint32_t>(blob[8 + 4 * index + byte]) << (8 * byte);
            }
            check(std::isfinite(floatOf(bits)), "a value that is not finite was taken",
                  static_cast<long long>(index));
            values[index] = heldToRange(floatOf(bits));
        }
        bypassed = blob.size() == 136 && (blob[132] & 1) != 0;
        expectValues("after a load");
    }

    void texts(ByteReader& in) {
        const clap_id id = in.u8() % 8;
        const double value = in.value();
        const uint32_t capacity = in.u8() % 24;
        char text[32];
        std::memset(text, 0x5A, sizeof(text));
        if (params->value_to_text(plugin, id, value, text, capacity)) {
            check(id <= static_cast<clap_id>(kBypass) && capacity > 0,
                  "a text for an unknown id or no buffer", id);
            check(std::memchr(text, 0, capacity) != nullptr, "a text unterminated", capacity);
        }
        for (size_t at = capacity; at < sizeof(text); ++at) {
            check(text[at] == 0x5A, "a text past its capacity", static_cast<long long>(at));
        }
        char typed[24];
        const size_t length = in.u8() % sizeof(typed);
        for (size_t at = 0; at < length; ++at) {
            typed[at] = static_cast<char>(in.u8());
        }
        typed[length] = '\0';
        double back = 0.0;
        if (params->text_to_value(plugin, id, typed, &back)) {
            check(id <= static_cast<clap_id>(kBypass), "a value for an unknown id", id);
        }
        expectValues("after texts");
    }

    void preset(ByteReader& in) {
        const uint32_t kind = in.u8() % 3;
        char key[4] = {static_cast<char>('0' + in.u8() % 6), '\0', '\0', '\0'};
        if ((in.u8() & 3) == 0) {
            key[1] = static_cast<char>(in.u8());
        }
        const bool loaded = presets->from_location(plugin, kind, nullptr, key);
        if (loaded) {
            check(kind == 1 && key[0] <= '3' && key[1] == '\0', "a bad key was loaded");
            values = reference::factoryPrograms()[static_cast<size_t>(key[0] - '0')].values;
        }
        expectValues("after a preset load");
    }

    void states(ByteReader& in) {
        switch (in.u8() % 4) {
        case 0:
            if (processing) {
                plugin->reset(plugin);
            }
            break;
        case 1:
            if (processing) {
                plugin->stop_processing(plugin);
                processing = false;
            }
            break;
        default:
            if (processing) {
                plugin->stop_processing(plugin);
                processing = false;
            }
            if (active) {
                plugin->deactivate(plugin);
                active = false;
            }
            break;
        }
    }

private:
    const clap_plugin_factory* factory = nullptr;
    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
    const clap_plugin_preset_load* presets = nullptr;
    reference::ParameterValues values{};
    bool bypassed = false;
    EventList events;
    bool active = false;
    bool processing = false;
    int64_t steadyTime = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    Session session;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        switch (in.u8() % 7) {
        case 0:
        case 1:
            session.process(in);
            break;
        case 2:
            session.flush(in);
            break;
        case 3:
            session.saveAndLoad(in);
            break;
        case 4:
            session.texts(in);
            break;
        case 5:
            session.preset(in);
            break;
        default:
            session.states(in);
            break;
        }
    }
    return 0;
}
