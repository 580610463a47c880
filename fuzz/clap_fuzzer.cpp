// Fuzzing the CLAP plug-in through its entry. libFuzzer's bytes are decoded
// into a host session on a fresh instance made through clap_entry's factory:
// process calls of any frame count, in place or not, or without audio
// buffers the plug-in can use, with event lists of any make (parameter
// values at any time, in any order, for any ID and value; gestures,
// modulation, transport, notes, MIDI; headers of any size, space and type,
// each event in an allocation of exactly its declared size; null entries;
// now and then a size that lies),
// flush with such lists, state saves and loads through streams that move
// any number of bytes or fail (the blob intact, cut, lengthened, corrupted
// or with a value of any bits), value texts into buffers of any capacity,
// any text read back, preset loads with any key, every extension query
// (audio ports, parameter infos, tail) with any index, and moves between
// the activation states with any rate and block range.
//
// After each call the program checks what a host may rely on, and aborts
// (libFuzzer keeps the input) when something fails:
// - nothing is written outside the output buffers (guard floats around
//   each), the inputs of a call that is not in place keep every bit, and a
//   call without usable audio buffers writes none;
// - every output sample is, bit for bit, the one the tests' independent
//   reference gives for its input and the parameter values in force at its
//   frame, the call cut at each change's frame (a NaN may be any NaN);
//   bypassed, the input; while every value is in 0 to 1, a finite input
//   gives a finite sample of at most full scale, or, bypassed, itself;
// - get_value answers, bit for bit, the last value each event or load set,
//   held to 0 to 1 (a NaN event changes nothing; the bypass is 0 or 1);
// - a refused state load changes no value; an accepted one sets the blob's
//   (none not finite, each held to 0 to 1), and what the instance then
//   saves loads into a fresh instance to the same values and saves again
//   to the same bytes;
// - texts are terminated within the capacity given and read back into 0
//   to 1; the queries answer for exactly the indices they count;
// - one call asks a list for at most 2^17 events, whatever size it reports
//   (UINT32_MAX once, at the start).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "clapapi/ClapInterface.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzFailure.h"
#include "host/ClapProcessData.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"

using namespace ostrel::clap;
using ByteReader = fuzzing::FuzzBytes;

extern "C" const clap_plugin_entry clap_entry;

const char fuzzing::kFuzzerName[] = "clap fuzzer";
using fuzzing::check;
using fuzzing::fail;

namespace {

using reference::bitsOf;
using reference::floatOf;

// ---- the host side

const void* noExtension(const clap_host*, const char*) { return nullptr; }
// Serves as all three request callbacks: restart, process and main-thread callback requests are
// dropped without any action.
void noRequest(const clap_host*) {}

// The plug-in receives this address at creation and may use it as long as it lives, so the host is
// a constant that outlasts each session.
const clap_host kHost = {CLAP_VERSION, nullptr,     "Ostrel fuzz host", "Tarnwick", "",
                         "1.0.0",      noExtension, noRequest,          noRequest,  noRequest};

struct Change {
    uint32_t time;
    int32_t index;  // 0 to 5, or kBypass
    float value;
};

// The bypass's ID and its change's index.
constexpr int32_t kBypass = 6;

// An event list whose every event is its own allocation of exactly the
// size its header declares (at least a header's), so that a read past an
// event is a read past its allocation, and the changes it carries.
class EventList {
public:
    void build(ByteReader& in) {
        events_.clear();
        changes.clear();
        const uint8_t countKind = in.u8();
        const uint32_t count = countKind < 240 ? countKind % 24 : 24 + 4 * (countKind - 240u);
        // Now and then a size that lies, null past the events the list
        // holds: a few hundred more. A reader ends a list of UINT32_MAX only
        // at its bound, a thousand ordinary calls' time, so that lie is
        // tried once, at the start (checkLyingList).
        reported_ = count;
        if (in.u8() >= 248) {
            reported_ = count + 1 + in.u8();
        }
        gets_ = 0;
        for (uint32_t event = 0; event < count; ++event) {
            const uint8_t kind = in.u8() % 8;
            const uint32_t time = timeOf(in);
            if (kind == 7) {
                events_.emplace_back();  // the list hands out null here
                continue;
            }
            clap_event_header header = {56, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE,
                                        0};
            std::vector<uint8_t> payload(56, 0);
            switch (kind) {
            case 0:
            case 1:
            case 2: {
                const uint8_t idKind = in.u8();
                const clap_id id = idKind < 224 ? idKind % 8 : in.u32();
                const double value = in.value();
                std::memcpy(payload.data() + 16, &id, sizeof(id));
                std::memcpy(payload.data() + 48, &value, sizeof(value));
                break;
            }
            case 3:
                header.type = static_cast<uint16_t>(CLAP_EVENT_NOTE_ON + in.u8() % 5);
                header.size = 40;
                break;
            case 4:
                header.type = CLAP_EVENT_PARAM_MOD;
                break;
            case 5:
                header.type = static_cast<uint16_t>(CLAP_EVENT_PARAM_GESTURE_BEGIN + in.u8() % 2);
                header.size = 20;
                break;
            default: {
                // Any header, its bytes as they come.
                header.space_id = in.u16();
                header.type = in.u16();
                header.flags = in.u32();
                payload.resize(16 + in.u8() % 64);
                for (size_t byte = 16; byte < payload.size(); ++byte) {
                    payload[byte] = in.u8();
                }
                header.size = static_cast<uint32_t>(payload.size());
                break;
            }
            }
            // Now and then a size the event's type does not have: too small
            // for it, below a header's, or larger.
            const uint8_t sizeKind = in.u8();
            if (sizeKind >= 200) {
                header.size = sizeKind < 216 ? sizeKind % 16 : 16 + in.u8() % 64;
            }
            const size_t allocated = header.size < 16 ? 16 : header.size;
            payload.resize(allocated, 0);
            std::memcpy(payload.data(), &header, sizeof(header));
            events_.push_back(std::move(payload));
            noteChange(events_.back());
        }
        list_ = {this, size, get};
    }

    const clap_input_events* list() const { return &list_; }
    // An empty list that reports reported events.
    void lieAboutSize(uint32_t reported) {
        events_.clear();
        changes.clear();
        reported_ = reported;
        gets_ = 0;
        list_ = {this, EventList::size, get};
    }
    std::vector<Change> changes;

private:
    static uint32_t timeOf(ByteReader& in) {
        const uint8_t kind = in.u8();
        if (kind < 200) {
            return kind;  // within or just past most calls
        }
        return kind < 230 ? in.u16() : in.u32();
    }

    // A parameter value event, whole, for one of the six with a value that
    // is not NaN, sets its parameter to the value held to 0 to 1; for the
    // bypass, switches it on at 1 and above, off below.
    void noteChange(const std::vector<uint8_t>& event) {
        clap_event_header header;
        std::memcpy(&header, event.data(), sizeof(header));
        if (header.space_id != CLAP_CORE_EVENT_SPACE_ID || header.type != CLAP_EVENT_PARAM_VALUE ||
            header.size < 56) {
            return;
        }
        clap_id id;
        double value;
        std::memcpy(&id, event.data() + 16, sizeof(id));
        std::memcpy(&value, event.data() + 48, sizeof(value));
        float held = 0.0f;
        if (id < 6 && fuzzing::heldValue(value, held)) {
            changes.push_back({header.time, static_cast<int32_t>(id), held});
        } else if (id == static_cast<clap_id>(kBypass) && !std::isnan(value)) {
            // Stepped: on only at 1 and above.
            changes.push_back({header.time, kBypass, value >= 1.0 ? 1.0f : 0.0f});
        }
    }

    static uint32_t size(const clap_input_events* list) {
        return static_cast<const EventList*>(list->ctx)->reported_;
    }
    static const clap_event_header* get(const clap_input_events* list, uint32_t index) {
        auto* self = static_cast<EventList*>(list->ctx);
        if (index >= self->reported_) {
            fail("get past the list's size", index);
        }
        // Twice the 65536 events a bounded reader asks for, a thirty-
        // thousandth of what one that trusts a lying size asks.
        if (++self->gets_ > (uint32_t{1} << 17)) {
            fail("a call asked for more events than any bound allows", self->gets_);
        }
        if (index >= self->events_.size()) {
            return nullptr;
        }
        const std::vector<uint8_t>& event = self->events_[index];
        return event.empty() ? nullptr : reinterpret_cast<const clap_event_header*>(event.data());
    }

    std::vector<std::vector<uint8_t>> events_;
    uint32_t reported_ = 0;
    uint32_t gets_ = 0;
    clap_input_events list_{};
};

bool noPush(const clap_output_events*, const clap_event_header*) {
    fail("the plug-in pushed an event");
}
const clap_output_events kOutput = {nullptr, noPush};

// A byte stream that moves at most chunk bytes per call. With failAfter at 0 or more, that many
// calls succeed and later ones report an error; -1 means no failures.
struct Stream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    uint64_t chunk = 1;
    int failAfter = -1;
    int calls = 0;
};

int64_t streamWrite(const clap_ostream* stream, const void* buffer, uint64_t size) {
    Stream* self = static_cast<Stream*>(stream->ctx);
    // The calls are counted only when a failure is planned. With failAfter 2 the first two calls
    // pass the test and the third returns -1.
    if (self->failAfter >= 0 && self->calls++ >= self->failAfter) {
        return -1;
    }
    // A short write is legal, so the plug-in has to offer the rest again: 132 bytes with a chunk
    // of 50 are taken as 50, 50 and 32.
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
    // Limiting by what is left keeps position from passing the end, so the subtraction above
    // cannot wrap around.
    given = given < left ? given : left;
    // 0 is how a CLAP stream reports its end, in contrast to -1 for an error.
    if (given == 0) {
        return 0;
    }
    std::memcpy(buffer, self->bytes.data() + self->position, given);
    self->position += given;
    return static_cast<int64_t>(given);
}

constexpr int32_t kGuard = 8;
// As a float this pattern is a NaN, which does not equal even itself, so the guards are compared
// by their bits.
constexpr uint32_t kGuardBits = 0x7FBADBADu;

// Comparing bits also tells 0.0 from -0.0, which == would call equal. A NaN is matched by any NaN,
// whatever its payload.
bool sameSample(float expected, float actual) {
    if (std::isnan(expected)) {
        return std::isnan(actual);
    }
    return bitsOf(expected) == bitsOf(actual);
}

class Session {
public:
    Session() {
        // CLAP fixes the order: the entry is initialised before its factory is asked for, and the
        // instance before its extensions are.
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
        // A new instance must start with the values of the first factory program.
        values = reference::factoryPrograms()[0].values;
        expectValues("after creation");
    }

    // Undoes the states in reverse: processing stops before deactivation, and the instance is
    // destroyed before the entry is shut down.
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
        const int32_t frames = sizeKind < 240 ? sizeKind % 80 : in.u16() % 2048;
        const bool inPlace = (in.u8() & 1) != 0;
        // Mostly buses the plug-in can shape; else none, a mono one, or a
        // channel missing: no audio, but the changes still count.
        const uint8_t layout = in.u8();
        const bool audio = layout < 224;
        events.build(in);

        const size_t span = static_cast<size_t>(frames + 2 * kGuard);
        std::vector<float> input[2];
        std::vector<float> output[2];
        bool finite = true;
        for (int channel = 0; channel < 2; ++channel) {
            input[channel].assign(span, floatOf(kGuardBits));
            output[channel].assign(span, floatOf(kGuardBits));
            for (int32_t frame = 0; frame < frames; ++frame) {
                const float sample = in.sample();
                finite = finite && std::isfinite(sample);
                input[channel][static_cast<size_t>(kGuard + frame)] = sample;
            }
        }
        const std::vector<float> original[2] = {input[0], input[1]};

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
            if (audio) {
                piece(change.time < static_cast<uint32_t>(frames)
                          ? static_cast<int32_t>(change.time)
                          : frames);
            }
            apply(change);
        }
        if (audio) {
            piece(frames);
        }

        float* inputs[2] = {input[0].data() + kGuard, input[1].data() + kGuard};
        float* outputs[2] = {(inPlace ? input : output)[0].data() + kGuard,
                             (inPlace ? input : output)[1].data() + kGuard};
        clap_audio_buffer inputBuffer = ostrel::host::clapAudioBuffer(inputs, 2);
        // A constant mask the plug-in must clear.
        clap_audio_buffer outputBuffer = ostrel::host::clapAudioBuffer(outputs, 2, ~uint64_t{0});
        clap_process call =
            ostrel::host::clapProcess(steadyTime, static_cast<uint32_t>(frames), &inputBuffer,
                                      &outputBuffer, events.list(), &kOutput);
        if (!audio) {
            switch (layout % 6) {
            case 0:
                call.audio_inputs = nullptr;
                call.audio_inputs_count = 0;
                break;
            case 1:
                call.audio_outputs_count = 0;
                break;
            case 2:
                inputBuffer.channel_count = 1;
                break;
            case 3:
                outputs[1] = nullptr;
                break;
            case 4:
                inputBuffer.data32 = nullptr;
                break;
            default:
                call.audio_inputs = nullptr;
                call.audio_outputs = nullptr;
                call.audio_inputs_count = 0;
                call.audio_outputs_count = 0;
                break;
            }
        }
        const clap_process_status status = plugin->process(plugin, &call);
        check(status ==
                  (audio || frames == 0 ? CLAP_PROCESS_CONTINUE_IF_NOT_QUIET : CLAP_PROCESS_ERROR),
              "process status", status);
        steadyTime += frames;
        if (audio) {
            check(outputBuffer.constant_mask == 0, "constant mask left set");
        }

        for (int channel = 0; channel < 2; ++channel) {
            const std::vector<float>& written = inPlace ? input[channel] : output[channel];
            for (size_t at = 0; at < span; ++at) {
                const bool frame =
                    at >= static_cast<size_t>(kGuard) && at < static_cast<size_t>(kGuard + frames);
                if (!frame || !audio) {
                    const uint32_t before = inPlace ? bitsOf(original[channel][at]) : kGuardBits;
                    check(bitsOf(written[at]) == before,
                          audio ? "a guard was written" : "a call without audio wrote a sample",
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
        if (audio && finite && valuesInRange()) {
            for (int channel = 0; channel < 2; ++channel) {
                const std::vector<float>& written = inPlace ? input[channel] : output[channel];
                for (int32_t frame = 0; frame < frames; ++frame) {
                    const float sample = written[static_cast<size_t>(kGuard + frame)];
                    const float given = original[channel][static_cast<size_t>(kGuard + frame)];
                    // Bypassed, the input passes as it is.
                    if (!(std::fabs(sample) <= 1.0f) && bitsOf(sample) != bitsOf(given)) {
                        std::fprintf(stderr,
                                     "clap fuzzer: input %.9g (0x%08X) gave %.9g (0x%08X)\n",
                                     static_cast<double>(
                                         original[channel][static_cast<size_t>(kGuard + frame)]),
                                     bitsOf(original[channel][static_cast<size_t>(kGuard + frame)]),
                                     static_cast<double>(sample), bitsOf(sample));
                        fail(
                            "finite input, values in 0 to 1, and a sample not finite or beyond "
                            "full scale",
                            frame);
                    }
                }
            }
        }
    }

    // A list that reports UINT32_MAX events and holds none, in a process
    // call and a flush: each must end after a bounded number of gets.
    void checkLyingList() {
        check(plugin->activate(plugin, 48000.0, 1, 64), "activate");
        check(plugin->start_processing(plugin), "start_processing");
        float in0[64] = {}, in1[64] = {}, out0[64], out1[64];
        float* inputs[2] = {in0, in1};
        float* outputs[2] = {out0, out1};
        const clap_audio_buffer inputBuffer = ostrel::host::clapAudioBuffer(inputs, 2);
        clap_audio_buffer outputBuffer = ostrel::host::clapAudioBuffer(outputs, 2);
        events.lieAboutSize(UINT32_MAX);
        const clap_process call =
            ostrel::host::clapProcess(0, 64, &inputBuffer, &outputBuffer, events.list(), &kOutput);
        check(plugin->process(plugin, &call) == CLAP_PROCESS_CONTINUE_IF_NOT_QUIET,
              "process a lying list");
        plugin->stop_processing(plugin);
        events.lieAboutSize(UINT32_MAX);
        params->flush(plugin, events.list(), &kOutput);
        plugin->deactivate(plugin);
    }

    // Every value get_value reports in 0 to 1.
    bool valuesInRange() const {
        for (clap_id id = 0; id <= static_cast<clap_id>(kBypass); ++id) {
            double value = -1.0;
            params->get_value(plugin, id, &value);
            if (!(value >= 0.0 && value <= 1.0)) {
                return false;
            }
        }
        return true;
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

    std::vector<uint8_t> save(uint64_t chunk, int failAfter, bool& saved) const {
        return saveOf(plugin, state, chunk, failAfter, saved);
    }

    static std::vector<uint8_t> saveOf(const clap_plugin* plugin, const clap_plugin_state* state,
                                       uint64_t chunk, int failAfter, bool& saved) {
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
        // A value set to any bits; corrupt, cut or lengthen it, or not.
        if ((in.u8() & 3) == 0) {
            const float value = static_cast<float>(in.value());
            std::memcpy(blob.data() + 8 + 4 * (in.u8() % 6), &value, sizeof(value));
        }
        const uint8_t edits = in.u8() % 4;
        for (uint8_t edit = 0; edit < edits; ++edit) {
            const uint8_t kind = in.u8() % 3;
            if (kind == 0 && !blob.empty()) {
                const size_t at = in.u8() % blob.size();
                blob[at] = in.u8();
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
            const float value = floatOf(bits);
            check(std::isfinite(value), "a blob with a value not finite was taken",
                  static_cast<long long>(index));
            fuzzing::heldValue(value, values[index]);
        }
        bypassed = blob.size() == 136 && (blob[132] & 1) != 0;
        expectValues("after a load");

        // What it saves now, a fresh instance loads to the same values and
        // saves again byte for byte.
        const std::vector<uint8_t> resaved = save(UINT64_MAX, -1, saved);
        check(saved, "save after a load");
        const clap_plugin* fresh = factory->create_plugin(factory, &kHost, "net.tarnwick.ostrel");
        check(fresh != nullptr && fresh->init(fresh), "a second instance");
        Stream again;
        again.bytes = resaved;
        again.chunk = UINT64_MAX;
        const clap_istream againInput = {&again, streamRead};
        check(state->load(fresh, &againInput), "a saved state was refused");
        for (clap_id id = 0; id < 6; ++id) {
            double value = -1.0;
            check(params->get_value(fresh, id, &value) &&
                      bitsOf(static_cast<float>(value)) == bitsOf(values[id]),
                  "a saved state loads to another value", id);
        }
        double bypass = -1.0;
        check(params->get_value(fresh, kBypass, &bypass) && bypass == (bypassed ? 1.0 : 0.0),
              "a saved state loads to another bypass");
        check(saveOf(fresh, state, UINT64_MAX, -1, saved) == resaved && saved,
              "a saved state loads to another state");
        fresh->destroy(fresh);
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
            check(back >= 0.0 && back <= 1.0, "a typed text outside 0 to 1", id);
        }
        expectValues("after texts");
    }

    void preset(ByteReader& in) {
        const uint32_t kind = in.u8() % 3;
        // The keys run from '0' to '5', though only '0' to '3' name a program. In one case of four
        // a second character follows, which spoils the key unless it is zero.
        char key[4] = {static_cast<char>('0' + in.u8() % 6), '\0', '\0', '\0'};
        if ((in.u8() & 3) == 0) {
            key[1] = static_cast<char>(in.u8());
        }
        const bool loaded = presets->from_location(plugin, kind, nullptr, key);
        if (loaded) {
            // Kind 1 is CLAP's location for presets held in the plug-in itself. This check also
            // keeps the index into the factory programs between 0 and 3.
            check(kind == 1 && key[0] <= '3' && key[1] == '\0', "a bad key was loaded");
            values = reference::factoryPrograms()[static_cast<size_t>(key[0] - '0')].values;
        }
        expectValues("after a preset load");
    }

    // Every extension query with any arguments: the answers a host builds
    // its view of the plug-in from.
    void queries(ByteReader& in) {
        static const char* const kIds[] = {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_PARAMS,
                                           CLAP_EXT_STATE,       CLAP_EXT_TAIL,
                                           CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT,
                                           "clap.latency",       "clap.gui",
                                           "clap.params.",       ""};
        const uint8_t which = in.u8() % 11;
        const void* extension = plugin->get_extension(plugin, which < 10 ? kIds[which] : nullptr);
        check((extension != nullptr) == (which < 6), "get_extension's answer", which);

        const auto* ports = static_cast<const clap_plugin_audio_ports*>(
            plugin->get_extension(plugin, CLAP_EXT_AUDIO_PORTS));
        const bool isInput = (in.u8() & 1) != 0;
        const uint8_t indexKind = in.u8();
        const uint32_t index = indexKind < 224 ? indexKind % 8 : in.u32();
        const uint32_t portCount = ports->count(plugin, isInput);
        clap_audio_port_info port;
        std::memset(&port, 0xA5, sizeof(port));
        const bool described = ports->get(plugin, index, isInput, &port);
        check(described == (index < portCount), "audio port info for an index", index);
        if (described) {
            check(std::memchr(port.name, 0, sizeof(port.name)) != nullptr,
                  "a port name unterminated");
            check(port.channel_count == 2 && port.port_type != nullptr &&
                      std::strcmp(port.port_type, CLAP_PORT_STEREO) == 0,
                  "a port that is not stereo");
        }

        clap_param_info info;
        std::memset(&info, 0xA5, sizeof(info));
        const bool known = params->get_info(plugin, index, &info);
        check(known == (index < params->count(plugin)), "parameter info for an index", index);
        if (known) {
            check(std::memchr(info.name, 0, sizeof(info.name)) != nullptr &&
                      std::memchr(info.module, 0, sizeof(info.module)) != nullptr,
                  "a parameter name unterminated");
            check(info.min_value == 0.0 && info.max_value == 1.0 && info.default_value >= 0.0 &&
                      info.default_value <= 1.0,
                  "a parameter range other than 0 to 1", index);
            double current = -1.0;
            check(params->get_value(plugin, info.id, &current), "no value for a listed id");
        }

        // A value's text read back lands in 0 to 1.
        const clap_id id = indexKind < 224 ? indexKind % 8 : index;
        const double value = in.value();
        char text[64];
        if (params->value_to_text(plugin, id, value, text, sizeof(text))) {
            check(std::memchr(text, 0, sizeof(text)) != nullptr, "a text unterminated");
            double back = -1.0;
            if (params->text_to_value(plugin, id, text, &back)) {
                check(back >= 0.0 && back <= 1.0, "a text read back outside 0 to 1", id);
            }
        }
        const auto* tail =
            static_cast<const clap_plugin_tail*>(plugin->get_extension(plugin, CLAP_EXT_TAIL));
        check(tail->get(plugin) == 0, "a tail on a memoryless effect");
        expectValues("after the queries");
    }

    void states(ByteReader& in) {
        switch (in.u8() % 5) {
        case 4:
            // Activation with any rate and block range, the host's to choose.
            if (!active) {
                const double rate = in.value() * 384000.0;
                const uint32_t least = in.u8() < 224 ? in.u8() : in.u32();
                check(plugin->activate(plugin, rate, least, in.u32()), "activate");
                active = true;
            }
            break;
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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::limitInputLength(argc, argv, "-max_len=1024");
    Session session;
    session.checkLyingList();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    Session session;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        switch (in.u8() % 8) {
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
        case 6:
            session.states(in);
            break;
        default:
            session.queries(in);
            break;
        }
    }
    return 0;
}
