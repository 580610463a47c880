#include "tests/lv2_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "host/DynamicLibrary.h"
#include "tests/support/TestModule.h"

namespace lv2_testing {

namespace {

using EntryFunction = const LV2_Descriptor* (*)(uint32_t);

EntryFunction entryOf(const std::string& path) {
    static std::map<std::string, EntryFunction> loaded;
    auto found = loaded.find(path);
    if (found != loaded.end()) {
        return found->second;
    }
    std::string error;
    void* handle = ostrel::host::loadLibrary(path, error);
    EXPECT_NE(handle, nullptr) << path << ": " << error;
    if (handle == nullptr) {
        return nullptr;
    }
    void* symbol = ostrel::host::findSymbol(handle, "lv2_descriptor");
    EXPECT_NE(symbol, nullptr) << path << " does not export lv2_descriptor";
    EntryFunction entry = nullptr;
    static_assert(sizeof(entry) == sizeof(symbol), "function and data pointers differ in size");
    std::memcpy(&entry, &symbol, sizeof(entry));
    loaded.emplace(path, entry);
    return entry;
}

// The Windows build names the binaries relative to the test program's
// folder, elsewhere by their full paths.
const std::string& shippedPath() {
    static const std::string path = testing_support::builtModulePath(OSTREL_LV2_BINARY_PATH);
    return path;
}

const std::string& portablePath() {
    static const std::string path =
        testing_support::builtModulePath(OSTREL_LV2_PORTABLE_BINARY_PATH);
    return path;
}

}  // namespace

const std::vector<BinaryUnderTest>& binariesUnderTest() {
    static const std::vector<BinaryUnderTest> binaries = {
        {"shipped", shippedPath().c_str()},
        {"portable", portablePath().c_str()},
    };
    return binaries;
}

const std::vector<BinaryUnderTest>& kernelBinariesUnderTest() {
    static const testing_support::KernelTwins twins{
        shippedPath(), testing_support::builtModulePath(OSTREL_LV2_AVX512_BINARY_PATH),
        testing_support::builtModulePath(OSTREL_LV2_AVX_BINARY_PATH), portablePath()};
    static const std::vector<BinaryUnderTest> binaries = [] {
        // Whether this processor runs each kernel, as for the VST 2 module
        // of the same kernel.
        std::vector<BinaryUnderTest> all;
        for (const testing_support::ModuleUnderTest& module :
             testing_support::kernelModulesUnderTest()) {
            all.push_back({module.kernel, twins.of(module).c_str(), module.unavailable});
        }
        return all;
    }();
    return binaries;
}

const char* bundleFolder() {
    static const std::string folder = testing_support::builtModulePath(OSTREL_LV2_BUNDLE_FOLDER);
    return folder.c_str();
}

std::string bundlePath() { return std::string(bundleFolder()) + "/ostrel.lv2/"; }

const LV2_Descriptor* descriptorAt(const std::string& path, uint32_t index) {
    EntryFunction entry = entryOf(path);
    return entry == nullptr ? nullptr : entry(index);
}

const LV2_Descriptor* ostrelDescriptor(const std::string& path) {
    const LV2_Descriptor* descriptor = descriptorAt(path, 0);
    EXPECT_NE(descriptor, nullptr) << path << ": no descriptor at index 0";
    return descriptor;
}

Instance::Instance(const LV2_Descriptor* descriptor, double sampleRate,
                   const LV2_Feature* const* features)
    : descriptor_(descriptor), handle_(nullptr) {
    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    if (descriptor_ == nullptr) {
        return;
    }
    const std::string bundle = bundlePath();
    handle_ = descriptor_->instantiate(descriptor_, sampleRate, bundle.c_str(),
                                       features == nullptr ? kNoFeatures : features);
    if (handle_ != nullptr) {
        for (uint32_t p = 0; p < 6; ++p) {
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
