/*
 * Runs the mesh cut on single strands that cross, touch or miss a box and compares the resulting
 * points. A cut shortens a strand in place: its point count stays, and the points are spread
 * evenly over the length that is left. Where nothing is left, they all collapse onto the root.
 */
#include "operators/cutStrandAtMesh.h"

#include "meshCutFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

TEST(cutStrandAtMesh, CutsAtTheFirstCrossingOfTheBoxByTheSideKept) {
    struct Case {
        std::string what;
        std::vector<float> xs;
        // The side that is kept: true keeps what lies in the mesh, false what lies outside it.
        bool inside;
        // Length taken off before the crossing, measured back along the strand.
        float offset;
        std::vector<float> expected;
    };
    // Strands along x through the box [-1, 1]^3 at y = 0.3, z = 0.2.
    const Case cases[] = {
        {"outside, going in: cut at the entry less the offset, evenly spaced",
         {-3.0f, -2.2f, -1.4f, -0.6f},
         false,
         0.5f,
         {-3.0f, -2.5f, -2.0f, -1.5f}},
        {"outside, rooted on the surface growing out: not cut",
         {1.0f, 1.5f, 2.0f},
         false,
         0.0f,
         {1.0f, 1.5f, 2.0f}},
        {"outside, rooted inside: collapsed", {0.0f, 0.7f, 1.4f}, false, 0.0f, {0, 0, 0}},
        {"outside, never reaching the box: unchanged",
         {-3.0f, -2.0f, -1.5f},
         false,
         0.0f,
         {-3.0f, -2.0f, -1.5f}},
        {"inside, leaving: cut at the exit",
         {0.0f, 0.6f, 1.2f, 1.8f},
         true,
         0.0f,
         {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
        {"inside, entirely inside: unchanged",
         {-0.5f, 0.2f, 0.9f},
         true,
         0.0f,
         {-0.5f, 0.2f, 0.9f}},
        {"inside, rooted on the hull: counts as outside and collapses",
         {1.0f, 0.5f, 0.0f},
         true,
         0.0f,
         {1.0f, 1.0f, 1.0f}},
        {"offset past the crossing: collapsed", {-3.0f, -2.0f, 0.0f}, false, 5.0f, {-3, -3, -3}},
        {"two crossings: the first",
         {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f},
         false,
         0.0f,
         {-3.0f, -2.5f, -2.0f, -1.5f, -1.0f}},
        {"one point: unchanged", {0.0f}, false, 0.0f, {0.0f}},
    };
    const auto box = meshcut::box(1.0f);
    for (const Case& c : cases) {
        // Built anew for each case because the cut changes the set it is given.
        StrandSet strands = meshcut::strandsAlongX({c.xs});
        cutStrandAtMesh(strands, 0, *box, c.inside, c.offset);
        // Stops here on a wrong count, as the loop below indexes by the expected size.
        ASSERT_EQ(strands.strandPointCount(0), c.expected.size()) << c.what;
        const Vec3f* p = strands.strandPoints(0);
        for (std::size_t j = 0; j < c.expected.size(); ++j) {
            EXPECT_NEAR(p[j].x, c.expected[j], 1e-5f) << c.what << ", point " << j;
            // Exact equality, since y and z are the same along the whole strand and re-spacing
            // must not disturb them.
            EXPECT_EQ(p[j].y, 0.3f) << c.what << ", point " << j;
            EXPECT_EQ(p[j].z, 0.2f) << c.what << ", point " << j;
        }
    }
}

} // namespace
} // namespace velloran
