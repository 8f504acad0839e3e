/*
 * Tests the recovery of a camera from pairs of mesh and photo points. The pairs come from
 * synthetic cameras, so pose, focal length and errors can be compared with exact values.
 * photoOptions, firstPairs and seenPairs prepare the input, and expectRecovered holds the shared
 * checks for a successful result. The other tests cover the smallest pair counts, the message for
 * each kind of bad input, a case with no valid camera, and a start from a known pose.
 */
#include "reference/resectCamera.h"

#include "syntheticCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::largestDifference;

// With a free focal length, focalPx is a starting guess and 0 stands for none; with a fixed one it
// is the value to keep and must be positive.
ResectionOptions photoOptions(bool fixedFocal, double focalPx = 0.0) {
    ResectionOptions options;
    options.imageWidth = testkit::photoWidth;
    options.imageHeight = testkit::photoHeight;
    options.fixedFocal = fixedFocal;
    options.focalPx = focalPx;
    return options;
}

std::vector<PointPair> firstPairs(std::size_t count) {
    std::vector<PointPair> pairs = testkit::obliqueScene().pairs;
    // count must not exceed the pairs of the scene, or resize would append default pairs that
    // match nothing.
    pairs.resize(count);
    return pairs;
}

// Pairs seen by the fixture camera with mesh points in camera space (x right, y down, z ahead).
std::vector<PointPair> seenPairs(const std::vector<Vec3d>& cameraPoints) {
    const testkit::SyntheticScene scene = testkit::obliqueScene();
    std::vector<PointPair> pairs;
    for (const Vec3d& c : cameraPoints) {
        PointPair pair;
        // Inverts c = R p + t: the transpose of a rotation is its inverse, so p = R^T (c - t).
        pair.meshPoint = multiply(transpose(scene.camera.rotation), c - scene.camera.translation);
        // Pinhole projection about the middle of the photo: a point at (1, 1, 7) lands a seventh
        // of the focal length right of the centre and as far below it. c.z must be positive for a
        // point in front.
        pair.imageX = testkit::photoWidth / 2 + testkit::trueFocal * c.x / c.z;
        pair.imageY = testkit::photoHeight / 2 + testkit::trueFocal * c.y / c.z;
        pairs.push_back(pair);
    }
    return pairs;
}

void expectRecovered(const ResectionResult& result, const testkit::SyntheticScene& scene,
                     const std::string& what) {
    // A failed ASSERT leaves this helper but not the test that called it, so later calls still
    // run; `what` tells them apart in the output.
    ASSERT_TRUE(result.ok) << what << ": " << result.message;
    EXPECT_EQ(result.message, "") << what;
    EXPECT_LT(result.rmsError, 1e-6) << what;
    EXPECT_NEAR(result.focalPx, testkit::trueFocal, testkit::trueFocal * 1e-6) << what;
    EXPECT_LT(largestDifference(result.rotation, scene.pose.rotation), 1e-9) << what;
    // The position is the camera's centre in mesh space, compared with the pose of the scene and
    // not with the translation of its camera.
    EXPECT_LT(length(result.position - scene.pose.position), 1e-8) << what;
    ASSERT_EQ(result.residuals.size(), scene.pairs.size()) << what;
    for (double residual : result.residuals)
        EXPECT_LT(residual, 1e-6) << what;
}

TEST(resectCamera, RecoversTheFixtureCamera) {
    const testkit::SyntheticScene oblique = testkit::obliqueScene();
    expectRecovered(resectCamera(oblique.pairs, photoOptions(false)), oblique, "free");
    expectRecovered(resectCamera(oblique.pairs, photoOptions(false, 2000)), oblique,
                    "free with a guess");
    const testkit::SyntheticScene aligned = testkit::axisAlignedScene();
    expectRecovered(resectCamera(aligned.pairs, photoOptions(false)), aligned, "axis-aligned");

    const ResectionResult fixed =
        resectCamera(oblique.pairs, photoOptions(true, testkit::trueFocal));
    expectRecovered(fixed, oblique, "fixed");
    // Exact, where a free focal length is compared with a tolerance: a fixed one must be passed
    // through untouched.
    EXPECT_EQ(fixed.focalPx, testkit::trueFocal);
    // A wrong fixed focal length is no error. The pose can absorb part of it, so neither the pose
    // nor the remaining error is checked.
    const ResectionResult wrongFocal = resectCamera(oblique.pairs, photoOptions(true, 2718.5));
    ASSERT_TRUE(wrongFocal.ok);
    EXPECT_EQ(wrongFocal.focalPx, 2718.5);
}

TEST(resectCamera, AFixedFocalLengthNeedsFourPairs) {
    // The same five pairs fail with a free focal length and succeed with a fixed one, so the limit
    // depends on the mode and not on the data.
    const std::vector<PointPair> pairs = firstPairs(5);
    EXPECT_EQ(resectCamera(pairs, photoOptions(false)).message,
              "needs at least 6 point pairs (4 with the focal length fixed); got 5");
    const ResectionResult fixed = resectCamera(pairs, photoOptions(true, testkit::trueFocal));
    EXPECT_TRUE(fixed.ok) << fixed.message;
    EXPECT_LT(fixed.rmsError, 1e-6);
    // Exactly the minimum must be accepted.
    EXPECT_TRUE(resectCamera(firstPairs(4), photoOptions(true, testkit::trueFocal)).ok);
}

TEST(resectCamera, ReportsBadInputInOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string plane = "the points on the mesh lie on one plane, which cannot fix the "
                              "focal length: pick points at different depths, or fix the focal "
                              "length";
    const std::string line =
        "the points on the mesh lie on a line: pick points spread over the mesh";
    std::vector<PointPair> nanPoint = firstPairs(8);
    // The bad values sit in the sixth and the last pair, one in a mesh coordinate and one in a
    // photo coordinate, so checking just the first pair or just one side would miss them.
    nanPoint[5].meshPoint.y = nan;
    std::vector<PointPair> infinitePhoto = firstPairs(8);
    infinitePhoto[7].imageX = std::numeric_limits<double>::infinity();
    std::vector<PointPair> samePoint = firstPairs(6);
    for (PointPair& pair : samePoint)
        pair.meshPoint = {0.5, -1, 2};
    // All eight points are at depth 6, parallel to the photo. Twice the focal length at depth 12
    // would give the same picture, so a free focal length has no single answer here.
    const std::vector<PointPair> flat = seenPairs({{-1, -1, 6},
                                                   {1, -1, 6},
                                                   {1, 1, 6},
                                                   {-1, 1, 6},
                                                   {0, 0, 6},
                                                   {0.5, -0.3, 6},
                                                   {-0.7, 0.2, 6},
                                                   {0.2, 0.9, 6}});
    // Each point is the one before plus (1, 1, 1). A camera turned about that line sees the same
    // picture, so fixing the focal length does not help.
    const std::vector<PointPair> collinear =
        seenPairs({{-1, -1, 5}, {0, 0, 6}, {1, 1, 7}, {2, 2, 8}});
    std::vector<PointPair> onePhotoPoint = firstPairs(7);
    // Steps of 0.1 pixel spread the seven points over 0.6 pixels in x and y. They are not equal,
    // but still count as one point, so the check works with a tolerance.
    for (std::size_t i = 0; i < onePhotoPoint.size(); ++i)
        onePhotoPoint[i].imageX = onePhotoPoint[i].imageY = 100 + 0.1 * static_cast<double>(i);

    struct Case {
        std::string what;
        std::vector<PointPair> pairs;
        ResectionOptions options;
        std::string message;
    };
    ResectionOptions noSize = photoOptions(false);
    noSize.imageWidth = 0;
    ResectionOptions nanWidth = photoOptions(true, 1000);
    // NaN fails every ordered comparison, so a test for width <= 0 would let it pass; the check
    // has to ask whether the width is greater than 0.
    nanWidth.imageWidth = nan;
    ResectionOptions negativeHeight = photoOptions(true, 1000);
    negativeHeight.imageHeight = -1;
    // Some cases break more than one rule and so fix the order of the checks. The first has
    // neither pairs nor a size, and the pair count is reported; identical mesh points also lie on
    // a line, but get the message of their own.
    const std::vector<Case> cases = {
        {"no pairs and no size",
         {},
         noSize,
         "needs at least 6 point pairs (4 with the focal length fixed); got 0"},
        {"three fixed", firstPairs(3), photoOptions(true, 1000),
         "needs at least 4 point pairs with the focal length fixed; got 3"},
        {"no size", firstPairs(6), noSize, "the image size must be positive"},
        {"a NaN width", firstPairs(6), nanWidth, "the image size must be positive"},
        {"a negative height", firstPairs(6), negativeHeight, "the image size must be positive"},
        {"a zero fixed focal length", firstPairs(6), photoOptions(true, 0),
         "a fixed focal length must be positive"},
        {"a NaN fixed focal length", firstPairs(6), photoOptions(true, nan),
         "a fixed focal length must be positive"},
        {"a NaN mesh point", nanPoint, photoOptions(false), "a point is not a finite number"},
        {"an infinite photo point", infinitePhoto, photoOptions(false),
         "a point is not a finite number"},
        {"one mesh point", samePoint, photoOptions(true, 1000),
         "the points on the mesh are all the same point"},
        {"a line, fixed", collinear, photoOptions(true, 3000), line},
        {"a plane, free", flat, photoOptions(false), plane},
        {"one photo point", onePhotoPoint, photoOptions(false),
         "the points on the image are all the same point"},
    };
    for (const Case& c : cases) {
        // The whole message is compared, so any change to its wording has to be made here too.
        const ResectionResult result = resectCamera(c.pairs, c.options);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        // Every other field keeps its default.
        EXPECT_EQ(result.rotation, identityMat3d()) << c.what;
        EXPECT_EQ(result.position, Vec3d{}) << c.what;
        EXPECT_EQ(result.focalPx, 0.0) << c.what;
        EXPECT_EQ(result.rmsError, 0.0) << c.what;
        EXPECT_TRUE(result.residuals.empty()) << c.what;
    }

    // The plane that was rejected above works once the focal length is given, because the depth
    // can no longer be traded against it.
    const ResectionResult flatFixed = resectCamera(flat, photoOptions(true, testkit::trueFocal));
    ASSERT_TRUE(flatFixed.ok) << flatFixed.message;
    EXPECT_LT(flatFixed.rmsError, 1e-6);
}

TEST(resectCamera, NeedsACameraWithEveryPointInFront) {
    // Photo points ten million pixels out on alternating sides: a point kept in front misses by
    // millions of pixels, one behind the camera costs only the penalty of a 1 x 1 photo, so every
    // refined camera hides points behind it.
    std::vector<PointPair> pairs = testkit::obliqueScene().pairs;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // The signs follow i % 2 in x and i % 3 in y, so neighbours land in different corners:
        // pair 0 at (-1e7, -1e7), pair 1 at (1e7 + 1, 1e7 - 1), pair 2 at (-1e7 + 2, 1e7 - 2).
        // Adding and subtracting i keeps the photo points distinct.
        pairs[i].imageX = (i % 2 == 0 ? -1e7 : 1e7) + static_cast<double>(i);
        pairs[i].imageY = (i % 3 == 0 ? -1e7 : 1e7) - static_cast<double>(i);
    }
    for (const bool fixedFocal : {false, true}) {
        ResectionOptions options = photoOptions(fixedFocal, testkit::trueFocal);
        // The small photo keeps the penalty for a point behind the camera small, which the
        // reasoning above depends on.
        options.imageWidth = 1;
        options.imageHeight = 1;
        const ResectionResult result = resectCamera(pairs, options);
        EXPECT_FALSE(result.ok) << fixedFocal;
        EXPECT_EQ(result.message,
                  "no camera sees every point in front of it: check that the pairs match")
            << fixedFocal;
        // A failure this late, after the input was accepted, must still not hand back residuals.
        EXPECT_TRUE(result.residuals.empty()) << fixedFocal;
    }
}

TEST(resectCamera, StartsFromThePrior) {
    const testkit::SyntheticScene scene = testkit::obliqueScene();
    for (const bool fixedFocal : {false, true}) {
        // The true focal length goes in with the true pose, since the prior itself holds just
        // rotation and position. In the free case it is the guess that belongs to the prior.
        ResectionOptions options = photoOptions(fixedFocal, testkit::trueFocal);
        options.hasPrior = true;
        options.priorRotation = scene.pose.rotation;
        options.priorPosition = scene.pose.position;
        // An exact prior cannot be improved on and wins over every other candidate.
        const ResectionResult result = resectCamera(scene.pairs, options);
        ASSERT_TRUE(result.ok) << result.message;
        // Exactly 0, not merely small: a camera refined from another start would show rounding
        // errors, so this and the exact rotation below show that the prior itself was returned.
        EXPECT_EQ(result.rmsError, 0.0) << fixedFocal;
        EXPECT_EQ(result.rotation, scene.pose.rotation) << fixedFocal;
        EXPECT_EQ(result.focalPx, testkit::trueFocal) << fixedFocal;
    }
    // The same limits that the messages about too few pairs quote.
    EXPECT_EQ(minimumPairCount(true), 4);
    EXPECT_EQ(minimumPairCount(false), 6);
}

} // namespace
} // namespace velloran
