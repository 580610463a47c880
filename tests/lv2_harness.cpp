/*
 * Opens the built plug-in binaries through the host's loader and drives single plug-in instances
 * for the tests. A path goes to libraryOf, descriptorAt asks the library it returns for a
 * descriptor, and an Instance made from that descriptor holds the plug-in's handle until it is
 * destroyed. The constructor connects the controls; a test must connect the audio ports itself
 * before it runs frames. The calls that use the handle expect a created instance, so a test
 * asserts the Instance first.
 */
#include "tests/lv2_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/Lv2Library.h"
#include "tests/support/FormatBinaries.h"
#include "tests/support/LoadedOnce.h"
#include "tests/support/TestModule.h"

namespace lv2_testing {

namespace {

const ostrel::host::Lv2Library* libraryOf(const std::string& path) {
    std::string error;
    // The expectation below records a failure without ending the test, so null can be returned and
    // callers must check for it.
    const ostrel::host::Lv2Library* library =
        testing_support::loadedOnce<ostrel::host::Lv2Library>(path, error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}

// The Windows build names the binaries relative to the test program's
// folder, elsewhere by their full paths.
const testing_support::FormatBinaries& builtBinaries() {
    static const testing_support::FormatBinaries binaries(
        OSTREL_LV2_BINARY_PATH, OSTREL_LV2_AVX512_BINARY_PATH, OSTREL_LV2_AVX_BINARY_PATH,
        OSTREL_LV2_PORTABLE_BINARY_PATH);
    return binaries;
}

}  // namespace

const std::vector<BinaryUnderTest>& binariesUnderTest() {
    return builtBinaries().shippedAndPortable();
}

const std::vector<BinaryUnderTest>& kernelBinariesUnderTest() { return builtBinaries().kernels(); }

const char* bundleFolder() {
    // Static, because the pointer returned below must stay valid after the function ends.
    static const std::string folder = testing_support::builtModulePath(OSTREL_LV2_BUNDLE_FOLDER);
    return folder.c_str();
}

std::string bundlePath() { return std::string(bundleFolder()) + "/ostrel.lv2/"; }

const LV2_Descriptor* descriptorAt(const std::string& path, uint32_t index) {
    const ostrel::host::Lv2Library* library = libraryOf(path);
    return library == nullptr ? nullptr : library->descriptor(index);
}

const LV2_Descriptor* ostrelDescriptor(const std::string& path) {
    const LV2_Descriptor* descriptor = descriptorAt(path, 0);
    EXPECT_NE(descriptor, nullptr) << path << ": no descriptor at index 0";
    return descriptor;
}

Instance::Instance(const LV2_Descriptor* descriptor, double sampleRate,
                   const LV2_Feature* const* features)
    : descriptor_(descriptor), handle_(nullptr) {
    // LV2 ends a feature list with a null entry, so having no features means a list holding that
    // entry alone.
    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    if (descriptor_ == nullptr) {
        return;
    }
    const std::string bundle = bundlePath();
    handle_ = descriptor_->instantiate(descriptor_, sampleRate, bundle.c_str(),
                                       features == nullptr ? kNoFeatures : features);
    if (handle_ != nullptr) {
        for (uint32_t p = 0; p < 6; ++p) {
            // The plug-in is given the address of each element, ports 4 to 9 for controls 0 to 5.
            // Later writes to controls therefore reach the next run without reconnecting, and the
            // Instance must stay where it is.
            descriptor_->connect_port(handle_, kFirstControl + p, &controls[p]);
        }
    }
}

Instance::~Instance() {
    if (handle_ != nullptr) {
        descriptor_->cleanup(handle_);
    }
}

void Instance::connect(uint32_t port, void* data) const {
    descriptor_->connect_port(handle_, port, data);
}

void Instance::connectAudio(const float* inputLeft, const float* inputRight, float* outputLeft,
                            float* outputRight) const {
    // LV2 passes every buffer as void*; the plug-in only reads the inputs.
    connect(kInputLeft, const_cast<float*>(inputLeft));
    connect(kInputRight, const_cast<float*>(inputRight));
    connect(kOutputLeft, outputLeft);
    connect(kOutputRight, outputRight);
}

void Instance::setControls(const std::array<float, 6>& values) { controls = values; }

void Instance::run(uint32_t frames) const { descriptor_->run(handle_, frames); }

void Instance::activate() const {
    // LV2 lets a descriptor leave activate and deactivate null.
    if (descriptor_->activate != nullptr) {
        descriptor_->activate(handle_);
    }
}

void Instance::deactivate() const {
    if (descriptor_->deactivate != nullptr) {
        descriptor_->deactivate(handle_);
    }
}

}  // namespace lv2_testing
