/*
 * Checks the camera solve that starts from landmark pairs, where side 0 holds photo points and
 * side 1 mesh points. Synthetic scenes with a known camera supply the pairs, so pose, focal length
 * and residuals can be compared with the truth. Other tests cover the messages for unsolvable
 * input, the rule for when the focal length is held, and the outlier pass that flags pairs without
 * changing the camera. A final test runs solves on several threads and expects the same bits as
 * one after another.
 */
#include "reference/solveReferenceCamera.h"

#include "syntheticCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using testkit::largestDifference;
using testkit::photoHeight;
using testkit::photoWidth;
using testkit::trueFocal;

// The scene's coordinates are exact in single precision, so turning them into float landmarks adds
// no error of its own.
MarkerPairs fixtureLandmarks(std::size_t count) {
    return testkit::landmarksOf(testkit::axisAlignedScene(count).pairs);
}

// Shortens the calls below: the photo height is fixed and the sixth argument is null.
CameraSolve solve(const MarkerPairs& landmarks, double focalGuess, bool fixFocal,
                  bool rejectOutliers, double width = photoWidth) {
    return solveReferenceCamera(landmarks, width, photoHeight, focalGuess, fixFocal, nullptr,
                                rejectOutliers);
}

// An unsolved result must carry nothing that could pass for a camera: identity rotation, zero
// sizes and empty lists. Status and pair count are left to the caller, since they are filled in
// even then.
void expectUnsolved(const CameraSolve& result, const std::string& what) {
    EXPECT_FALSE(result.solved) << what;
    EXPECT_FALSE(result.focalSolved) << what;
    EXPECT_EQ(result.camera.rotation, identityMat3d()) << what;
    EXPECT_EQ(result.camera.focalPx, 0.0) << what;
    EXPECT_EQ(result.camera.imageWidth, 0.0) << what;
    EXPECT_EQ(result.rmsError, 0.0) << what;
    EXPECT_TRUE(result.residuals.empty()) << what;
    EXPECT_TRUE(result.projected.empty()) << what;
    EXPECT_TRUE(result.outliers.empty()) << what;
}

TEST(solveReferenceCamera, RecoversTheFixtureCamera) {
    const testkit::SyntheticScene scene = testkit::axisAlignedScene();
    const MarkerPairs landmarks = testkit::landmarksOf(scene.pairs);
    struct Case {
        std::string what;
        double guess;
        bool fixFocal;
    };
    // The free solve starts from a guess of 5555 and has to find the true focal length itself. The
    // fixed one is given the true value and must leave it alone.
    for (const Case& c : {Case{"free", 5555, false}, Case{"fixed", trueFocal, true}}) {
        const CameraSolve result = solve(landmarks, c.guess, c.fixFocal, true);
        ASSERT_TRUE(result.solved) << c.what << ": " << result.status;
        EXPECT_EQ(result.status, "") << c.what;
        EXPECT_EQ(result.pairCount, 12u) << c.what;
        EXPECT_EQ(result.focalSolved, !c.fixFocal) << c.what;
        if (c.fixFocal) {
            // A held focal length has to come back bit for bit, not just within the tolerance
            // below.
            EXPECT_EQ(result.camera.focalPx, trueFocal) << c.what;
        }
        EXPECT_NEAR(result.camera.focalPx, trueFocal, trueFocal * 1e-6) << c.what;
        EXPECT_LT(largestDifference(result.camera.rotation, scene.pose.rotation), 1e-9) << c.what;
        EXPECT_LT(length(result.camera.position - scene.pose.position), 1e-8) << c.what;
        EXPECT_EQ(result.camera.imageWidth, photoWidth) << c.what;
        EXPECT_EQ(result.camera.imageHeight, photoHeight) << c.what;
        EXPECT_EQ(result.camera.principalOffsetX, 0.0) << c.what;
        EXPECT_EQ(result.camera.principalOffsetY, 0.0) << c.what;
        EXPECT_LT(result.rmsError, 1e-6) << c.what;
        ASSERT_EQ(result.residuals.size(), 12u) << c.what;
        ASSERT_EQ(result.projected.size(), 12u) << c.what;
        // Residuals and projected points follow the order of the input pairs.
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_LT(result.residuals[i], 1e-6) << c.what << " " << i;
            EXPECT_NEAR(result.projected[i].first, scene.pairs[i].imageX, 1e-6) << c.what;
            EXPECT_NEAR(result.projected[i].second, scene.pairs[i].imageY, 1e-6) << c.what;
        }
        // The outlier pass ran here, and exact pairs must not be flagged by it.
        EXPECT_EQ(result.outliers, std::vector<bool>(12, false)) << c.what;
    }
}

TEST(solveReferenceCamera, ReportsWhyNoCameraIsSolved) {
    MarkerPairs unmatched = fixtureLandmarks(3);
    // Side 0 now has four points and side 1 three. Only points present on both sides count as
    // pairs, so the count stays 3.
    unmatched.add(0, photoPoint(5, 5));
    MarkerPairs line;
    for (int i = 0; i < 6; ++i) {
        line.add(0, photoPoint(100.0f + 50.0f * static_cast<float>(i), 300));
        // Only x changes between the mesh points, so they lie on one line, although six pairs
        // would otherwise be enough.
        line.add(1, {{-1, 0, 0}, {static_cast<float>(i), 1, 2}, 0});
    }
    struct Case {
        std::string what;
        MarkerPairs landmarks;
        double width;
        double guess;
        bool fixFocal;
        std::size_t pairs;
        std::string status;
    };
    // The order of the checks shows in the status. A missing size is reported first, even without
    // pairs, then too few pairs, then an unknown focal length. Holding the focal length at a guess
    // of 0 fails even with 12 pairs, because holding it rules out solving for it.
    const std::vector<Case> cases = {
        {"no size", fixtureLandmarks(12), 0, trueFocal, false, 12, "the photo's size is unknown"},
        {"no size and no pairs", {}, -1, 0, false, 0, "the photo's size is unknown"},
        {"two pairs", fixtureLandmarks(2), photoWidth, trueFocal, false, 2,
         "4 landmark pairs line the camera up (2 placed)"},
        {"an unmatched photo point", unmatched, photoWidth, trueFocal, false, 3,
         "4 landmark pairs line the camera up (3 placed)"},
        {"five without a guess", fixtureLandmarks(5), photoWidth, 0, false, 5,
         "the focal length is unknown: place 6 pairs to solve it"},
        {"held without a guess", fixtureLandmarks(12), photoWidth, 0, true, 12,
         "the focal length is unknown: place 6 pairs to solve it"},
        {"the solver's message", line, photoWidth, 0, false, 6,
         "the points on the mesh lie on a line: pick points spread over the mesh"},
    };
    for (const Case& c : cases) {
        const CameraSolve result = solveReferenceCamera(c.landmarks, c.width, photoHeight, c.guess,
                                                        c.fixFocal, nullptr, true);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.pairCount, c.pairs) << c.what;
        expectUnsolved(result, c.what);
    }
}

TEST(solveReferenceCamera, FewerThanSixPairsHoldTheGuess) {
    const CameraSolve result = solve(fixtureLandmarks(5), trueFocal, false, true);
    ASSERT_TRUE(result.solved) << result.status;
    // The focal length was not asked to be held, but five pairs are too few to solve it, so the
    // guess is used as it is.
    EXPECT_FALSE(result.focalSolved);
    EXPECT_EQ(result.camera.focalPx, trueFocal);
    EXPECT_LT(result.rmsError, 1e-6);
    EXPECT_EQ(result.outliers, std::vector<bool>(5, false));
}

TEST(solveReferenceCamera, TheOutlierPassFlagsAMisplacedPhotoPoint) {
    // Held at the true focal length the leave-one-out solves of the good pairs are exact, so
    // only the misplaced pair stands out, whichever it is.
    for (std::size_t moved = 0; moved < 8; ++moved) {
        MarkerPairs landmarks = fixtureLandmarks(8);
        // Moves one photo point 80 pixels sideways and leaves its mesh point in place.
        landmarks.sides[0][moved].position.x += 80.0f;
        // The two solves differ only in the outlier pass, so any difference between them comes
        // from it.
        const CameraSolve plain = solve(landmarks, trueFocal, true, false);
        const CameraSolve checked = solve(landmarks, trueFocal, true, true);
        ASSERT_TRUE(checked.solved) << checked.status;
        std::vector<bool> expected(8, false);
        expected[moved] = true;
        EXPECT_EQ(checked.outliers, expected) << moved;
        EXPECT_EQ(plain.outliers, std::vector<bool>(8, false)) << moved;
        // The camera and its errors stay those of the solve with all eight pairs.
        EXPECT_EQ(checked.camera.rotation, plain.camera.rotation) << moved;
        EXPECT_EQ(checked.camera.position, plain.camera.position) << moved;
        EXPECT_EQ(checked.rmsError, plain.rmsError) << moved;
        EXPECT_EQ(checked.residuals, plain.residuals) << moved;
        // The moved pair is flagged but still part of the fit, so its error stays in the total.
        EXPECT_GT(checked.rmsError, 1.0) << moved;
    }
}

TEST(solveReferenceCamera, FourPairsGetNoOutlierPass) {
    MarkerPairs landmarks = fixtureLandmarks(4);
    // Even a shift of 300 pixels goes unflagged: leaving out one of four pairs leaves three, fewer
    // than a solve needs.
    landmarks.sides[0][2].position.y += 300.0f;
    const CameraSolve result = solve(landmarks, trueFocal, false, true);
    ASSERT_TRUE(result.solved) << result.status;
    EXPECT_EQ(result.outliers, std::vector<bool>(4, false));
    EXPECT_GT(result.rmsError, 1.0);
}

TEST(landmarkOutliers, FlagsResidualsAboveTheThreshold) {
    struct Case {
        std::vector<double> residuals;
        double width;
        std::vector<bool> flags;
    };
    // The cases fit a threshold that is the larger of 0.5 % of the width and 2.5 times the median
    // residual. For 1, 1, 1, 10 at width 1000 that is max(5, 2.5) = 5, so only 10 is flagged. A
    // single residual of 100 is its own median and stays below 250. A residual equal to the
    // threshold is not flagged.
    const std::vector<Case> cases = {
        {{1, 1, 1, 10}, 1000, {false, false, false, true}},         // threshold 5
        {{1, 1, 1, 10}, 4000, {false, false, false, false}},        // threshold 20
        {{1, 1, 1, 5}, 1000, {false, false, false, false}},         // not above 5
        {{2, 40, 4, 9, 10}, 0, {false, true, false, false, false}}, // median 9: 22.5
        {{9, 1, 9, 1}, 0, {false, false, false, false}},            // the upper middle: 22.5, not 3
        {{100}, 1000, {false}},
        {{}, 1000, {}},
    };
    for (const Case& c : cases) {
        const std::vector<bool> flags = landmarkOutliers(c.residuals, c.width);
        EXPECT_EQ(flags, c.flags) << c.residuals.size() << " at " << c.width;
    }
}

// The solver keeps no state: solves on several threads at once, the first of them building the
// shared tables, equal the same solves one after another.
TEST(ConcurrentSolveReferenceCamera, SolvesOnSeveralThreadsAsOnOne) {
    constexpr std::size_t threads = 4;
    std::vector<MarkerPairs> landmarks;
    for (std::size_t t = 0; t < threads; ++t) {
        // The threads get 6, 7, 8 and 9 pairs, so results that were mixed up between threads would
        // not match.
        MarkerPairs pairs = testkit::landmarksOf(testkit::axisAlignedScene(6 + t).pairs);
        // The shifted point leaves residuals that are not near zero, which gives the outlier pass
        // something to judge. Index t is below the 6 + t pairs of its set.
        pairs.sides[0][t].position.y += 40.0f;
        landmarks.push_back(pairs);
    }
    // Sized before the threads start, so that each one writes its own element and the vector never
    // reallocates under them.
    std::vector<CameraSolve> parallel(threads);
    std::vector<std::thread> workers;
    // The thread index is captured by value, because the loop changes t while earlier threads are
    // still running.
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            parallel[t] =
                solveReferenceCamera(landmarks[t], testkit::photoWidth, testkit::photoHeight,
                                     testkit::trueFocal, t % 2 == 0, nullptr, true);
        });
    // The results may be read only after the joins, which also order the threads' writes before
    // those reads.
    for (std::thread& worker : workers)
        worker.join();
    for (std::size_t t = 0; t < threads; ++t) {
        // The one-thread solves come after the threads, so they cannot build the shared tables
        // ahead of them. Even t holds the focal length and odd t solves it, as in the threads.
        const CameraSolve serial =
            solveReferenceCamera(landmarks[t], testkit::photoWidth, testkit::photoHeight,
                                 testkit::trueFocal, t % 2 == 0, nullptr, true);
        ASSERT_TRUE(serial.solved) << t << ": " << serial.status;
        EXPECT_EQ(parallel[t].camera.rotation, serial.camera.rotation) << t;
        EXPECT_EQ(parallel[t].camera.position, serial.camera.position) << t;
        EXPECT_EQ(parallel[t].camera.focalPx, serial.camera.focalPx) << t;
        EXPECT_EQ(parallel[t].residuals, serial.residuals) << t;
        EXPECT_EQ(parallel[t].outliers, serial.outliers) << t;
    }
}

} // namespace
} // namespace velloran
