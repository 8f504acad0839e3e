#include "app/lookdev/renderer/LookdevRenderer.h"

#include "LookdevRendererTestAccess.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// Run once per value by ctest, with the expectations in EXPECTED_POINT_SHADING and
// EXPECTED_HAIR_PATH.
TEST(LookdevRendererFromEnvironment, ReadsTheShadingAndPathSwitches) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("EXPECTED_POINT_SHADING"));
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("EXPECTED_HAIR_PATH"));
    LookdevRenderer renderer;
    const LookdevRendererTestAccess state(renderer);
    EXPECT_EQ(state.pointShading(), qgetenv("EXPECTED_POINT_SHADING") == "1");
    EXPECT_EQ(state.hairPath(), uint32_t(qgetenv("EXPECTED_HAIR_PATH").toUInt()));
}

} // namespace
} // namespace velloran::app
