#include "display/DisplayGeometry.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(DisplayGeometryVertexRgba, ColoursOfFourFloatsElseWhiteWithTheListedAlphas) {
    DisplayGeometry g;
    g.positions.assign(9, 0.0f);
    std::vector<float> out(12, -1.0f);
    g.colors = {0.1f, 0.2f, 0.3f, 0.9f, 0.4f, 0.5f, 0.6f, 0.9f, 0.7f, 0.8f, 0.9f, 0.9f};
    g.vertexRgba({0.25f, 0.5f}, out.data());
    EXPECT_EQ(out, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.25f, 0.4f, 0.5f, 0.6f, 0.5f, 0.7f, 0.8f,
                                       0.9f, 1.0f}));
    // Three floats of colour per vertex do not count as colours.
    g.colors.resize(9);
    g.vertexRgba({0.25f}, out.data());
    EXPECT_EQ(out, (std::vector<float>{1, 1, 1, 0.25f, 1, 1, 1, 1, 1, 1, 1, 1}));
    // No vertices: nothing written.
    std::vector<float> untouched(4, -1.0f);
    DisplayGeometry{}.vertexRgba({0.5f}, untouched.data());
    EXPECT_EQ(untouched, std::vector<float>(4, -1.0f));
}

} // namespace
} // namespace velloran
