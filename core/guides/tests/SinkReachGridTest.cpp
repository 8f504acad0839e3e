#include "guides/detail/SinkReachGrid.h"

#include "guides/FlowField.h"
#include "guides/tests/hierarchyFixtures.h"
#include "guides/tests/sinkEdgePoints.h"
#include "mesh/noDistanceLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velloran::detail {
namespace {

struct ScalpCase {
    std::string name;
    ScalpMesh scalp;
};

std::vector<ScalpCase> scalpCases() {
    std::vector<ScalpCase> cases;
    cases.push_back({"waved", testkit::gridScalp(40, 1.0f, [](float x, float y) {
                         return 0.05f * std::sin(6.0f * x) * std::cos(5.0f * y);
                     })});
    // Normals turning by up to 40 degrees across the surface, so cells' axes differ.
    cases.push_back({"dome", testkit::curvedScalp(24)});
    return cases;
}

// Sinks of several sizes across the surface, some overlapping, one reaching all of it.
FlowSet sinksOn(const ScalpMesh& scalp) {
    const auto at = [&](float x, float y) {
        return scalp.closestPoint({x, y, 0.0f}, kNoDistanceLimit).location;
    };
    FlowSet flow;
    const float radii[] = {0.05f, 0.1f, 0.2f, 0.4f, 0.02f, 0.13f};
    for (int k = 0; k < 12; ++k) {
        const float x = -0.8f + 0.3f * static_cast<float>(k % 6);
        const float y = k < 6 ? -0.4f : 0.35f;
        flow.sinks.push_back({at(x, y), 30.0f * static_cast<float>(k), radii[k % 6]});
    }
    flow.sinks.push_back({at(0.1f, 0.0f), 90.0f, 1.5f});
    return flow;
}

Vec3f surfaceNormal(const ScalpMesh& scalp, const Vec3f& p) {
    return normalized(scalp.closestPoint(p, kNoDistanceLimit).normal);
}

// Vertices, triangle centres, rings of points a few ulps either side of each sink's radius
// across its normal, points above the sinks along their normals, and points off the surface's
// box or off the numbers.
std::vector<Vec3f> queries(const ScalpMesh& scalp, const FlowField& field) {
    const std::vector<Vec3f>& v = scalp.points();
    std::vector<Vec3f> q(v.begin(), v.end());
    for (const ScalpMesh::Triangle& t : scalp.triangles())
        q.push_back((v[static_cast<std::size_t>(t[0])] + v[static_cast<std::size_t>(t[1])] +
                     v[static_cast<std::size_t>(t[2])]) /
                    3.0f);
    // The points beyond the radius are reached only across normals leaning towards the sink.
    const std::vector<Vec3f> edges = testkit::sinkEdgePoints(field, 8, 24, {1.15f, 1.3f, 1.6f});
    q.insert(q.end(), edges.begin(), edges.end());
    for (std::size_t s = 0; s < field.sinkPositions().size(); ++s) {
        const Vec3f& n = field.sinkNormals()[s];
        const Vec3f t = normalized(anyPerpendicular(n));
        for (const float lift : {0.02f, 0.3f})
            q.push_back(field.sinkPositions()[s] + n * lift + t * (0.5f * field.sinkRadii()[s]));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vec3f& p : {Vec3f{3.0f, 0, 0}, Vec3f{0, 0, -2.0f}, Vec3f{nan, 0, 0}})
        q.push_back(p);
    return q;
}

// The normals a query is asked across: the surface's first, then flipped, zero, off the
// numbers, and tilted by 10 to 60 degrees two ways.
std::vector<Vec3f> normalsAt(const ScalpMesh& scalp, const Vec3f& p) {
    const Vec3f n = surfaceNormal(scalp, p);
    const Vec3f t1 = normalized(anyPerpendicular(n));
    const Vec3f t2 = cross(n, t1);
    std::vector<Vec3f> normals = {n, -n, Vec3f{},
                                  Vec3f{std::numeric_limits<float>::quiet_NaN(), 0, 0}};
    for (const float degrees : {10.0f, 25.0f, 40.0f, 60.0f})
        for (const Vec3f& t : {t1, t2})
            normals.push_back(normalized(n + t * std::tan(degrees * 0.017453292f)));
    return normals;
}

// Wherever the grid answers, every sink that acts on the query across the normal (by the
// field's own per-sink query) is in the list, in ascending order; the grid answers most points
// on the surface and leaves most sinks out of them.
TEST(SinkReachGrid, ListsEverySinkThatActs) {
    for (const ScalpCase& c : scalpCases()) {
        const ScalpMesh& scalp = c.scalp;
        const FlowField field(sinksOn(scalp), scalp);
        const std::vector<Vec3f>& centres = field.sinkPositions();
        const std::vector<float>& radii = field.sinkRadii();
        ASSERT_EQ(centres.size(), 13u);
        std::vector<Vec3f> vertexNormals;
        for (const Vec3f& p : scalp.points())
            vertexNormals.push_back(surfaceNormal(scalp, p));
        const std::pair<std::string, CellLattice> lattices[] = {
            {"own", SinkReachGrid::latticeFor(radii, scalp.points())},
            {"fine", CellLattice(scalp.points(), 0.02, 1 << 18)},
            {"coarse", CellLattice(scalp.points(), 0.4, 1 << 18)}};
        const std::vector<Vec3f> q = queries(scalp, field);
        for (const auto& [name, lattice] : lattices) {
            SCOPED_TRACE(c.name + " " + name);
            const SinkReachGrid grid(lattice, centres, radii, scalp.points(), vertexNormals);
            ASSERT_FALSE(grid.empty());
            std::size_t surfaceAnswers = 0, listed = 0, acting = 0;
            for (std::size_t k = 0; k < q.size(); ++k) {
                const std::vector<Vec3f> normals = normalsAt(scalp, q[k]);
                for (std::size_t j = 0; j < normals.size(); ++j) {
                    std::span<const uint32_t> sinks;
                    if (!grid.sinksNear(lattice.cellOf(q[k]), normals[j], sinks))
                        continue;
                    ASSERT_TRUE(std::is_sorted(sinks.begin(), sinks.end()));
                    if (k < scalp.points().size() && j == 0) {
                        ++surfaceAnswers;
                        listed += sinks.size();
                    }
                    for (std::size_t s = 0; s < centres.size(); ++s) {
                        float w = 0.0f;
                        field.sinkInfluence(s, q[k], normals[j], w);
                        if (w <= 0.0f)
                            continue;
                        ++acting;
                        EXPECT_TRUE(std::binary_search(sinks.begin(), sinks.end(), s))
                            << "sink " << s << " at query " << k << " (" << q[k].x << ", " << q[k].y
                            << ", " << q[k].z << ") across normal " << j;
                    }
                }
            }
            EXPECT_GT(acting, 0u);
            EXPECT_GE(10 * surfaceAnswers, 9 * scalp.points().size());
            if (name != "coarse") {
                // The sink over all of the surface and a few others.
                EXPECT_LT(listed, 4 * surfaceAnswers);
            }
        }
    }
}

// Off the lattice, without a lattice and with a centre off the numbers the grid cannot tell,
// and leaves the caller's list alone.
TEST(SinkReachGrid, AnswersNothingWhereItCannotTell) {
    const ScalpMesh scalp = scalpCases().front().scalp;
    const std::vector<Vec3f> normals(scalp.points().size(), Vec3f{0, 0, 1});
    const std::vector<Vec3f> centres = {{0, 0, 0}, {0.5f, 0.5f, 0}};
    const std::vector<float> radii = {0.1f, 0.2f};
    const CellLattice lattice = SinkReachGrid::latticeFor(radii, scalp.points());
    const uint32_t held[] = {7};
    const auto answers = [&](const SinkReachGrid& grid, const Vec3f& p) {
        std::span<const uint32_t> sinks = held;
        const bool answered = grid.sinksNear(lattice.cellOf(p), Vec3f{0, 0, 1}, sinks);
        EXPECT_TRUE(answered || (sinks.data() == held && sinks.size() == 1));
        return answered;
    };
    const SinkReachGrid grid(lattice, centres, radii, scalp.points(), normals);
    EXPECT_TRUE(answers(grid, {0.1f, 0.1f, 0.0f}));
    EXPECT_FALSE(answers(grid, {1.5f, 0.1f, 0.0f}));
    EXPECT_FALSE(answers(grid, {0.1f, 0.1f, 0.5f}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vec3f> badCentres = {{0, 0, 0}, {nan, 0.5f, 0}};
    for (const SinkReachGrid& none :
         {SinkReachGrid{}, SinkReachGrid(CellLattice{}, centres, radii, scalp.points(), normals),
          SinkReachGrid(lattice, badCentres, radii, scalp.points(), normals)}) {
        EXPECT_TRUE(none.empty());
        EXPECT_FALSE(answers(none, {0.1f, 0.1f, 0.0f}));
    }
}

} // namespace
} // namespace velloran::detail
