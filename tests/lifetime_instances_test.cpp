// Many instances from one loaded module: each created, used and closed, with
// the heap back where it was once all are closed. Under the sanitized build
// the leak checker watches as well; under Valgrind see lifetime_memcheck_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/Descriptor.h"
#include "frame/Opcodes.h"
#include "host/HostCallback.h"
#include "tests/support/HeapUsage.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using testing_support::ModuleUnderTest;

constexpr int kInstances = 10000;
// The C allocator's own bookkeeping moves a little as blocks are freed and
// merged; one byte kept per instance would already be 10,000.
constexpr size_t kHeapSlack = 4096;

using testing_support::heapInUse;

intptr_t closeEffect(AEffect* effect) {
    return effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

class Lifetime : public ::testing::TestWithParam<ModuleUnderTest> {
protected:
    ostrel::host::EntryFunction entry() const {
        return testing_support::loadedModule(GetParam().path).entry();
    }
    // A few instances first, alive at once, so that what the C runtime sets
    // up on first use, and the blocks its allocator caches per thread once
    // they are freed, are there before the heap is watched.
    void warmUp() const {
        AEffect* effects[16] = {};
        for (AEffect*& effect : effects) {
            effect = entry()(ostrel::host::HostCallback::callback);
            ASSERT_NE(effect, nullptr);
        }
        for (AEffect* effect : effects) {
            ASSERT_EQ(closeEffect(effect), 1);
        }
    }
};

TEST_P(Lifetime, TenThousandInstancesOneAfterAnother) {
    warmUp();
    float input[9] = {0.5f, -0.5f, 1.0f, -1.0f, 0.1f, 2.0f, -4.0f, 0.0f, 0.5f};
    float output0[9] = {};
    float output1[9] = {};
    float* inputs[2] = {input, input};
    float* outputs[2] = {output0, output1};
    const size_t before = heapInUse();
    for (int i = 0; i < kInstances; ++i) {
        AEffect* effect = entry()(ostrel::host::HostCallback::callback);
        ASSERT_NE(effect, nullptr) << "instance " << i;
        ASSERT_EQ(effect->magic, kEffectMagic) << "instance " << i;
        effect->setParameter(effect, 4, 0.25f);
        ASSERT_EQ(effect->getParameter(effect, 4), 0.25f) << "instance " << i;
        effect->processReplacing(effect, inputs, outputs, 9);
        ASSERT_EQ(closeEffect(effect), 1) << "instance " << i;
    }
    EXPECT_LE(heapInUse(), before + kHeapSlack)
        << "bytes in use after " << kInstances << " instances were created and closed";
}

TEST_P(Lifetime, TenThousandInstancesAliveAtOnceKeepTheirOwnState) {
    warmUp();
    std::vector<AEffect*> effects;
    effects.reserve(kInstances);
    std::vector<AEffect*> sorted;
    sorted.reserve(kInstances);
    const size_t before = heapInUse();
    for (int i = 0; i < kInstances; ++i) {
        AEffect* effect = entry()(ostrel::host::HostCallback::callback);
        ASSERT_NE(effect, nullptr) << "instance " << i;
        // A value of each instance's own, exact in single precision.
        effect->setParameter(effect, 4, static_cast<float>(i) / 16384.0f);
        effects.push_back(effect);
    }
    sorted = effects;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "two instances share a descriptor";
    for (int i = 0; i < kInstances; ++i) {
        AEffect* effect = effects[static_cast<size_t>(i)];
        ASSERT_EQ(effect->getParameter(effect, 4), static_cast<float>(i) / 16384.0f)
            << "instance " << i << " sees another's parameter";
        ASSERT_EQ(effect->getParameter(effect, 0), 0.5f) << "instance " << i;
    }
    // Closed in an order unlike that of creation: odd ones last to first, then even ones.
    for (int i = kInstances - 1; i >= 0; --i) {
        if (i % 2 == 1) {
            ASSERT_EQ(closeEffect(effects[static_cast<size_t>(i)]), 1) << "instance " << i;
        }
    }
    for (int i = 0; i < kInstances; i += 2) {
        ASSERT_EQ(closeEffect(effects[static_cast<size_t>(i)]), 1) << "instance " << i;
    }
    EXPECT_LE(heapInUse(), before + kHeapSlack)
        << "bytes in use after " << kInstances << " live instances were closed";
}

INSTANTIATE_TEST_SUITE_P(Modules, Lifetime,
                         ::testing::ValuesIn(testing_support::modulesUnderTest()),
                         [](const ::testing::TestParamInfo<ModuleUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
