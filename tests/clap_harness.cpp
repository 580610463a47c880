/*
 * Opens built plug-in files and plays the host's side of the CLAP interface against them. A path
 * becomes an entry, then a factory, then a plug-in instance that gets a pointer to the test host
 * and is driven through its C function tables. The host, event lists and streams each hand out a C
 * struct whose context pointer leads back to the C++ object, so a static callback can find its
 * state there. Such an object must therefore stay alive and in place while the plug-in may call
 * it, and a host must outlive its instances.
 */
#include "tests/clap_harness.h"

#include <algorithm>
#include <cstring>

#include "host/ClapModule.h"
#include "host/ClapParamValueEvent.h"
#include "host/ClapProcessData.h"
#include "tests/support/FormatBinaries.h"
#include "tests/support/LoadedOnce.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace clap_testing {

namespace {

// Stands in offsets_ for an entry without bytes; no real offset can reach the largest size_t.
constexpr size_t kNullEntry = SIZE_MAX;

// Built on the first call, so it is ready even when another file asks for it during static
// initialisation.
const testing_support::FormatBinaries& builtBinaries() {
    static const testing_support::FormatBinaries binaries(
        OSTREL_CLAP_PATH, OSTREL_CLAP_AVX512_PATH, OSTREL_CLAP_AVX_PATH, OSTREL_CLAP_PORTABLE_PATH);
    return binaries;
}

}  // namespace

const std::vector<BinaryUnderTest>& binariesUnderTest() {
    return builtBinaries().shippedAndPortable();
}

const std::vector<BinaryUnderTest>& kernelBinariesUnderTest() { return builtBinaries().kernels(); }

// googletest puts this into the test's name, so kernel strings must differ within a suite and hold
// only letters, digits and underscores.
std::string kernelName(const ::testing::TestParamInfo<BinaryUnderTest>& info) {
    return info.param.kernel;
}

const clap_plugin_entry* entryOf(const std::string& path) {
    std::string error;
    const ostrel::host::ClapModule* module =
        testing_support::loadedOnce<ostrel::host::ClapModule>(path, error);
    // Not an ASSERT, which googletest allows only in functions returning void; execution goes on
    // after a failure, hence the null check below.
    EXPECT_NE(module, nullptr) << error;
    return module != nullptr ? module->entry() : nullptr;
}

const clap_plugin_factory* pluginFactoryOf(const std::string& path) {
    const clap_plugin_entry* entry = entryOf(path);
    // No second failure is reported here, as entryOf has already recorded one.
    if (entry == nullptr) {
        return nullptr;
    }
    const auto* factory =
        static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    EXPECT_NE(factory, nullptr) << path << ": no plug-in factory";
    return factory;
}

// ---- TestHost

TestHost::TestHost()
    : host_{CLAP_VERSION, this,   "Ostrel test host", "Tarnwick", "", "1.0.0", extension, request,
            request,      request},
      params_{[](const clap_host* host, uint32_t flags) { of(host)->rescans.push_back(flags); },
              [](const clap_host* host, clap_id, uint32_t) { ++of(host)->clears; },
              [](const clap_host* host) { ++of(host)->flushRequests; }},
      presetLoad_{[](const clap_host* host, uint32_t, const char*, const char* key, int32_t,
                     const char*) { of(host)->loadErrors.push_back(key == nullptr ? "" : key); },
                  [](const clap_host* host, uint32_t, const char*, const char* key) {
                      // A std::string must not be made from a null pointer, so a null key is
                      // recorded as an empty one and still counts as a call.
                      of(host)->loaded.push_back(key == nullptr ? "" : key);
                  }},
      threadCheck_{[](const clap_host*) { return true; }, [](const clap_host*) { return true; }} {}

// Relies on host_data being the this pointer set in the constructor; a test that alters the struct
// through raw() must leave that field alone.
TestHost* TestHost::of(const clap_host* host) { return static_cast<TestHost*>(host->host_data); }

const void* TestHost::extension(const clap_host* host, const char* id) {
    TestHost* self = of(host);
    // Counted before any check, so a null or unknown id counts as a query too.
    ++self->extensionQueries;
    if (id == nullptr) {
        return nullptr;
    }
    // The switch is read at each query, so changing it affects later queries only. An extension
    // switched off ends in the same null as an unknown id.
    if (self->offersParams && std::strcmp(id, CLAP_EXT_PARAMS) == 0) {
        return &self->params_;
    }
    if (self->offersPresetLoad && std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0) {
        return &self->presetLoad_;
    }
    if (self->offersThreadCheck && std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) {
        return &self->threadCheck_;
    }
    return nullptr;
}

// Serves all three request callbacks of the host struct, so the count is their sum and does not
// tell them apart.
void TestHost::request(const clap_host* host) { ++of(host)->requests; }

// ---- EventList

void EventList::append(const void* event, size_t size) {
    size_t at = used_;
    if (!packed_) {
        // Rounds up to a multiple of eight: after a single 20-byte event the next starts at 24,
        // while 24 itself stays 24. A packed list would start it at 20.
        at = (at + 7) / 8 * 8;
    }
    const size_t end = at + size;
    // Sizes are in bytes but storage_ counts eight-byte words. A first event of 40 bytes gives 5
    // words plus 64 spare. Growing may move the block, which is why offsets are kept instead of
    // pointers, and why a header obtained from get must not be used after another event is added.
    if (storage_.size() * 8 < end) {
        storage_.resize((end + 7) / 8 + 64);
    }
    std::memcpy(reinterpret_cast<uint8_t*>(storage_.data()) + at, event, size);
    offsets_.push_back(at);
    used_ = end;
}

void EventList::addValue(uint32_t time, clap_id id, double value, int16_t portIndex) {
    const clap_event_param_value event =
        ostrel::host::clapParamValueEvent(time, id, value, portIndex);
    append(&event, sizeof(event));
}

// The header goes in as given. The space taken follows from the real byte count, not from
// header.size, so a test can declare a size that differs from what is stored.
void EventList::addRaw(const clap_event_header& header, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> bytes(sizeof(header) + body.size());
    std::memcpy(bytes.data(), &header, sizeof(header));
    std::copy(body.begin(), body.end(), bytes.begin() + sizeof(header));
    append(bytes.data(), bytes.size());
}

void EventList::addGesture(uint32_t time, clap_id id, bool begin) {
    clap_event_param_gesture event{};
    event.header = {sizeof(event), time, CLAP_CORE_EVENT_SPACE_ID,
                    begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END, 0};
    event.param_id = id;
    append(&event, sizeof(event));
}

void EventList::addModulation(uint32_t time, clap_id id, double amount) {
    clap_event_param_mod event{};
    event.header = {sizeof(event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0};
    event.param_id = id;
    // In CLAP -1 is the wildcard for note, port, channel and key, so the amount applies to the
    // parameter as a whole and not to one voice.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.amount = amount;
    append(&event, sizeof(event));
}

void EventList::addTransport(uint32_t time) {
    clap_event_transport event{};
    event.header = {sizeof(event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    event.tempo = 120.0;
    event.tsig_num = 4;
    event.tsig_denom = 4;
    append(&event, sizeof(event));
}

void EventList::addNote(uint32_t time, uint16_t type) {
    // clap_event_note: 40 bytes; its fields after the header do not matter here.
    std::vector<uint8_t> body(40 - sizeof(clap_event_header), 0);
    // With CLAP's 16-byte header the body is 24 zero bytes, which makes up the 40 declared here.
    addRaw({40, time, CLAP_CORE_EVENT_SPACE_ID, type, 0}, body);
}

void EventList::addMidi(uint32_t time) {
    // clap_event_midi: 24 bytes, port index and three data bytes.
    addRaw({24, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0},
           {0, 0, 0x90, 0x40, 0x7F, 0, 0, 0});
}

void EventList::addTruncatedValue(uint32_t time, clap_id id, double value) {
    clap_event_param_value event{};
    // The declared size stops eight bytes early, just where the value, the last field, begins. The
    // whole struct is still stored, so a plug-in that ignores the size reads the given value and
    // not the bytes of a neighbour.
    event.header = {sizeof(event) - 8, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    event.value = value;
    append(&event, sizeof(event));
}

// Takes up no storage: the entry raises the reported count, but the next event's position is the
// same as without it.
void EventList::addNull() { offsets_.push_back(kNullEntry); }

const clap_input_events* EventList::list() const {
    // Filled in at each call, so that a copied list points to itself and not to the object it was
    // copied from. Events added later show up through the same pointer, since the callbacks read
    // the vectors when called.
    list_.ctx = const_cast<EventList*>(this);
    list_.size = sizeOf;
    list_.get = get;
    return &list_;
}

uint32_t EventList::sizeOf(const clap_input_events* list) {
    return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->offsets_.size());
}

const clap_event_header* EventList::get(const clap_input_events* list, uint32_t index) {
    const auto* self = static_cast<const EventList*>(list->ctx);
    // The bounds check must come first, as it guards the lookup after it.
    if (index >= self->offsets_.size() || self->offsets_[index] == kNullEntry) {
        return nullptr;
    }
    return reinterpret_cast<const clap_event_header*>(
        reinterpret_cast<const uint8_t*>(self->storage_.data()) + self->offsets_[index]);
}

// ---- OutputEvents

OutputEvents::OutputEvents() : list_{this, push} {}

bool OutputEvents::push(const clap_output_events* list, const clap_event_header*) {
    // The event itself is not looked at.
    ++static_cast<OutputEvents*>(list->ctx)->pushed;
    return true;
}

// ---- streams

MemoryOutputStream::MemoryOutputStream(uint64_t chunk, int failAfter, bool zeroFailure)
    : stream_{this, write}, chunk_(chunk), failAfter_(failAfter), zeroFailure_(zeroFailure) {}

int64_t MemoryOutputStream::write(const clap_ostream* stream, const void* buffer, uint64_t size) {
    auto* self = static_cast<MemoryOutputStream*>(stream->ctx);
    // A negative failAfter never fails. With 2, the calls counted 0 and 1 succeed and the third
    // and later ones fail; failed calls are counted as well.
    if (self->failAfter_ >= 0 && self->calls >= self->failAfter_) {
        ++self->calls;
        return self->zeroFailure_ ? 0 : -1;
    }
    ++self->calls;
    // May be less than asked, so the plug-in has to loop: with a chunk of 3, eight bytes go out as
    // 3, 3 and 2.
    const uint64_t taken = std::min(size, self->chunk_);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    self->bytes.insert(self->bytes.end(), bytes, bytes + taken);
    return static_cast<int64_t>(taken);
}

MemoryInputStream::MemoryInputStream(std::vector<uint8_t> bytes, uint64_t chunk, int failAfter)
    : stream_{this, read}, bytes_(std::move(bytes)), chunk_(chunk), failAfter_(failAfter) {}

int64_t MemoryInputStream::read(const clap_istream* stream, void* buffer, uint64_t size) {
    auto* self = static_cast<MemoryInputStream*>(stream->ctx);
    // Tested before the end of the data, so past failAfter the answer is -1 even when nothing is
    // left to read.
    if (self->failAfter_ >= 0 && self->calls >= self->failAfter_) {
        ++self->calls;
        return -1;
    }
    ++self->calls;
    // Cannot wrap below zero, because position_ only advances by amounts capped at what is left.
    const uint64_t left = self->bytes_.size() - self->position_;
    const uint64_t given = std::min({size, self->chunk_, left});
    // Zero is CLAP's end of stream. Ten bytes in chunks of 4 arrive as 4, 4 and 2, then 0.
    if (given == 0) {
        return 0;
    }
    std::memcpy(buffer, self->bytes_.data() + self->position_, given);
    self->position_ += given;
    return static_cast<int64_t>(given);
}

// ---- Plugin

Plugin::Plugin(const std::string& path, TestHost& host) : plugin_(nullptr) {
    const clap_plugin_factory* factory = pluginFactoryOf(path);
    // Leaves a null instance; tests must check operator bool before calling anything else, since
    // the other methods use plugin_ unchecked.
    if (factory == nullptr) {
        return;
    }
    plugin_ = factory->create_plugin(factory, host.host(), kPluginId);
    EXPECT_NE(plugin_, nullptr) << "create_plugin failed";
    if (plugin_ != nullptr && !plugin_->init(plugin_)) {
        ADD_FAILURE() << "init failed";
        // CLAP wants an instance destroyed even when its init fails. Clearing the pointer
        // afterwards keeps the destructor from destroying it again.
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
    }
}

Plugin::~Plugin() {
    if (plugin_ == nullptr) {
        return;
    }
    // CLAP's order: processing stops before deactivation, and deactivation comes before destroy.
    // Both calls do nothing when that state was not reached.
    stopProcessing();
    deactivate();
    plugin_->destroy(plugin_);
}

const clap_plugin_params* Plugin::params() const {
    return extension<clap_plugin_params>(CLAP_EXT_PARAMS);
}

const clap_plugin_audio_ports* Plugin::audioPorts() const {
    return extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
}

const clap_plugin_state* Plugin::state() const {
    return extension<clap_plugin_state>(CLAP_EXT_STATE);
}

bool Plugin::activate(double rate, uint32_t minFrames, uint32_t maxFrames) {
    // The answer is kept so that deactivate is called only after an activation that succeeded.
    active_ = plugin_->activate(plugin_, rate, minFrames, maxFrames);
    return active_;
}

bool Plugin::startProcessing() {
    processing_ = plugin_->start_processing(plugin_);
    return processing_;
}

void Plugin::stopProcessing() {
    if (processing_) {
        plugin_->stop_processing(plugin_);
        processing_ = false;
    }
}

void Plugin::deactivate() {
    if (active_) {
        plugin_->deactivate(plugin_);
        active_ = false;
    }
}

// A refused activation skips start_processing. The frame limits are activate's defaults, 1 to
// 4096, so later process calls must keep within them.
bool Plugin::run(double rate) { return activate(rate) && startProcessing(); }

double Plugin::value(clap_id id) const {
    // Lies far outside the 0 to 1 range of the values, so a get_value that fails without writing
    // is easy to spot in the result.
    double value = -1234.0;
    EXPECT_TRUE(params()->get_value(plugin_, id, &value)) << "get_value " << id;
    return value;
}

std::vector<double> Plugin::values() const {
    std::vector<double> all;
    // Ids 0 to 5 in order, so the index in the result is the parameter id and two instances can be
    // compared as whole vectors.
    for (clap_id id = 0; id < 6; ++id) {
        all.push_back(value(id));
    }
    return all;
}

void Plugin::flushValues(const std::vector<float>& values) const {
    EventList events;
    for (size_t id = 0; id < values.size(); ++id) {
        // The position in the vector serves as the id, and every event has time 0.
        events.addValue(0, static_cast<clap_id>(id), values[id]);
    }
    flush(events);
}

void Plugin::flush(const EventList& events) const {
    OutputEvents out;
    params()->flush(plugin_, events.list(), out.list());
    EXPECT_EQ(out.pushed, 0) << "the plug-in pushed events of its own";
}

clap_process_status Plugin::process(const float* const* inputs, float* const* outputs,
                                    uint32_t frames, const EventList* events) const {
    // Stands in for a null list and is declared out here so that it lives until the call returns.
    EventList none;
    return process(inputs, outputs, frames, (events == nullptr ? &none : events)->list());
}

clap_process_status Plugin::process(const float* const* inputs, float* const* outputs,
                                    uint32_t frames, const clap_input_events* events) const {
    // CLAP's buffers hold pointers to non-const samples, hence the cast. The arrays are local and
    // only need to last for this one call.
    float* inputChannels[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(inputs[1])};
    float* outputChannels[2] = {outputs[0], outputs[1]};
    const clap_audio_buffer input = ostrel::host::clapAudioBuffer(inputChannels, 2);
    // The constant mask as a host may leave it: the plug-in must clear it.
    clap_audio_buffer output = ostrel::host::clapAudioBuffer(outputChannels, 2, ~uint64_t{0});
    OutputEvents out;
    const clap_process call =
        ostrel::host::clapProcess(-1, frames, &input, &output, events, out.list());
    const clap_process_status status = plugin_->process(plugin_, &call);
    EXPECT_EQ(output.constant_mask, 0u) << "the output's constant mask is not cleared";
    EXPECT_EQ(out.pushed, 0) << "the plug-in pushed events of its own";
    return status;
}

std::vector<uint8_t> Plugin::saveState() const {
    MemoryOutputStream out;
    EXPECT_TRUE(state()->save(plugin_, out.stream()));
    return out.bytes;
}

bool Plugin::loadState(const std::vector<uint8_t>& blob, uint64_t chunk) const {
    // A small chunk forces the plug-in to put the state together from partial reads. The result is
    // returned unchecked, because some tests expect a refusal.
    MemoryInputStream in(blob, chunk);
    return state()->load(plugin_, in.stream());
}

std::string Plugin::valueText(clap_id id, double value, uint32_t capacity) const {
    // One guard byte follows the capacity reported to the plug-in: with a capacity of 4, text[4]
    // must still be 0x7F afterwards. Filling the rest with a non-zero byte means that a terminator
    // found below was written by the plug-in.
    std::vector<char> text(capacity + 1, '\x7F');
    if (!params()->value_to_text(plugin_, id, value, text.data(), capacity)) {
        return "<false>";
    }
    EXPECT_EQ(text[capacity], '\x7F') << "value_to_text wrote past its capacity";
    // Searches only within the capacity; without a terminator the result is all capacity
    // characters, next to the recorded failure.
    const auto end = std::find(text.begin(), text.begin() + capacity, '\0');
    EXPECT_NE(end, text.begin() + capacity) << "value_to_text left its text unterminated";
    return std::string(text.begin(), end);
}

}  // namespace clap_testing
