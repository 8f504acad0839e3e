/*
 * Tests whether a scalp mesh hides points from a camera, with answers worked out per grid cell and
 * cached. An instance is fixed to one mesh and camera: occluded fills its cache even though it is
 * const, and refreshVisibility returns the held instance while geometry and camera stay the same,
 * or a new one with an empty cache when they change. The concurrent tests share one instance
 * between eight threads and compare it with a serial run, both in its answers and in its count of
 * cached cells.
 */
#include "brush/ScalpVisibility.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velloran {
namespace {

// The point of the unit sphere nearest to an eye on the positive z axis.
const Vec3f front{0.0f, 0.0f, 1.0f};

ScalpVisibility fromEye(const Vec3f& eye) {
    // The view direction points from the eye to the origin, so the eye must not be the origin
    // itself. The last argument selects a perspective view; true would make it orthographic.
    return ScalpVisibility(brushtest::unitSphere(), eye, normalized(-eye), false);
}

TEST(ScalpVisibility, TheScalpHidesWhatLiesBehindIt) {
    EXPECT_FALSE(fromEye({0.0f, 0.0f, 5.0f}).occluded(front));
    EXPECT_TRUE(fromEye({0.0f, 0.0f, -5.0f}).occluded(front)) << "seen from behind the head";
    EXPECT_FALSE(fromEye({0.0f, 0.0f, 5.0f}).occluded({0.0f, 0.0f, 5.0f})) << "at the eye";
    EXPECT_TRUE(fromEye({0.0f, 0.0f, 5.0f}).occluded({0.0f, 0.0f, -1.5f}));

    const ScalpVisibility ortho(brushtest::unitSphere(), {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f},
                                true);
    EXPECT_FALSE(ortho.occluded(front));
    EXPECT_TRUE(ortho.occluded({0.0f, 0.0f, -1.0f}));
    // With the view along -z, the ray for this point starts at z = -20000 + 10000 = -10000. That
    // is already past the sphere, so nothing blocks it although the point is behind the head.
    EXPECT_FALSE(ortho.occluded({0.0f, 0.0f, -20000.0f}))
        << "rays start 10000 units back from the cell";
}

TEST(ScalpVisibility, NoMeshSeesEverything) {
    const ScalpVisibility none(nullptr, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, false);
    EXPECT_FALSE(none.occluded({0.0f, 0.0f, -1.0f}));
    // Without a mesh there is no scalp extent to divide, so the key is 0 and the cell size falls
    // back to 1.
    EXPECT_EQ(none.key(), 0u);
    EXPECT_EQ(none.cellSize(), 1.0f);
}

TEST(ScalpVisibility, CellsAreAHundredFiftiethOfTheScalpAndClampAtTheBorder) {
    const ScalpVisibility visibility = fromEye({0.0f, 0.0f, 5.0f});
    // The unit sphere's bounding box measures 2 on each axis, so its diagonal is sqrt(4 + 4 + 4),
    // about 3.46, and a cell is about 0.023 wide.
    const float diagonal = std::sqrt(12.0f);
    EXPECT_NEAR(visibility.cellSize(), diagonal / 150.0f, 1e-6f);
    // A coordinate has 21 bits, 0 to 2097151, with the origin at 1048576. That reaches about
    // 24,000 units either way at this cell size, so 1e9 is far outside and has to clamp instead of
    // wrapping round.
    const int64_t border = (int64_t{1} << 21) - 1;
    EXPECT_EQ(visibility.cellCoordinate(0.0f), int64_t{1} << 20);
    EXPECT_EQ(visibility.cellCoordinate(1e9f), border);
    EXPECT_EQ(visibility.cellCoordinate(-1e9f), 0);
    EXPECT_EQ(visibility.cellCoordinate(2e9f), border) << "far points share the border cells";
}

TEST(ScalpVisibility, AMovedCameraIsANewKey) {
    const ScalpVisibility still = fromEye({0.0f, 0.0f, 5.0f});
    still.occluded(front);
    EXPECT_EQ(still.cachedCells(), 1u);
    still.occluded(front);
    EXPECT_EQ(still.cachedCells(), 1u) << "the same cell is answered from the cache";

    // The next float above 5 is the smallest move the eye can make. Even that must change the key,
    // since answers cached for the old eye may not hold for the new one.
    const Vec3f nudged{0.0f, 0.0f, std::nextafter(5.0f, 6.0f)};
    const auto held = std::make_shared<const ScalpVisibility>(
        brushtest::unitSphere(), Vec3f{0.0f, 0.0f, 5.0f}, Vec3f{0.0f, 0.0f, -1.0f}, false);
    const auto moved =
        refreshVisibility(held, brushtest::unitSphere(), nudged, {0.0f, 0.0f, -1.0f}, false);
    EXPECT_NE(moved, held);
    EXPECT_NE(moved->key(), held->key());
    EXPECT_EQ(moved->cachedCells(), 0u);
}

TEST(ScalpVisibility, ASameGeometryScalpKeepsTheInstance) {
    const auto sphere = brushtest::unitSphere();
    const auto held = std::make_shared<const ScalpVisibility>(sphere, Vec3f{0.0f, 0.0f, 5.0f},
                                                              Vec3f{0.0f, 0.0f, -1.0f}, false);
    const auto copy = std::make_shared<const ScalpMesh>(sphere->points(), sphere->triangles());
    // A precondition of the test: the copy is another object, but its key, made from the same
    // points and triangles, is equal, and this key is what lets the instance be kept.
    ASSERT_EQ(copy->surfaceKey(), sphere->surfaceKey());
    EXPECT_EQ(refreshVisibility(held, copy, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, false), held);
    EXPECT_EQ(held->mesh(), sphere) << "the instance keeps the scalp object it holds";

    const auto bigger = brushtest::sphereScalp(2.0f, 12, 16);
    EXPECT_NE(refreshVisibility(held, bigger, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, false),
              held);
    // Losing the mesh drops the instance altogether; callers get null and not an instance that
    // sees everything.
    EXPECT_EQ(refreshVisibility(held, nullptr, {}, {}, false), nullptr);
}

TEST(ConcurrentScalpVisibility, ThreadsAgreeWithASerialRun) {
    const std::vector<Vec3f> points = brushtest::randomPoints(4000, 7, 1.6f);
    const ScalpVisibility serial = fromEye({1.0f, 2.0f, 5.0f});
    std::vector<float> expected(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        expected[i] = serial.occluded(points[i]) ? 1.0f : 0.0f;
    const auto hidden = std::count(expected.begin(), expected.end(), 1.0f);
    // Both answers must occur among the points, or agreement between the threads would prove
    // little.
    ASSERT_GT(hidden, 0);
    ASSERT_LT(hidden, static_cast<std::ptrdiff_t>(points.size()));

    const ScalpVisibility shared = fromEye({1.0f, 2.0f, 5.0f});
    const auto answers = brushtest::answersFromEightThreads(
        points, [&](const Vec3f& p) { return shared.occluded(p) ? 1.0f : 0.0f; });
    for (std::size_t t = 0; t < answers.size(); ++t)
        EXPECT_EQ(answers[t], expected) << "thread " << t;
    // Threads that race to the same cell may both work it out, but it must be counted once.
    EXPECT_EQ(shared.cachedCells(), serial.cachedCells());
}

// More cells than the lock-free table holds, so many go to the shards: every cell is entered
// once, and the answers do not depend on which store holds a cell or on the order of asking.
TEST(ConcurrentScalpVisibility, CellsBeyondTheTableAreAnsweredAlike) {
    const ScalpVisibility first = fromEye({1.0f, 2.0f, 5.0f});
    const int side = 60;
    const float step = first.cellSize();
    std::vector<Vec3f> centres;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            for (int z = 0; z < side; ++z)
                centres.push_back(
                    Vec3f{x - side / 2 + 0.5f, y - side / 2 + 0.5f, z - side / 2 + 0.5f} * step);
    std::vector<float> forwards(centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i)
        forwards[i] = first.occluded(centres[i]) ? 1.0f : 0.0f;
    EXPECT_EQ(first.cachedCells(), centres.size());
    const auto hidden = std::count(forwards.begin(), forwards.end(), 1.0f);
    EXPECT_GT(hidden, 0);
    EXPECT_LT(hidden, static_cast<std::ptrdiff_t>(centres.size()));

    const ScalpVisibility second = fromEye({1.0f, 2.0f, 5.0f});
    // Counts down from the last index to 0; testing before the decrement keeps the unsigned index
    // from wrapping. A fresh instance asked in reverse fills its stores in another order.
    for (std::size_t i = centres.size(); i-- > 0;)
        ASSERT_EQ(second.occluded(centres[i]) ? 1.0f : 0.0f, forwards[i]) << "cell " << i;

    const ScalpVisibility shared = fromEye({1.0f, 2.0f, 5.0f});
    const auto answers = brushtest::answersFromEightThreads(
        centres, [&](const Vec3f& p) { return shared.occluded(p) ? 1.0f : 0.0f; });
    for (std::size_t t = 0; t < answers.size(); ++t)
        EXPECT_EQ(answers[t], forwards) << "thread " << t;
    EXPECT_EQ(shared.cachedCells(), centres.size());
}

TEST(ScalpVisibility, TheFarBorderCellIsCachedOnce) {
    const ScalpVisibility visibility = fromEye({0.0f, 0.0f, 5.0f});
    const Vec3f far{2e9f, 2e9f, 2e9f};
    // All three coordinates clamp to 2097151, the highest cell there is. Its entry must be found
    // again by the second call like that of an ordinary cell.
    EXPECT_FALSE(visibility.occluded(far));
    EXPECT_FALSE(visibility.occluded(far));
    EXPECT_EQ(visibility.cachedCells(), 1u);
}

} // namespace
} // namespace velloran
