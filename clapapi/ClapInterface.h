// The CLAP 1.2 binary interface, as far as a stereo audio effect needs it:
// the entry, the plug-in factory and descriptor, the host and plug-in
// objects, the process call and its events, the extensions Ostrel answers
// (audio ports, parameters, state, tail, preset load), the preset-discovery
// factory, and the host tables it may use. Plain C layout throughout: every
// integer fixed-width, no enum types, natural alignment. The static_asserts
// pin the sizes and offsets, which are the same on x86-64 Linux, x86-64
// Windows and AArch64 Linux; 32-bit targets have another layout and are
// refused.
#pragma once

#include <cstddef>
#include <cstdint>

// The offsets below count eight bytes per pointer. A 32-bit build would fail at the first record
// that holds one, so this check states the plain reason first.
static_assert(sizeof(void*) == 8, "the CLAP layout declared here is that of 64-bit targets");

namespace ostrel::clap {

// Each record's layout, member by member, as the interface fixes it, pinned
// right after the record.
#define OSTREL_CLAP_LAYOUT(type, size_, align_)            \
    static_assert(sizeof(type) == (size_), #type " size"); \
    static_assert(alignof(type) == (align_), #type " alignment")
// The caller writes the closing semicolon. offsetof is dependable for standard-layout types, so
// the records must stay free of virtual functions and mixed access. A first member sits at offset
// 0 and needs no check.
#define OSTREL_CLAP_AT(type, member, offset) \
    static_assert(offsetof(type, member) == (offset), #type "." #member " offset")

// The offset checks would not notice a wider bool: a four-byte has_main_input at 268 would still
// leave the next member at 272. The size therefore has a check of its own.
static_assert(sizeof(bool) == 1, "bool is one byte");

using clap_id = uint32_t;
using clap_process_status = int32_t;
using clap_beattime = int64_t;
using clap_sectime = int64_t;
using clap_timestamp = uint64_t;
using clap_param_info_flags = uint32_t;

// Both sizes count the terminating null, so a name holds at most 255 bytes of text. They also
// shape the records: clap_param_info has its name at 16 and its module at 16 + 256 = 272.
constexpr uint32_t CLAP_NAME_SIZE = 256;
constexpr uint32_t CLAP_PATH_SIZE = 1024;
// All bits set, and so far from the small numbers commonly used as IDs. A port without an in-place
// partner reports it in in_place_pair.
constexpr clap_id CLAP_INVALID_ID = 0xFFFFFFFFu;

// ---- version

struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
// Twelve bytes, aligned to four. A record that begins with a version and goes on with a pointer
// gets four bytes of padding, which puts that pointer at 16, as in the entry and the host below.
OSTREL_CLAP_LAYOUT(clap_version, 12, 4);
OSTREL_CLAP_AT(clap_version, minor, 4);
OSTREL_CLAP_AT(clap_version, revision, 8);

constexpr uint32_t CLAP_VERSION_MAJOR = 1;
constexpr uint32_t CLAP_VERSION_MINOR = 2;
constexpr uint32_t CLAP_VERSION_REVISION = 10;
constexpr clap_version CLAP_VERSION = {CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR,
                                       CLAP_VERSION_REVISION};

// Every stable release is major 1 or later; 0.x were pre-releases.
constexpr bool clap_version_is_compatible(const clap_version& version) {
    // Only the major number counts: 1.0.0 and 2.0.0 both pass, although the version declared here
    // is 1.2.10, while 0.26.0 fails.
    return version.major >= 1;
}

// ---- entry

struct clap_plugin_entry {
    // The struct keyword is needed because the member has the same name as its type. Without it
    // the name would change meaning inside the record, which compilers may reject.
    struct clap_version clap_version;
    // Comes before get_factory. After a false return the host must not go on to use the entry.
    bool (*init)(const char* plugin_path);
    void (*deinit)();
    // The result has no type: the ID string alone tells the caller which factory record to cast it
    // to, so an ID must be answered with exactly its own table. Null means the factory is not
    // offered.
    const void* (*get_factory)(const char* factory_id);
};
OSTREL_CLAP_LAYOUT(clap_plugin_entry, 40, 8);
OSTREL_CLAP_AT(clap_plugin_entry, init, 16);
OSTREL_CLAP_AT(clap_plugin_entry, deinit, 24);
OSTREL_CLAP_AT(clap_plugin_entry, get_factory, 32);

// ---- host

struct clap_host {
    struct clap_version clap_version;
    // Belongs to the host. The plug-in hands the clap_host pointer back with each call and leaves
    // this member alone.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Usable from the plug-in's init onwards, not while the plug-in is being created. Null means
    // the host lacks the extension, so a caller tests the result before using the table.
    const void* (*get_extension)(const clap_host* host, const char* extension_id);
    void (*request_restart)(const clap_host* host);
    void (*request_process)(const clap_host* host);
    // Asks the host to call the plug-in's on_main_thread later. This is the way to move work found
    // on the audio thread over to the main thread.
    void (*request_callback)(const clap_host* host);
};
// The version and its padding take 16 bytes and nine pointers follow: 16 + 9 * 8 = 88.
OSTREL_CLAP_LAYOUT(clap_host, 88, 8);
OSTREL_CLAP_AT(clap_host, host_data, 16);
OSTREL_CLAP_AT(clap_host, name, 24);
OSTREL_CLAP_AT(clap_host, vendor, 32);
OSTREL_CLAP_AT(clap_host, url, 40);
OSTREL_CLAP_AT(clap_host, version, 48);
OSTREL_CLAP_AT(clap_host, get_extension, 56);
OSTREL_CLAP_AT(clap_host, request_restart, 64);
OSTREL_CLAP_AT(clap_host, request_process, 72);
OSTREL_CLAP_AT(clap_host, request_callback, 80);

// ---- descriptor and plug-in object

constexpr const char* CLAP_PLUGIN_FEATURE_AUDIO_EFFECT = "audio-effect";
constexpr const char* CLAP_PLUGIN_FEATURE_DISTORTION = "distortion";
constexpr const char* CLAP_PLUGIN_FEATURE_STEREO = "stereo";

struct clap_plugin_descriptor {
    struct clap_version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // An array of string pointers ended by a null pointer. No count goes with it, so without that
    // null the host would read past the end.
    const char* const* features;
};
OSTREL_CLAP_LAYOUT(clap_plugin_descriptor, 88, 8);
OSTREL_CLAP_AT(clap_plugin_descriptor, id, 16);
OSTREL_CLAP_AT(clap_plugin_descriptor, name, 24);
OSTREL_CLAP_AT(clap_plugin_descriptor, vendor, 32);
OSTREL_CLAP_AT(clap_plugin_descriptor, url, 40);
OSTREL_CLAP_AT(clap_plugin_descriptor, manual_url, 48);
OSTREL_CLAP_AT(clap_plugin_descriptor, support_url, 56);
OSTREL_CLAP_AT(clap_plugin_descriptor, version, 64);
OSTREL_CLAP_AT(clap_plugin_descriptor, description, 72);
OSTREL_CLAP_AT(clap_plugin_descriptor, features, 80);

// Declared ahead because the process callback below takes a pointer to it, while the record itself
// needs the event types that come later.
struct clap_process;

// One plug-in instance as a table of callbacks. The order of calls is init, activate,
// start_processing, any number of process calls, stop_processing, deactivate, destroy. The start,
// stop and process calls belong to the audio thread; init, activate, deactivate and destroy belong
// to the main thread.
struct clap_plugin {
    const clap_plugin_descriptor* desc;
    // The plug-in's own pointer. Callbacks receive only the clap_plugin, so this is how they reach
    // their instance, just as provider_data serves the preset provider.
    void* plugin_data;
    // A false return means the instance cannot be used; the host then still calls destroy to free
    // it.
    bool (*init)(const clap_plugin* plugin);
    void (*destroy)(const clap_plugin* plugin);
    // The sample rate and block limits hold until deactivate. Memory that depends on them belongs
    // here, since process must not wait for an allocator and gets no more than max_frames_count
    // frames.
    bool (*activate)(const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    void (*deactivate)(const clap_plugin* plugin);
    bool (*start_processing)(const clap_plugin* plugin);
    void (*stop_processing)(const clap_plugin* plugin);
    // Clears running state such as filter memories and envelopes, while parameter values stay as
    // they are.
    void (*reset)(const clap_plugin* plugin);
    clap_process_status (*process)(const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension)(const clap_plugin* plugin, const char* id);
    void (*on_main_thread)(const clap_plugin* plugin);
};
OSTREL_CLAP_LAYOUT(clap_plugin, 96, 8);
OSTREL_CLAP_AT(clap_plugin, plugin_data, 8);
OSTREL_CLAP_AT(clap_plugin, init, 16);
OSTREL_CLAP_AT(clap_plugin, destroy, 24);
OSTREL_CLAP_AT(clap_plugin, activate, 32);
OSTREL_CLAP_AT(clap_plugin, deactivate, 40);
OSTREL_CLAP_AT(clap_plugin, start_processing, 48);
OSTREL_CLAP_AT(clap_plugin, stop_processing, 56);
OSTREL_CLAP_AT(clap_plugin, reset, 64);
OSTREL_CLAP_AT(clap_plugin, process, 72);
OSTREL_CLAP_AT(clap_plugin, get_extension, 80);
OSTREL_CLAP_AT(clap_plugin, on_main_thread, 88);

// ---- plug-in factory

constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";

// Lists the plug-ins by index and creates one by its ID. The index runs from 0 to the count less
// one.
struct clap_plugin_factory {
    uint32_t (*get_plugin_count)(const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                           uint32_t index);
    // Only builds the object. Calls to the host have to wait until clap_plugin.init, and null
    // reports an unknown ID or a failed creation.
    const clap_plugin* (*create_plugin)(const clap_plugin_factory* factory, const clap_host* host,
                                        const char* plugin_id);
};
OSTREL_CLAP_LAYOUT(clap_plugin_factory, 24, 8);
OSTREL_CLAP_AT(clap_plugin_factory, get_plugin_descriptor, 8);
OSTREL_CLAP_AT(clap_plugin_factory, create_plugin, 16);

// ---- events

constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
// Event flags are single bits and can be combined: a live event that must not be recorded carries
// 1 | 2 = 3.
constexpr uint32_t CLAP_EVENT_IS_LIVE = 1;
constexpr uint32_t CLAP_EVENT_DONT_RECORD = 2;

// These numbers have meaning only within the core event space, so a reader checks space_id before
// type. A zeroed header reads as a core note-on, because both values are 0.
constexpr uint16_t CLAP_EVENT_NOTE_ON = 0;
constexpr uint16_t CLAP_EVENT_NOTE_OFF = 1;
constexpr uint16_t CLAP_EVENT_NOTE_CHOKE = 2;
constexpr uint16_t CLAP_EVENT_NOTE_END = 3;
constexpr uint16_t CLAP_EVENT_NOTE_EXPRESSION = 4;
// Sets the parameter's base value, whereas a modulation event carries an offset on top of it. With
// a base of 0.5, an amount of 0.2 gives 0.7, and a later amount of 0 brings back 0.5.
constexpr uint16_t CLAP_EVENT_PARAM_VALUE = 5;
constexpr uint16_t CLAP_EVENT_PARAM_MOD = 6;
// Begin and end enclose one user movement of a control, so that a host can record the values
// between them as one edit.
constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
constexpr uint16_t CLAP_EVENT_TRANSPORT = 9;
constexpr uint16_t CLAP_EVENT_MIDI = 10;
constexpr uint16_t CLAP_EVENT_MIDI_SYSEX = 11;

struct clap_event_header {
    // Counts the whole event with its header: 56 for a parameter value, 20 for a gesture. A reader
    // can thus copy or pass over an event whose type it does not know.
    uint32_t size;
    // Sample offset from the start of the block. Input events come sorted by it, so a block can be
    // split at each one: an event at 64 in a block of 256 leaves runs of 64 and 192 frames.
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};
OSTREL_CLAP_LAYOUT(clap_event_header, 16, 4);
OSTREL_CLAP_AT(clap_event_header, time, 4);
OSTREL_CLAP_AT(clap_event_header, space_id, 8);
OSTREL_CLAP_AT(clap_event_header, type, 10);
OSTREL_CLAP_AT(clap_event_header, flags, 12);

struct clap_event_param_value {
    clap_event_header header;
    clap_id param_id;
    // The pointer the plug-in gave in clap_param_info, handed back to save a search. It may be
    // null, and then param_id has to find the parameter.
    void* cookie;
    // This and the next three members narrow the event to certain notes, with -1 meaning no
    // restriction. When all four are -1 the event addresses the parameter as a whole.
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};
// Two gaps make up the size: four bytes after param_id, so that the cookie starts at 24, and six
// after key, which ends at 42, so that the double starts at 48.
OSTREL_CLAP_LAYOUT(clap_event_param_value, 56, 8);
OSTREL_CLAP_AT(clap_event_param_value, param_id, 16);
OSTREL_CLAP_AT(clap_event_param_value, cookie, 24);
OSTREL_CLAP_AT(clap_event_param_value, note_id, 32);
OSTREL_CLAP_AT(clap_event_param_value, port_index, 36);
OSTREL_CLAP_AT(clap_event_param_value, channel, 38);
OSTREL_CLAP_AT(clap_event_param_value, key, 40);
OSTREL_CLAP_AT(clap_event_param_value, value, 48);

// Same member types in the same order as clap_event_param_value, with the amount at 48 where the
// value is there. The header's type is what tells the two apart.
struct clap_event_param_mod {
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
};
OSTREL_CLAP_LAYOUT(clap_event_param_mod, 56, 8);
OSTREL_CLAP_AT(clap_event_param_mod, param_id, 16);
OSTREL_CLAP_AT(clap_event_param_mod, amount, 48);

struct clap_event_param_gesture {
    clap_event_header header;
    clap_id param_id;
};
// Nothing here is wider than four bytes, so the record ends at 20 without padding and its
// alignment stays at 4.
OSTREL_CLAP_LAYOUT(clap_event_param_gesture, 20, 4);
OSTREL_CLAP_AT(clap_event_param_gesture, param_id, 16);

struct clap_event_transport {
    clap_event_header header;
    // Tells which of the members below hold real data, such as tempo, beat position or time
    // signature. The others must not be relied on.
    uint32_t flags;
    // Beat and second times are fixed-point numbers with 31 fractional bits, not floating point:
    // 2.5 beats is 2.5 * 2^31 = 5368709120.
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    // Tempo change per sample, in force until the next transport event.
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};
OSTREL_CLAP_LAYOUT(clap_event_transport, 104, 8);
OSTREL_CLAP_AT(clap_event_transport, flags, 16);
OSTREL_CLAP_AT(clap_event_transport, song_pos_beats, 24);
OSTREL_CLAP_AT(clap_event_transport, song_pos_seconds, 32);
OSTREL_CLAP_AT(clap_event_transport, tempo, 40);
OSTREL_CLAP_AT(clap_event_transport, tempo_inc, 48);
OSTREL_CLAP_AT(clap_event_transport, loop_start_beats, 56);
OSTREL_CLAP_AT(clap_event_transport, loop_end_beats, 64);
OSTREL_CLAP_AT(clap_event_transport, loop_start_seconds, 72);
OSTREL_CLAP_AT(clap_event_transport, loop_end_seconds, 80);
OSTREL_CLAP_AT(clap_event_transport, bar_start, 88);
OSTREL_CLAP_AT(clap_event_transport, bar_number, 96);
OSTREL_CLAP_AT(clap_event_transport, tsig_num, 100);
OSTREL_CLAP_AT(clap_event_transport, tsig_denom, 102);

// A list owned by the host and read by index from 0 to size less one. Each entry is seen through
// its header and may be cast to a fuller record once space and type have been checked.
struct clap_input_events {
    void* ctx;
    uint32_t (*size)(const clap_input_events* list);
    const clap_event_header* (*get)(const clap_input_events* list, uint32_t index);
};
OSTREL_CLAP_LAYOUT(clap_input_events, 24, 8);
OSTREL_CLAP_AT(clap_input_events, size, 8);
OSTREL_CLAP_AT(clap_input_events, get, 16);

struct clap_output_events {
    void* ctx;
    // The list takes a copy, so the event may live on the caller's stack. A false return means it
    // was not accepted, and the sender has to cope with the loss or try later.
    bool (*try_push)(const clap_output_events* list, const clap_event_header* event);
};
OSTREL_CLAP_LAYOUT(clap_output_events, 16, 8);
OSTREL_CLAP_AT(clap_output_events, try_push, 8);

// ---- process

constexpr clap_process_status CLAP_PROCESS_ERROR = 0;
// Zero is the error value, so a process call that returned 0 for success would report a failure.
// The values 1 to 4 are the good outcomes.
constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;
constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
// Leaves it to the tail extension's length to decide how long processing must go on after the
// input has ended.
constexpr clap_process_status CLAP_PROCESS_TAIL = 3;
constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;

struct clap_audio_buffer {
    // One pointer per channel, each to frames_count samples. Either this or data64 is set,
    // depending on the sample size in use, so the one to read must be checked for null.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // One bit per channel, set when that channel holds a single value for the whole block: 3 means
    // both channels of a stereo buffer. It is only a hint, and the samples must be filled in all
    // the same.
    uint64_t constant_mask;
};
OSTREL_CLAP_LAYOUT(clap_audio_buffer, 32, 8);
OSTREL_CLAP_AT(clap_audio_buffer, data64, 8);
OSTREL_CLAP_AT(clap_audio_buffer, channel_count, 16);
OSTREL_CLAP_AT(clap_audio_buffer, latency, 20);
OSTREL_CLAP_AT(clap_audio_buffer, constant_mask, 24);

struct clap_process {
    // A running sample count for the steady clock, or -1 when the host has none.
    int64_t steady_time;
    uint32_t frames_count;
    // Null when the host runs free without a transport, so it must be tested before use.
    const clap_event_transport* transport;
    // An input may share its memory with an output where the ports are declared as an in-place
    // pair. Code then has to read a sample before it writes the same position.
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};
// Only frames_count leaves a gap, from 12 to 16. The two port counts lie side by side at 40 and 44
// and fill eight bytes together.
OSTREL_CLAP_LAYOUT(clap_process, 64, 8);
OSTREL_CLAP_AT(clap_process, frames_count, 8);
OSTREL_CLAP_AT(clap_process, transport, 16);
OSTREL_CLAP_AT(clap_process, audio_inputs, 24);
OSTREL_CLAP_AT(clap_process, audio_outputs, 32);
OSTREL_CLAP_AT(clap_process, audio_inputs_count, 40);
OSTREL_CLAP_AT(clap_process, audio_outputs_count, 44);
OSTREL_CLAP_AT(clap_process, in_events, 48);
OSTREL_CLAP_AT(clap_process, out_events, 56);

// ---- extension IDs

constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
constexpr const char* CLAP_EXT_AUDIO_PORTS_CONFIG = "clap.audio-ports-config";
constexpr const char* CLAP_EXT_AUDIO_PORTS_CONFIG_INFO = "clap.audio-ports-config-info/1";
// A second ID for the same table. A host may ask by either string, so a lookup has to compare
// both.
constexpr const char* CLAP_EXT_AUDIO_PORTS_CONFIG_INFO_COMPAT =
    "clap.audio-ports-config-info/draft-0";
constexpr const char* CLAP_EXT_CONFIGURABLE_AUDIO_PORTS = "clap.configurable-audio-ports/1";
constexpr const char* CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT =
    "clap.configurable-audio-ports.draft1";
constexpr const char* CLAP_EXT_PARAMS = "clap.params";
constexpr const char* CLAP_EXT_STATE = "clap.state";
constexpr const char* CLAP_EXT_LATENCY = "clap.latency";
constexpr const char* CLAP_EXT_TAIL = "clap.tail";
constexpr const char* CLAP_EXT_RENDER = "clap.render";
constexpr const char* CLAP_EXT_NOTE_PORTS = "clap.note-ports";
constexpr const char* CLAP_EXT_PRESET_LOAD = "clap.preset-load/2";
// Stands beside the ID above in the same way: both strings ask for clap_plugin_preset_load.
constexpr const char* CLAP_EXT_PRESET_LOAD_COMPAT = "clap.preset-load.draft/2";
constexpr const char* CLAP_EXT_THREAD_CHECK = "clap.thread-check";

// ---- audio ports

constexpr const char* CLAP_PORT_MONO = "mono";
constexpr const char* CLAP_PORT_STEREO = "stereo";
// The port flags are bits in one word: a main port that also takes 64-bit samples has 1 | 2 = 3.
constexpr uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1;
constexpr uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 2;
constexpr uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 4;
constexpr uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 8;

struct clap_audio_port_info {
    clap_id id;
    // Text stored in the record, not a pointer. The plug-in copies its name into the caller's
    // memory and must cut it to fit with the null.
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // ID of the port on the other side that may share this port's buffer, or CLAP_INVALID_ID when
    // in-place processing is not offered.
    clap_id in_place_pair;
};
// The name ends at 4 + 256 = 260. Four bytes of padding bring port_type to 272, and four more at
// the end round 284 up to 288.
OSTREL_CLAP_LAYOUT(clap_audio_port_info, 288, 8);
OSTREL_CLAP_AT(clap_audio_port_info, name, 4);
OSTREL_CLAP_AT(clap_audio_port_info, flags, 260);
OSTREL_CLAP_AT(clap_audio_port_info, channel_count, 264);
OSTREL_CLAP_AT(clap_audio_port_info, port_type, 272);
OSTREL_CLAP_AT(clap_audio_port_info, in_place_pair, 280);

// Inputs and outputs are numbered apart, so index 0 names two different ports depending on
// is_input.
struct clap_plugin_audio_ports {
    uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    bool (*get)(const clap_plugin* plugin, uint32_t index, bool is_input,
                clap_audio_port_info* info);
};
OSTREL_CLAP_LAYOUT(clap_plugin_audio_ports, 16, 8);
OSTREL_CLAP_AT(clap_plugin_audio_ports, get, 8);

// ---- port configurations: the host picks one of a list, or asks for one

struct clap_audio_ports_config {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
};
// Three bytes of padding follow each bool, and four more follow the input channel count at 272 so
// that its type pointer starts at 280. On the output side the count ends at 296, already a
// multiple of eight.
OSTREL_CLAP_LAYOUT(clap_audio_ports_config, 304, 8);
OSTREL_CLAP_AT(clap_audio_ports_config, name, 4);
OSTREL_CLAP_AT(clap_audio_ports_config, input_port_count, 260);
OSTREL_CLAP_AT(clap_audio_ports_config, output_port_count, 264);
OSTREL_CLAP_AT(clap_audio_ports_config, has_main_input, 268);
OSTREL_CLAP_AT(clap_audio_ports_config, main_input_channel_count, 272);
OSTREL_CLAP_AT(clap_audio_ports_config, main_input_port_type, 280);
OSTREL_CLAP_AT(clap_audio_ports_config, has_main_output, 288);
OSTREL_CLAP_AT(clap_audio_ports_config, main_output_channel_count, 292);
OSTREL_CLAP_AT(clap_audio_ports_config, main_output_port_type, 296);

struct clap_plugin_audio_ports_config {
    uint32_t (*count)(const clap_plugin* plugin);
    bool (*get)(const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config);
    // Takes the configuration's ID, not its index in the list, and may be called only while the
    // plug-in is deactivated.
    bool (*select)(const clap_plugin* plugin, clap_id config_id);
};
OSTREL_CLAP_LAYOUT(clap_plugin_audio_ports_config, 24, 8);
OSTREL_CLAP_AT(clap_plugin_audio_ports_config, get, 8);
OSTREL_CLAP_AT(clap_plugin_audio_ports_config, select, 16);

// Describes the ports of a configuration by its ID without selecting it, so a host can compare
// layouts before it settles on one.
struct clap_plugin_audio_ports_config_info {
    clap_id (*current_config)(const clap_plugin* plugin);
    bool (*get)(const clap_plugin* plugin, clap_id config_id, uint32_t port_index, bool is_input,
                clap_audio_port_info* info);
};
OSTREL_CLAP_LAYOUT(clap_plugin_audio_ports_config_info, 16, 8);
OSTREL_CLAP_AT(clap_plugin_audio_ports_config_info, get, 8);

struct clap_audio_port_configuration_request {
    bool is_input;
    uint32_t port_index;
    uint32_t channel_count;
    const char* port_type;
    // What this points to depends on port_type. Mono and stereo need no further detail, so it is
    // null for them.
    const void* port_details;
};
OSTREL_CLAP_LAYOUT(clap_audio_port_configuration_request, 32, 8);
OSTREL_CLAP_AT(clap_audio_port_configuration_request, port_index, 4);
OSTREL_CLAP_AT(clap_audio_port_configuration_request, channel_count, 8);
OSTREL_CLAP_AT(clap_audio_port_configuration_request, port_type, 16);
OSTREL_CLAP_AT(clap_audio_port_configuration_request, port_details, 24);

// The requests in one call belong together: either all of them take effect or none does. The first
// callback gives the answer without changing anything, the second makes the change while the
// plug-in is deactivated.
struct clap_plugin_configurable_audio_ports {
    bool (*can_apply_configuration)(const clap_plugin* plugin,
                                    const clap_audio_port_configuration_request* requests,
                                    uint32_t request_count);
    bool (*apply_configuration)(const clap_plugin* plugin,
                                const clap_audio_port_configuration_request* requests,
                                uint32_t request_count);
};
OSTREL_CLAP_LAYOUT(clap_plugin_configurable_audio_ports, 16, 8);
OSTREL_CLAP_AT(clap_plugin_configurable_audio_ports, apply_configuration, 8);

// ---- parameters

constexpr clap_param_info_flags CLAP_PARAM_IS_STEPPED = 1u << 0;
constexpr clap_param_info_flags CLAP_PARAM_IS_PERIODIC = 1u << 1;
constexpr clap_param_info_flags CLAP_PARAM_IS_HIDDEN = 1u << 2;
constexpr clap_param_info_flags CLAP_PARAM_IS_READONLY = 1u << 3;
constexpr clap_param_info_flags CLAP_PARAM_IS_BYPASS = 1u << 4;
constexpr clap_param_info_flags CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;
// The jump from bit 5 to bit 10 is part of the interface: bits 6 to 9 and 11 to 14 belong to its
// per-note, per-key, per-channel and per-port variants, so they are not free for other uses.
constexpr clap_param_info_flags CLAP_PARAM_IS_MODULATABLE = 1u << 10;
constexpr clap_param_info_flags CLAP_PARAM_REQUIRES_PROCESS = 1u << 15;
// Goes together with the stepped flag, as an enumeration has whole-number values; each should have
// its own text.
constexpr clap_param_info_flags CLAP_PARAM_IS_ENUM = 1u << 16;

constexpr uint32_t CLAP_PARAM_RESCAN_VALUES = 1;
constexpr uint32_t CLAP_PARAM_RESCAN_TEXT = 2;
constexpr uint32_t CLAP_PARAM_RESCAN_INFO = 4;
// A bit of its own and not the union of the three above, which would be 7. It announces that the
// parameter list itself has changed, which is allowed only while the plug-in is deactivated.
constexpr uint32_t CLAP_PARAM_RESCAN_ALL = 8;

struct clap_param_info {
    clap_id id;
    clap_param_info_flags flags;
    // Any pointer that helps the plug-in find the parameter quickly. The host returns it in
    // parameter events, and null is allowed.
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    // Values travel in this plain range, not scaled to 0 to 1, and the default must lie within it.
    double min_value;
    double max_value;
    double default_value;
};
// The two text arrays make up most of the record: the module ends at 272 + 1024 = 1296, already a
// multiple of eight, so the three doubles follow without a gap up to 1320.
OSTREL_CLAP_LAYOUT(clap_param_info, 1320, 8);
OSTREL_CLAP_AT(clap_param_info, flags, 4);
OSTREL_CLAP_AT(clap_param_info, cookie, 8);
OSTREL_CLAP_AT(clap_param_info, name, 16);
OSTREL_CLAP_AT(clap_param_info, module, 272);
OSTREL_CLAP_AT(clap_param_info, min_value, 1296);
OSTREL_CLAP_AT(clap_param_info, max_value, 1304);
OSTREL_CLAP_AT(clap_param_info, default_value, 1312);

struct clap_plugin_params {
    uint32_t (*count)(const clap_plugin* plugin);
    // Takes a position from 0 to count less one, while the calls below take the parameter's ID.
    // The two need not be equal, and saved automation refers to the ID.
    bool (*get_info)(const clap_plugin* plugin, uint32_t param_index, clap_param_info* info);
    bool (*get_value)(const clap_plugin* plugin, clap_id param_id, double* out_value);
    // The capacity includes the terminating null, so a buffer of 8 has room for 7 bytes of text.
    bool (*value_to_text)(const clap_plugin* plugin, clap_id param_id, double value,
                          char* out_buffer, uint32_t out_buffer_capacity);
    bool (*text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* param_value_text,
                          double* out_value);
    // Exchanges parameter events when no audio is being processed. It must not run at the same
    // time as process, so the two can share their event handling.
    void (*flush)(const clap_plugin* plugin, const clap_input_events* in,
                  const clap_output_events* out);
};
OSTREL_CLAP_LAYOUT(clap_plugin_params, 48, 8);
OSTREL_CLAP_AT(clap_plugin_params, get_info, 8);
OSTREL_CLAP_AT(clap_plugin_params, get_value, 16);
OSTREL_CLAP_AT(clap_plugin_params, value_to_text, 24);
OSTREL_CLAP_AT(clap_plugin_params, text_to_value, 32);
OSTREL_CLAP_AT(clap_plugin_params, flush, 40);

struct clap_host_params {
    void (*rescan)(const clap_host* host, uint32_t flags);
    void (*clear)(const clap_host* host, clap_id param_id, uint32_t flags);
    // Asks the host for a flush call, or a process call in its place, so that changes made by the
    // plug-in get out. It is not meant for the audio thread, where the next process or flush can
    // send them anyway.
    void (*request_flush)(const clap_host* host);
};
OSTREL_CLAP_LAYOUT(clap_host_params, 24, 8);
OSTREL_CLAP_AT(clap_host_params, clear, 8);
OSTREL_CLAP_AT(clap_host_params, request_flush, 16);

// ---- state

struct clap_istream {
    void* ctx;
    // May deliver fewer bytes than asked for, so a reader loops: a request for 10 can arrive as 4
    // and then 6. Zero marks the end of the stream and a negative result an error.
    int64_t (*read)(const clap_istream* stream, void* buffer, uint64_t size);
};
OSTREL_CLAP_LAYOUT(clap_istream, 16, 8);
OSTREL_CLAP_AT(clap_istream, read, 8);

struct clap_ostream {
    void* ctx;
    // May likewise take only part of the buffer. The writer moves on by the returned count and
    // repeats until all is written or an error comes back.
    int64_t (*write)(const clap_ostream* stream, const void* buffer, uint64_t size);
};
OSTREL_CLAP_LAYOUT(clap_ostream, 16, 8);
OSTREL_CLAP_AT(clap_ostream, write, 8);

// Load has to accept what save wrote. Both report failure with false, which includes a stream that
// breaks off halfway.
struct clap_plugin_state {
    bool (*save)(const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load)(const clap_plugin* plugin, const clap_istream* stream);
};
OSTREL_CLAP_LAYOUT(clap_plugin_state, 16, 8);
OSTREL_CLAP_AT(clap_plugin_state, load, 8);

// ---- latency, tail

struct clap_plugin_latency {
    // Latency in samples, the delay the host must compensate for on other tracks.
    uint32_t (*get)(const clap_plugin* plugin);
};
OSTREL_CLAP_LAYOUT(clap_plugin_latency, 8, 8);

struct clap_plugin_tail {
    // Tail length in samples. A value of INT32_MAX or more stands for a tail without end.
    uint32_t (*get)(const clap_plugin* plugin);
};
OSTREL_CLAP_LAYOUT(clap_plugin_tail, 8, 8);

// ---- preset load

struct clap_plugin_preset_load {
    // Loads one preset. For the plug-in kind the location is null and the load key alone picks the
    // preset; for the file kind the location is a path.
    bool (*from_location)(const clap_plugin* plugin, uint32_t location_kind, const char* location,
                          const char* load_key);
};
OSTREL_CLAP_LAYOUT(clap_plugin_preset_load, 8, 8);

// The host's side of a load: the plug-in reports either the failure or the success, repeating the
// location and key so that the host can tell which preset is meant.
struct clap_host_preset_load {
    void (*on_error)(const clap_host* host, uint32_t location_kind, const char* location,
                     const char* load_key, int32_t os_error, const char* msg);
    void (*loaded)(const clap_host* host, uint32_t location_kind, const char* location,
                   const char* load_key);
};
OSTREL_CLAP_LAYOUT(clap_host_preset_load, 16, 8);
OSTREL_CLAP_AT(clap_host_preset_load, loaded, 8);

// ---- preset discovery

constexpr const char* CLAP_PRESET_DISCOVERY_FACTORY_ID = "clap.preset-discovery-factory/2";
// A second ID for the same factory record, to be answered with the same table.
constexpr const char* CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT =
    "clap.preset-discovery-factory/draft-2";
constexpr uint32_t CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0;
constexpr uint32_t CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1;
// Content flags and location kinds go into different members although both use the value 1. A kind
// is compared as a whole, while flags are bits that may be combined.
constexpr uint32_t CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1;
constexpr uint32_t CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 2;
constexpr uint32_t CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 4;
constexpr uint32_t CLAP_PRESET_DISCOVERY_IS_FAVORITE = 8;
constexpr clap_timestamp CLAP_TIMESTAMP_UNKNOWN = 0;

// Names a plug-in across formats: abi says which format the ID belongs to, so the same text under
// two formats counts as two plug-ins.
struct clap_universal_plugin_id {
    const char* abi;
    const char* id;
};
OSTREL_CLAP_LAYOUT(clap_universal_plugin_id, 16, 8);
OSTREL_CLAP_AT(clap_universal_plugin_id, id, 8);

// Supplied by the host and filled in by the provider during get_metadata. begin_preset opens an
// entry, and the add and set calls after it describe that entry until the next begin_preset.
struct clap_preset_discovery_metadata_receiver {
    void* receiver_data;
    void (*on_error)(const clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                     const char* error_message);
    // Returns false when the host wants no further presets. In a container holding several, the
    // load key tells them apart.
    bool (*begin_preset)(const clap_preset_discovery_metadata_receiver* receiver, const char* name,
                         const char* load_key);
    void (*add_plugin_id)(const clap_preset_discovery_metadata_receiver* receiver,
                          const clap_universal_plugin_id* plugin_id);
    void (*set_soundpack_id)(const clap_preset_discovery_metadata_receiver* receiver,
                             const char* soundpack_id);
    void (*set_flags)(const clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void (*add_creator)(const clap_preset_discovery_metadata_receiver* receiver,
                        const char* creator);
    void (*set_description)(const clap_preset_discovery_metadata_receiver* receiver,
                            const char* description);
    // Either time may be CLAP_TIMESTAMP_UNKNOWN when it is not known.
    void (*set_timestamps)(const clap_preset_discovery_metadata_receiver* receiver,
                           clap_timestamp creation_time, clap_timestamp modification_time);
    void (*add_feature)(const clap_preset_discovery_metadata_receiver* receiver,
                        const char* feature);
    void (*add_extra_info)(const clap_preset_discovery_metadata_receiver* receiver, const char* key,
                           const char* value);
};
// Eleven pointers of eight bytes: 11 * 8 = 88.
OSTREL_CLAP_LAYOUT(clap_preset_discovery_metadata_receiver, 88, 8);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, on_error, 8);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, begin_preset, 16);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, add_plugin_id, 24);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, set_soundpack_id, 32);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, set_flags, 40);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, add_creator, 48);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, set_description, 56);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, set_timestamps, 64);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, add_feature, 72);
OSTREL_CLAP_AT(clap_preset_discovery_metadata_receiver, add_extra_info, 80);

struct clap_preset_discovery_filetype {
    const char* name;
    const char* description;
    const char* file_extension;
};
OSTREL_CLAP_LAYOUT(clap_preset_discovery_filetype, 24, 8);
OSTREL_CLAP_AT(clap_preset_discovery_filetype, description, 8);
OSTREL_CLAP_AT(clap_preset_discovery_filetype, file_extension, 16);

// A place where presets are to be found. The kind decides how location is read: a path for files,
// null for presets inside the plug-in.
struct clap_preset_discovery_location {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;
};
// Both 32-bit members stand before a pointer, so each is followed by four bytes of padding.
// Grouped together they would save eight bytes but break the interface.
OSTREL_CLAP_LAYOUT(clap_preset_discovery_location, 32, 8);
OSTREL_CLAP_AT(clap_preset_discovery_location, name, 8);
OSTREL_CLAP_AT(clap_preset_discovery_location, kind, 16);
OSTREL_CLAP_AT(clap_preset_discovery_location, location, 24);

// The host's side of discovery. A provider calls the declare functions from its init, and the host
// later asks for the metadata of the locations it was given.
struct clap_preset_discovery_indexer {
    struct clap_version clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool (*declare_filetype)(const clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_filetype* filetype);
    bool (*declare_location)(const clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_location* location);
    // The soundpack is passed as an untyped pointer. All object pointers have the same size on
    // these targets, so the callback still fills eight bytes and the next one stays at 80.
    bool (*declare_soundpack)(const clap_preset_discovery_indexer* indexer, const void* soundpack);
    const void* (*get_extension)(const clap_preset_discovery_indexer* indexer,
                                 const char* extension_id);
};
OSTREL_CLAP_LAYOUT(clap_preset_discovery_indexer, 88, 8);
OSTREL_CLAP_AT(clap_preset_discovery_indexer, name, 16);
OSTREL_CLAP_AT(clap_preset_discovery_indexer, vendor, 24);
OSTREL_CLAP_AT(clap_preset_discovery_indexer, url, 32);
OSTREL_CLAP_AT(clap_preset_discovery_indexer, version, 40);
OSTREL_CLAP_AT(clap_preset_discovery_indexer, indexer_data, 48);
OSTREL_CLAP_AT(clap_preset_discovery_indexer, declare_filetype, 56);
OSTREL_CLAP_AT(clap_preset_discovery_indexer, declare_location, 64);
OSTREL_CLAP_AT(clap_preset_discovery_indexer, declare_soundpack, 72);
OSTREL_CLAP_AT(clap_preset_discovery_indexer, get_extension, 80);

// Its ID is the text the host hands to the factory's create, so it must match what create compares
// against.
struct clap_preset_discovery_provider_descriptor {
    struct clap_version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
};
OSTREL_CLAP_LAYOUT(clap_preset_discovery_provider_descriptor, 40, 8);
OSTREL_CLAP_AT(clap_preset_discovery_provider_descriptor, id, 16);
OSTREL_CLAP_AT(clap_preset_discovery_provider_descriptor, name, 24);
OSTREL_CLAP_AT(clap_preset_discovery_provider_descriptor, vendor, 32);

// Used in the order init, get_metadata for declared locations, destroy. After destroy the pointer
// is no longer valid, since the provider frees its own memory.
struct clap_preset_discovery_provider {
    const clap_preset_discovery_provider_descriptor* desc;
    void* provider_data;
    bool (*init)(const clap_preset_discovery_provider* provider);
    void (*destroy)(const clap_preset_discovery_provider* provider);
    // Called for one declared location at a time and answered through the receiver. The return
    // value covers the whole location, not a single preset.
    bool (*get_metadata)(const clap_preset_discovery_provider* provider, uint32_t location_kind,
                         const char* location,
                         const clap_preset_discovery_metadata_receiver* metadata_receiver);
    const void* (*get_extension)(const clap_preset_discovery_provider* provider,
                                 const char* extension_id);
};
OSTREL_CLAP_LAYOUT(clap_preset_discovery_provider, 48, 8);
OSTREL_CLAP_AT(clap_preset_discovery_provider, provider_data, 8);
OSTREL_CLAP_AT(clap_preset_discovery_provider, init, 16);
OSTREL_CLAP_AT(clap_preset_discovery_provider, destroy, 24);
OSTREL_CLAP_AT(clap_preset_discovery_provider, get_metadata, 32);
OSTREL_CLAP_AT(clap_preset_discovery_provider, get_extension, 40);

// Descriptors can be read by index without creating anything; create then takes the chosen
// descriptor's ID.
struct clap_preset_discovery_factory {
    uint32_t (*count)(const clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor* (*get_descriptor)(
        const clap_preset_discovery_factory* factory, uint32_t index);
    // The indexer must outlive the provider, which keeps using it from init on. Null reports an
    // unknown ID or a failed creation.
    const clap_preset_discovery_provider* (*create)(const clap_preset_discovery_factory* factory,
                                                    const clap_preset_discovery_indexer* indexer,
                                                    const char* provider_id);
};
OSTREL_CLAP_LAYOUT(clap_preset_discovery_factory, 24, 8);
OSTREL_CLAP_AT(clap_preset_discovery_factory, get_descriptor, 8);
OSTREL_CLAP_AT(clap_preset_discovery_factory, create, 16);

// ---- host diagnostics

struct clap_host_thread_check {
    bool (*is_main_thread)(const clap_host* host);
    bool (*is_audio_thread)(const clap_host* host);
};
OSTREL_CLAP_LAYOUT(clap_host_thread_check, 16, 8);
OSTREL_CLAP_AT(clap_host_thread_check, is_audio_thread, 8);

#undef OSTREL_CLAP_LAYOUT
#undef OSTREL_CLAP_AT

}  // namespace ostrel::clap
