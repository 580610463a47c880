#include <gtest/gtest.h>

#include "host/EffectInstance.h"
#include "host/ModuleLibrary.h"
#include "host/RecordingHost.h"

TEST(Smoke, LoadsAndNames) {
    std::string error;
    auto module = host::ModuleLibrary::open(OSTREL_MODULE_PATH, error);
    ASSERT_TRUE(module) << error;
    host::EffectInstance effect(module->entry()(host::RecordingHost::callback));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect.effectName(), "Ostrel (Optimized)");
    EXPECT_EQ(effect.parameterDisplay(0), "0.000000");
    EXPECT_EQ(effect.programName(), "Subtle");
}
