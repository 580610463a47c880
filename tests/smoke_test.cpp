// The first thing a host does: load, instantiate, ask for a name, close.
#include <gtest/gtest.h>

#include "tests/support/TestModule.h"

TEST(Smoke, LoadsNamesAndCloses) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect.effectName(), "Ostrel (Optimized)");
    EXPECT_EQ(effect.parameterDisplay(0), "0.000000");
    EXPECT_EQ(effect.programName(), "Subtle");
    EXPECT_EQ(effect.close(), 1);
}
