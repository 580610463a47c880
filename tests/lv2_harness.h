// What the LV2 tests share: the built plug-in binaries opened as a host opens
// them (the file loaded, lv2_descriptor looked up, instances made through the
// descriptor it answers), and the port numbers of the plug-in's description.
#pragma once

#include <lv2/core/lv2.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestModule.h"

namespace lv2_testing {

// The plug-in's URI and ports, as ostrel.lv2/ostrel.ttl declares them.
constexpr const char* kPluginUri = "urn:tarnwick:ostrel";
constexpr uint32_t kInputLeft = 0;
constexpr uint32_t kInputRight = 1;
constexpr uint32_t kOutputLeft = 2;
constexpr uint32_t kOutputRight = 3;
constexpr uint32_t kFirstControl = 4;  // then the six parameters in order
constexpr uint32_t kPortCount = 10;

using testing_support::BinaryUnderTest;

// The bundle's binary (AVX and FMA on a processor that has them) and a test
// build that always takes the portable kernel.
const std::vector<BinaryUnderTest>& binariesUnderTest();
// Every wide kernel, each in a binary of its own: the shipped one, the twins
// forced to the AVX-512 and the AVX kernel (on x86-64, unavailable where the
// processor lacks the instructions), and the portable one.
const std::vector<BinaryUnderTest>& kernelBinariesUnderTest();
// The folder that holds the built bundle ostrel.lv2 and nothing else: the
// value for LV2_PATH.
const char* bundleFolder();
// The bundle itself, with a closing slash, as a host passes it.
std::string bundlePath();

// The descriptor at index of the binary at path, loaded through the host's
// loader (ostrel::host::Lv2Library) once per process and kept loaded; null for an index the binary
// does not have. Fails the test when the file cannot be loaded or does not export lv2_descriptor.
const LV2_Descriptor* descriptorAt(const std::string& path, uint32_t index);
const LV2_Descriptor* ostrelDescriptor(const std::string& path);

// One plug-in instance, cleaned up when it goes. Its six controls are its
// own floats, connected at creation; the audio ports are left to the test.
class Instance {
public:
    explicit Instance(const LV2_Descriptor* descriptor, double sampleRate = 48000.0,
                      const LV2_Feature* const* features = nullptr);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    void connect(uint32_t port, void* data) const;
    void connectAudio(const float* inputLeft, const float* inputRight, float* outputLeft,
                      float* outputRight) const;
    void setControls(const std::array<float, 6>& values);
    void run(uint32_t frames) const;
    // The descriptor's activate and deactivate, where it has them.
    void activate() const;
    void deactivate() const;

    std::array<float, 6> controls{};

private:
    const LV2_Descriptor* descriptor_;
    LV2_Handle handle_;
};

}  // namespace lv2_testing
