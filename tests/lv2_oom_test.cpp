// Instantiation when memory runs out, as a host meets it: this program puts
// its own malloc in place of the C library's (failing_allocation.cpp), and
// the binary, which imports malloc, reaches it through the dynamic linker.
// The Nth allocation fails, for N = 1, 2, ... until instantiation succeeds;
// each failed one must answer null and give back every block it obtained.
#include <gtest/gtest.h>

#include <string>

#include "tests/failing_allocation.h"
#include "tests/lv2_harness.h"

namespace {

using lv2_testing::BinaryUnderTest;

class Lv2OutOfMemory : public ::testing::TestWithParam<BinaryUnderTest> {};

TEST_P(Lv2OutOfMemory, InstantiateAnswersNullAndKeepsNothing) {
    const LV2_Descriptor* descriptor = lv2_testing::ostrelDescriptor(GetParam().path);
    ASSERT_NE(descriptor, nullptr);
    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    const std::string bundle = lv2_testing::bundlePath();
    failing_allocation::expectCleanFailures([&] {
        LV2_Handle handle =
            descriptor->instantiate(descriptor, 48000.0, bundle.c_str(), kNoFeatures);
        if (handle == nullptr) {
            return false;
        }
        descriptor->cleanup(handle);
        return true;
    });
}

INSTANTIATE_TEST_SUITE_P(Kernels, Lv2OutOfMemory,
                         ::testing::ValuesIn(lv2_testing::binariesUnderTest()),
                         [](const ::testing::TestParamInfo<BinaryUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
