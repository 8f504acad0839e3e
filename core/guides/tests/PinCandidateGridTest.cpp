#include "guides/detail/PinCandidateGrid.h"

#include "guides/detail/nearestPinsInTree.h"
#include "guides/tests/hierarchyFixtures.h"
#include "mesh/PointIndex.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace velloran::detail {
namespace {

// A waved 40 x 40 grid over [-1, 1]², so that cells hold the surface at every height.
ScalpMesh wavedScalp() {
    return testkit::gridScalp(
        40, 1.0f, [](float x, float y) { return 0.05f * std::sin(6.0f * x) * std::cos(5.0f * y); });
}

struct PinCase {
    std::string name;
    std::vector<Vec3f> pins;
    // Whether the grid answers at least nine in ten vertex queries.
    bool answersMost;
    // Whether the grid answers nothing at all.
    bool answersNone;
};

std::vector<PinCase> pinCases(const ScalpMesh& scalp) {
    const std::vector<Vec3f>& v = scalp.points();
    std::vector<PinCase> cases;
    // Lines of pins across the surface, as groomers lay them.
    std::vector<Vec3f> lines;
    for (int line = 0; line < 8; ++line)
        for (int k = 0; k < 12; ++k)
            lines.push_back(v[static_cast<std::size_t>((5 * line + 2) * 41 + 3 * k + 2)]);
    cases.push_back({"lines", lines, true, false});
    // Pins on a square lattice of vertices: queries at vertices between them tie.
    std::vector<Vec3f> lattice;
    for (int j = 0; j <= 40; j += 4)
        for (int i = 0; i <= 40; i += 4)
            lattice.push_back(v[static_cast<std::size_t>(j * 41 + i)]);
    cases.push_back({"lattice", lattice, false, false});
    // Pins in one corner, queried from across the surface.
    std::vector<Vec3f> corner;
    for (int k = 0; k < 30; ++k) {
        const int square = k * 37 % 100;
        corner.push_back(v[static_cast<std::size_t>(square / 10 * 41 + square % 10)]);
    }
    cases.push_back({"corner", corner, true, false});
    // Every pin twice: the nearest always tie.
    std::vector<Vec3f> doubled;
    for (int k = 0; k < 20; ++k) {
        doubled.push_back(v[static_cast<std::size_t>(k * 83 % v.size())]);
        doubled.push_back(doubled.back());
    }
    cases.push_back({"doubled", doubled, false, true});
    // The fewest pins a grid is built for, and one fewer.
    std::vector<Vec3f> seven(lines.begin(), lines.begin() + 7);
    cases.push_back({"seven", seven, false, false});
    cases.push_back({"six", {lines.begin(), lines.begin() + 6}, false, true});
    // A pin off the finite numbers.
    std::vector<Vec3f> nan = lines;
    nan[5].y = std::numeric_limits<float>::quiet_NaN();
    cases.push_back({"nan pin", nan, false, true});
    return cases;
}

// Vertices, then the centres and edge midpoints of the triangles, points lifted off the surface
// a little and far, a lattice through the box of the surface, the pins themselves, and points
// outside the grid or off the numbers.
std::vector<Vec3f> queries(const ScalpMesh& scalp, const std::vector<Vec3f>& pins) {
    const std::vector<Vec3f>& v = scalp.points();
    std::vector<Vec3f> q(v.begin(), v.end());
    for (const ScalpMesh::Triangle& t : scalp.triangles()) {
        const Vec3f& a = v[static_cast<std::size_t>(t[0])];
        const Vec3f& b = v[static_cast<std::size_t>(t[1])];
        const Vec3f& c = v[static_cast<std::size_t>(t[2])];
        q.push_back((a + b + c) / 3.0f);
        q.push_back((a + b) * 0.5f);
    }
    for (std::size_t i = 0; i < v.size(); i += 7)
        for (const float lift : {-0.3f, -0.01f, 1e-6f, 0.02f, 0.5f})
            q.push_back(v[i] + Vec3f{0, 0, lift});
    // Through the grid's box, in cells the surface misses as well as those it holds.
    for (float x = -1.0f; x <= 1.0f; x += 0.05f)
        for (float y = -1.0f; y <= 1.0f; y += 0.05f)
            for (const float z : {-0.045f, -0.02f, 0.0f, 0.02f, 0.045f})
                q.push_back({x, y, z});
    q.insert(q.end(), pins.begin(), pins.end());
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vec3f& p :
         {Vec3f{1e6f, 0, 0}, Vec3f{-1.0f, -1.0f, 1e-3f}, Vec3f{2.0f, 0, 0}, Vec3f{inf, 0, 0},
          Vec3f{0, -inf, 0}, Vec3f{std::numeric_limits<float>::quiet_NaN(), 0, 0}})
        q.push_back(p);
    return q;
}

// Wherever the grid answers, its pins and squared distances are the tree walk's to the bit;
// it answers most queries on the surface near lines or a corner of pins, and none where the
// nearest always tie or no grid can be built.
TEST(PinCandidateGrid, AnswersOnlyWithTheTreeWalksPins) {
    const ScalpMesh scalp = wavedScalp();
    for (const PinCase& c : pinCases(scalp)) {
        SCOPED_TRACE(c.name);
        const PointIndex index(c.pins);
        const PinCandidateGrid grid(index, c.pins, scalp.points());
        EXPECT_EQ(grid.empty(), c.answersNone && c.name != "doubled");
        std::size_t answered = 0, vertexAnswers = 0;
        const std::vector<Vec3f> q = queries(scalp, c.pins);
        for (std::size_t k = 0; k < q.size(); ++k) {
            std::size_t gridPins[flowPinsConsidered], treePins[flowPinsConsidered];
            float gridDistances[flowPinsConsidered], treeDistances[flowPinsConsidered];
            if (!grid.nearest(grid.lattice().cellOf(q[k]), q[k], gridPins, gridDistances))
                continue;
            ++answered;
            vertexAnswers += k < scalp.points().size();
            ASSERT_EQ(nearestPinsInTree(index, q[k], treePins, treeDistances), flowPinsConsidered);
            for (std::size_t j = 0; j < flowPinsConsidered; ++j) {
                EXPECT_EQ(gridPins[j], treePins[j]) << "query " << k << " rank " << j;
                EXPECT_EQ(std::memcmp(&gridDistances[j], &treeDistances[j], sizeof(float)), 0)
                    << "query " << k << " rank " << j << ": " << gridDistances[j]
                    << " != " << treeDistances[j];
            }
        }
        if (c.answersMost) {
            EXPECT_GE(10 * vertexAnswers, 9 * scalp.points().size());
        }
        if (c.answersNone)
            EXPECT_EQ(answered, 0u);
        else
            EXPECT_GT(answered, 0u);
    }
}

// The lists are built in parallel; the answers do not depend on the thread count.
TEST(PinCandidateGrid, SameAnswersAtOneAndEightThreads) {
    const ScalpMesh scalp = wavedScalp();
    const std::vector<Vec3f> pins = pinCases(scalp).front().pins;
    const PointIndex index(pins);
    const auto answers = [&](std::size_t threads) {
        setThreadCount(threads);
        const PinCandidateGrid grid(index, pins, scalp.points());
        std::vector<float> out;
        for (const Vec3f& q : queries(scalp, pins)) {
            std::size_t found[flowPinsConsidered];
            float distances[flowPinsConsidered];
            const bool answered = grid.nearest(grid.lattice().cellOf(q), q, found, distances);
            out.push_back(answered ? distances[flowPinsConsidered - 1] : -1.0f);
            out.push_back(answered ? static_cast<float>(found[0]) : -1.0f);
        }
        return out;
    };
    const std::vector<float> serial = answers(1);
    EXPECT_EQ(answers(8), serial);
    setThreadCount(0);
}

} // namespace
} // namespace velloran::detail
