/*
 * Checks how lowerPart turns part lines into per-strand sides, on three strands: one rooted on a
 * flat plane, one rooted off it and one of a single point. The fixture caches the strands on the
 * Scatter node ahead of the Part node. Lowerings of one graph share its LookInputs, so repeated
 * calls can return the same object.
 */
#include "gpu/PartInputs.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/LookInputs.h"
#include "gpu/LookNodeInputs.h"
#include "gpuFixtures.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;
using gputest::upright;

struct PartGraph {
    TestGraph g;
    uint32_t start = g.add("start", "Scatter");
    uint32_t part = g.add("part", "Part");
    LookInputs cache;
    std::shared_ptr<const ScalpMesh> plane = brushtest::flatPlane();

    PartGraph() {
        g.link(start, part);
        auto strands = upright({3, 3, 1});
        std::vector<StrandRoot>& roots = strands->roots.mutate(strands->arrayMutex);
        // Face -1 marks a root off the scalp; roots 0 and 2 share one place, so only the point
        // count sets them apart.
        roots[0] = {0, 0.2f, 0.2f};
        roots[1] = {-1, 0.0f, 0.0f};
        roots[2] = {0, 0.2f, 0.2f};
        g.cache(start, std::move(strands));
    }

    bool lower(const std::shared_ptr<const PartLines>& lines, LookNodeInputs& out,
               std::string& reason) {
        return lowerPart(cache, g.doc, part, lines, plane.get(), out, reason);
    }
};

TEST(PartInputsTest, SidesAwayFromTheGroomsPartLines) {
    PartGraph p;
    PartSet set;
    set.parts.push_back({"middle", {{0, 0.1f, 0.1f}, {1, 0.1f, 0.8f}}});
    const auto lines = std::make_shared<const PartLines>(set, *p.plane);
    ASSERT_FALSE(lines->names.empty());
    LookNodeInputs out;
    std::string reason;
    ASSERT_TRUE(p.lower(lines, out, reason)) << reason;
    // Four words a strand, the direction x, y, z and then the distance: words 3, 7 and 11 are the
    // distances of strands 0, 1 and 2.
    const std::vector<float>& sides = *out.part->sides;
    ASSERT_EQ(sides.size(), 3 * partSideWords);
    EXPECT_GE(sides[3], 0.0f) << "a root on the scalp has a distance";
    const float away = std::hypot(sides[0], sides[1], sides[2]);
    EXPECT_TRUE(std::abs(away - 1.0f) < 1e-5f || away == 0.0f);
    EXPECT_EQ(sides[7], -1.0f) << "a root off the scalp";
    EXPECT_EQ(sides[11], -1.0f) << "a one-point strand";
    EXPECT_EQ(out.part->longest, 1.0f);

    LookNodeInputs again;
    ASSERT_TRUE(p.lower(lines, again, reason)) << reason;
    // Pointers are compared: equal lines give the same object, null lines a new one.
    EXPECT_EQ(again.part, out.part);
    ASSERT_TRUE(p.lower(nullptr, again, reason)) << reason;
    EXPECT_NE(again.part, out.part) << "other part lines";
    EXPECT_EQ((*again.part->sides)[3], -1.0f) << "no lines: no side";
}

TEST(PartInputsTest, AnAutoPartWithoutItsFoundLinesRefuses) {
    PartGraph p;
    // Null lines are accepted above, but not once the parts come from "auto".
    p.g.doc.graph.nodeOperator(p.part).params().set("partsFrom", std::string("auto"));
    LookNodeInputs out;
    std::string reason;
    EXPECT_FALSE(p.lower(nullptr, out, reason));
    EXPECT_EQ(reason, "part keeps no parts found in the hair's flow for its result");
    PartGraph none;
    none.g.cache(none.start, nullptr);
    EXPECT_FALSE(none.lower(nullptr, out, reason));
    EXPECT_EQ(reason, "not evaluated");
}

} // namespace
} // namespace velloran::gpu
