// What the CLAP tests share: the built Ostrel.clap files opened as a host
// opens them (the file loaded, the data symbol clap_entry looked up, init
// called, the plug-in factory asked for), a configurable test host, event
// lists laid out as hosts lay them out (aligned or packed back to back),
// streams that move few bytes at a time, and one plug-in instance driven
// through its function pointers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "clapapi/ClapInterface.h"
#include "tests/support/SkipUnavailable.h"
#include "tests/support/TestModule.h"

namespace clap_testing {

using namespace ostrel::clap;

constexpr const char* kPluginId = "net.tarnwick.ostrel";

using testing_support::BinaryUnderTest;

// Ostrel.clap as built (AVX and FMA on a processor that has them) and a
// test build that always takes the portable kernel.
const std::vector<BinaryUnderTest>& binariesUnderTest();
// Every wide kernel, each in a file of its own: the shipped file, the twins
// forced to the AVX-512 and the AVX kernel (unavailable where the processor
// lacks the instructions), and the portable one.
const std::vector<BinaryUnderTest>& kernelBinariesUnderTest();
std::string kernelName(const ::testing::TestParamInfo<BinaryUnderTest>& info);

// The entry of the file at path, opened through the host's loader
// (ostrel::host::ClapModule) once per process and kept; fails the test and
// answers null when that does not work.
const clap_plugin_entry* entryOf(const std::string& path);
const clap_plugin_factory* pluginFactoryOf(const std::string& path);

// A host: every extension may be switched off; what the plug-in calls is
// recorded.
class TestHost {
public:
    TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    const clap_host* host() const { return &host_; }
    clap_host& raw() { return host_; }

    // Which host tables get_extension answers; all by default.
    bool offersParams = true;
    bool offersPresetLoad = true;
    bool offersThreadCheck = true;

    // What the plug-in called.
    int extensionQueries = 0;
    int requests = 0;  // restart, process, callback
    std::vector<uint32_t> rescans;
    int clears = 0;
    int flushRequests = 0;
    std::vector<std::string> loaded;  // load keys
    std::vector<std::string> loadErrors;
    int callsOfAnyKind() const {
        return extensionQueries + requests + static_cast<int>(rescans.size()) + clears +
               flushRequests + static_cast<int>(loaded.size() + loadErrors.size());
    }

private:
    static TestHost* of(const clap_host* host);
    static const void* extension(const clap_host* host, const char* id);
    static void request(const clap_host* host);

    clap_host host_;
    clap_host_params params_;
    clap_host_preset_load presetLoad_;
    clap_host_thread_check threadCheck_;
};

// Input events in one block of bytes, as a host's list holds them: each
// event at the next multiple of eight, or packed right after the one before
// (so that an event may start on a four-byte boundary).
class EventList {
public:
    explicit EventList(bool packed = false) : packed_(packed) {}

    void addValue(uint32_t time, clap_id id, double value, int16_t portIndex = -1);
    // Any event: its header (size taken from bytes) and the bytes after it.
    void addRaw(const clap_event_header& header, const std::vector<uint8_t>& body);
    void addGesture(uint32_t time, clap_id id, bool begin);
    void addModulation(uint32_t time, clap_id id, double amount);
    void addTransport(uint32_t time);
    void addNote(uint32_t time, uint16_t type);
    void addMidi(uint32_t time);
    // A PARAM_VALUE event whose header's size is shorter than the event.
    void addTruncatedValue(uint32_t time, clap_id id, double value);
    // One more entry that get answers with null.
    void addNull();

    size_t size() const { return offsets_.size(); }
    const clap_input_events* list() const;
    // The offset of event index within the block (for the packing tests).
    size_t offsetOf(size_t index) const { return offsets_[index]; }

private:
    static uint32_t sizeOf(const clap_input_events* list);
    static const clap_event_header* get(const clap_input_events* list, uint32_t index);
    void append(const void* event, size_t size);

    bool packed_;
    // Storage aligned to eight bytes, so that offsets are what they say.
    std::vector<uint64_t> storage_;
    size_t used_ = 0;
    std::vector<size_t> offsets_;  // SIZE_MAX: a null entry
    mutable clap_input_events list_{};
};

// An output list that refuses nothing and counts what it got.
class OutputEvents {
public:
    OutputEvents();
    const clap_output_events* list() const { return &list_; }
    int pushed = 0;

private:
    static bool push(const clap_output_events* list, const clap_event_header* event);
    clap_output_events list_;
};

// A stream into memory that takes at most chunk bytes per call; after
// failAfter calls every write answers failure (-1, or 0 when zeroFailure).
class MemoryOutputStream {
public:
    explicit MemoryOutputStream(uint64_t chunk = UINT64_MAX, int failAfter = -1,
                                bool zeroFailure = false);
    const clap_ostream* stream() const { return &stream_; }
    std::vector<uint8_t> bytes;
    int calls = 0;

private:
    static int64_t write(const clap_ostream* stream, const void* buffer, uint64_t size);
    clap_ostream stream_;
    uint64_t chunk_;
    int failAfter_;
    bool zeroFailure_;
};

// A stream from memory that gives at most chunk bytes per call; after
// failAfter calls every read answers -1.
class MemoryInputStream {
public:
    explicit MemoryInputStream(std::vector<uint8_t> bytes, uint64_t chunk = UINT64_MAX,
                               int failAfter = -1);
    const clap_istream* stream() const { return &stream_; }
    int calls = 0;

private:
    static int64_t read(const clap_istream* stream, void* buffer, uint64_t size);
    clap_istream stream_;
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    uint64_t chunk_;
    int failAfter_;
};

// One instance, made through the factory, initialised, and destroyed (after
// stop_processing and deactivate where needed) when it goes.
class Plugin {
public:
    Plugin(const std::string& path, TestHost& host);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    explicit operator bool() const { return plugin_ != nullptr; }
    const clap_plugin* raw() const { return plugin_; }

    template <typename Table>
    const Table* extension(const char* id) const {
        return static_cast<const Table*>(plugin_->get_extension(plugin_, id));
    }
    const clap_plugin_params* params() const;
    const clap_plugin_audio_ports* audioPorts() const;
    const clap_plugin_state* state() const;

    bool activate(double rate = 48000.0, uint32_t minFrames = 1, uint32_t maxFrames = 4096);
    bool startProcessing();
    void stopProcessing();
    void deactivate();
    // Activated and processing, as most tests want it.
    bool run(double rate = 48000.0);

    double value(clap_id id) const;
    std::vector<double> values() const;
    // The six values set through flush, one PARAM_VALUE event each.
    void flushValues(const std::vector<float>& values) const;
    void flush(const EventList& events) const;

    // One process call over two input and two output channels.
    clap_process_status process(const float* const* inputs, float* const* outputs, uint32_t frames,
                                const EventList* events = nullptr) const;
    // The same with any input list, a host's own.
    clap_process_status process(const float* const* inputs, float* const* outputs, uint32_t frames,
                                const clap_input_events* events) const;

    std::vector<uint8_t> saveState() const;
    bool loadState(const std::vector<uint8_t>& blob, uint64_t chunk = UINT64_MAX) const;
    std::string valueText(clap_id id, double value, uint32_t capacity = 256) const;

private:
    const clap_plugin* plugin_;
    bool active_ = false;
    bool processing_ = false;
};

}  // namespace clap_testing
