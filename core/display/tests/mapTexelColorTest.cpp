/*
 * Checks when a map texel is shown as one grey channel and when as its first three values.
 */
#include "display/mapTexelColor.h"

#include "display/DisplayInputs.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(mapTexelColor, GreyOfOneChannelOnlyForFourChannelsAndOneLetter) {
    const std::array<float, 4> texel{0.1f, 0.2f, 0.3f, 0.4f};
    const struct {
        int32_t channels;
        const char* channel;
        Vec3f rgb;
    } cases[] = {
        {4, "r", {0.1f, 0.1f, 0.1f}}, {4, "g", {0.2f, 0.2f, 0.2f}}, {4, "b", {0.3f, 0.3f, 0.3f}},
        {4, "a", {0.4f, 0.4f, 0.4f}}, {4, "x", {0.1f, 0.1f, 0.1f}}, {4, "rgb", {0.1f, 0.2f, 0.3f}},
        {4, "", {0.1f, 0.2f, 0.3f}},  {1, "g", {0.1f, 0.2f, 0.3f}}, {3, "a", {0.1f, 0.2f, 0.3f}},
    };
    for (const auto& c : cases) {
        ScalpMapView view;
        view.channels = c.channels;
        view.channel = c.channel;
        EXPECT_EQ(mapTexelColor(view, texel), c.rgb) << c.channels << " '" << c.channel << "'";
    }
}

} // namespace
} // namespace velloran
