/*
 * Asks LookdevRenderer::isSupported about the device of each back end in testBackends, one
 * parameterised case per back end, and expects a yes from each.
 */
#include "app/lookdev/renderer/LookdevRenderer.h"

#include "app/render/tests/renderFixtures.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

class LookdevRendererGl : public BackEndTest {};

TEST_P(LookdevRendererGl, TheDeviceIsSupported) {
    EXPECT_TRUE(LookdevRenderer::isSupported(rhi()));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevRendererGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
