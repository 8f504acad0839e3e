/*
 * Checks that a session rescales its groom when the scalp's size changes. In area mode the factor
 * is the square root of the area over a reference area, which is a set reference or else the first
 * positive area seen; in transform mode it is the plain ratio of the transform scale to its
 * reference. The factor reaches the live graph, the controls bound to sizes and the hierarchy's
 * width scale, while the stored text and hierarchy stay unscaled. The tests set a scalp or scale
 * first and then read the factor, the message and an evaluated strand.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

using sessiontest::graphText;
using sessiontest::groomOf;

// "s" (one strand of length `size`), its size bound to the control "len".
std::string sizedGraph(const std::string& params = R"({"size":1})") {
    // The parameters are spliced into the text as they are, so the argument has to be a complete
    // JSON object.
    return graphText(R"([{"name":"s","type":"SessionTestSized","params":)" + params +
                         R"(,"paramControls":{"size":"len"}}])",
                     "[]", "s");
}

// A square of the side in the z = 0 plane: area side².
std::shared_ptr<ScalpMesh> squareOf(float side) {
    // Both triangles share the diagonal from point 0 to point 2 and each covers half: side 2 gives
    // 2 + 2 = 4.
    return std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

// The scalp is in place before a session is built from this, so area 1 is the reference from the
// start and no message comes of it.
GroomData sizedGroom(const std::string& params = R"({"size":1})") {
    GroomData groom = groomOf(sizedGraph(params));
    groom.scalp = squareOf(1.0f);
    return groom;
}

// Evaluates a frame and reads the height of the strand's second point. A missing strand set is
// reported without ending the test, and the -1 returned then avoids a null access and cannot pass
// for a length.
float strandLength(GroomSession& session) {
    const EvaluationResult& result = session.evaluateFrame({});
    EXPECT_NE(result.strands, nullptr);
    return result.strands ? result.strands->strandPoints(0)[1].z : -1.0f;
}

// The percentage is the growth in area, (4 - 1) / 1 = 300%, and the factor is the growth in
// length, sqrt(4) = 2.
constexpr const char* kFourTimesMessage =
    "Velloran: the scalp's area changed 300%: the groom scaled x2.00. Set Scale Reference to keep "
    "its sizes.";

TEST(GroomSessionScale, AFourTimesLargerScalpScalesTheGroomTwiceAndSaysSo) {
    GroomSession session(sizedGroom());
    EXPECT_EQ(session.scaleFactor(), 1.0);
    EXPECT_EQ(session.scaleMessageSerial(), 0u);
    EXPECT_TRUE(session.controlScales().empty());
    EXPECT_FLOAT_EQ(strandLength(session), 1.0f);

    session.setScalp(squareOf(2.0f));
    EXPECT_EQ(session.scaleFactor(), 2.0);
    EXPECT_EQ(session.scaleMessage(), kFourTimesMessage);
    EXPECT_EQ(session.scaleMessageSerial(), 1u);
    EXPECT_FLOAT_EQ(strandLength(session), 2.0f) << "the graph's sizes are scaled";
    EXPECT_EQ(session.groom().graph, sizedGraph()) << "the stored text stays unscaled";

    // A new text is scaled by the factor in force, and its controls with it.
    session.setGraphText(sizedGraph(R"({"size":0.75})"));
    // 0.75 in the text times the factor 2.
    EXPECT_FLOAT_EQ(strandLength(session), 1.5f);
    // The control is listed because it drives a scaled size; it must be scaled like the parameter,
    // or moving it would bring back unscaled lengths.
    EXPECT_EQ(session.controlScales(), (std::map<std::string, double>{{"len", 2.0}}));
    // "len" becomes 1.25 * 2 = 2.5, while "other" is bound to no size and keeps its 3.
    session.setControls({{"len", 1.25f}, {"other", 3.0f}});
    EXPECT_EQ(session.scaledControls(),
              (std::map<std::string, float>{{"len", 2.5f}, {"other", 3.0f}}));
    EXPECT_FLOAT_EQ(strandLength(session), 2.5f) << "the control drives the size, scaled";
}

TEST(GroomSessionScale, TheMessageDigitsDoNotFollowTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed call returns null and leaves the locale as it was, so skipping here has nothing to
    // restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    GroomSession session(sizedGroom());
    session.setScalp(squareOf(2.0f));
    // German writes a decimal comma, so a format that followed the locale would say "x2,00". The
    // message is taken while that locale is active, and the locale is restored before the
    // comparison so that a failure does not carry it into later tests.
    const std::string message = session.scaleMessage();
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(message, kFourTimesMessage);
}

TEST(GroomSessionScale, FactorsWithinATenThousandthChangeNothing) {
    // sqrt of the area ratio 1.00019 is about 1.000095.
    const float nearSide = std::sqrt(1.00019f);
    struct Case {
        float startSide;
        float nextSide;
        double factor;
    };
    // The second case shows that the tolerance is relative: the factor would go from 2 to about
    // 2.00019, an absolute change above 0.0001 but a relative one of about 0.000095.
    for (const Case& c : {Case{1.0f, nearSide, 1.0}, Case{2.0f, 2.0f * nearSide, 2.0}}) {
        GroomSession session(sizedGroom());
        session.setScalp(squareOf(c.startSide));
        const auto serial = session.scaleMessageSerial();
        // The address is compared later; a rebuilt graph would be another object.
        const GraphDocument* live = session.liveGraph();
        const auto revision = session.hierarchyRevision();
        session.setScalp(squareOf(c.nextSide));
        EXPECT_EQ(session.scaleFactor(), c.factor) << c.startSide;
        EXPECT_EQ(session.liveGraph(), live) << "no graph rebuilt";
        EXPECT_EQ(session.scaleMessageSerial(), serial) << "no message";
        EXPECT_EQ(session.hierarchyRevision(), revision);
    }
}

TEST(GroomSessionScale, TheFirstTransformScaleIsTheReference) {
    GroomSession session(sizedGroom());
    session.setScaleMode(ScaleMode::transform);
    EXPECT_EQ(session.scaleFactor(), 1.0) << "no transform yet: the area was checked already";
    // The first scale given becomes the reference, so it leaves the factor at 1; the 4 that
    // follows gives 4 / 2 = 2.
    session.setScaleTransform(2.0);
    EXPECT_EQ(session.scaleFactor(), 1.0);
    EXPECT_EQ(session.scaleTransformReference(), 2.0);
    session.setScaleTransform(4.0);
    EXPECT_EQ(session.scaleFactor(), 2.0);
    EXPECT_EQ(session.scaleMessageSerial(), 0u) << "only area changes are announced";
    EXPECT_FLOAT_EQ(strandLength(session), 2.0f);

    // An explicit reference replaces the first transform: 4 / 1 = 4.
    session.setScaleTransformReference(1.0);
    EXPECT_EQ(session.scaleFactor(), 4.0);
    // A negative reference is stored as 0, which stands for none, so the factor falls back to 4 /
    // 2.
    session.setScaleTransformReference(-3.0);
    EXPECT_EQ(session.groom().scaleTransformReference, 0.0);
    EXPECT_EQ(session.scaleFactor(), 2.0) << "the first transform is the reference again";
}

TEST(GroomSessionScale, TheOffModeReturnsToSizeOneAndKeepsTheCheckedArea) {
    GroomSession session(sizedGroom());
    session.setScalp(squareOf(2.0f));
    ASSERT_EQ(session.scaleFactor(), 2.0);

    session.setScaleReferenceOn(false);
    EXPECT_EQ(session.groom().scaleSource, ScaleMode::off);
    EXPECT_EQ(session.scaleFactor(), 1.0);
    EXPECT_FLOAT_EQ(strandLength(session), 1.0f);
    // With the mode off, area 9 neither scales the groom nor counts as checked; the message
    // further down depends on that.
    session.setScalp(squareOf(3.0f));
    EXPECT_EQ(session.scaleFactor(), 1.0);

    // Measured against the area of the last check before the off mode (4, not 9): 125%.
    session.setScaleReferenceOn(true);
    EXPECT_EQ(session.groom().scaleSource, ScaleMode::area);
    // Message and factor have different bases: the percentage compares with the last checked area,
    // (9 - 4) / 4 = 125%, while the factor still compares with the first area, sqrt(9 / 1) = 3.
    EXPECT_EQ(session.scaleFactor(), 3.0);
    EXPECT_EQ(session.scaleMessage(), "Velloran: the scalp's area changed 125%: the groom scaled "
                                      "x3.00. Set Scale Reference to keep its sizes.");
}

TEST(GroomSessionScale, TheFirstPositiveAreaStaysTheFirstScalpArea) {
    GroomSession session(sizedGroom());
    EXPECT_EQ(session.firstScalpArea(), 1.0);
    session.setScalp(squareOf(2.0f));
    EXPECT_EQ(session.scalpArea(), 4.0);
    EXPECT_EQ(session.firstScalpArea(), 1.0);

    // A scalp without area is no reference: the next area with one is.
    GroomData flat = sizedGroom();
    // Three points on one line form a triangle of area 0.
    flat.scalp = std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                                             std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    GroomSession late(flat);
    EXPECT_EQ(late.scalpArea(), 0.0);
    EXPECT_EQ(late.firstScalpArea(), 0.0);
    late.setScalp(squareOf(3.0f));
    EXPECT_EQ(late.firstScalpArea(), 9.0);
    // Once 9 is recorded, a smaller scalp does not replace it.
    late.setScalp(squareOf(1.0f));
    EXPECT_EQ(late.firstScalpArea(), 9.0);
}

TEST(GroomSessionScale, AReferenceThatIsNoAreaStoresNone) {
    for (const double bad : {-1.0, 0.0, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
        GroomSession session(sizedGroom());
        // The scalp has area 1, so the factor is sqrt(1 / 0.25) = 2.
        session.setScaleReference(0.25);
        EXPECT_EQ(session.groom().scaleReference, 0.25);
        EXPECT_EQ(session.scaleFactor(), 2.0);
        // Each of these values is stored as 0. NaN needs care in such a check, since it compares
        // false with every bound.
        session.setScaleReference(bad);
        EXPECT_EQ(session.groom().scaleReference, 0.0) << bad;
        EXPECT_EQ(session.scaleFactor(), 1.0) << "the first area is the reference: " << bad;
    }
}

TEST(GroomSessionScale, AGraphThatCannotBeRescaledKeepsTheOldScaleAndSaysWhy) {
    // Twice this integer no longer fits one.
    GroomSession session(sizedGroom(R"({"size":1,"steps":5000000000000000000})"));
    const GraphDocument* live = session.liveGraph();
    session.setScalp(squareOf(2.0f));
    // Rescaling is all or nothing: when one parameter fails, the factor, the control scales and
    // the live graph stay as they were and no scale message is issued.
    EXPECT_EQ(session.scaleFactor(), 1.0);
    EXPECT_TRUE(session.controlScales().empty());
    EXPECT_EQ(session.liveGraph(), live);
    EXPECT_EQ(session.scaleMessageSerial(), 0u);

    const EvaluationResult& result = session.evaluateFrame({});
    ASSERT_NE(result.strands, nullptr);
    EXPECT_FLOAT_EQ(result.strands->strandPoints(0)[1].z, 1.0f);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_TRUE(result.messages[0].error);
    // Searching backwards from position 0 can match just at the start, so this tests the prefix.
    // The rest of the text has to name the parameter that failed.
    EXPECT_EQ(result.messages[0].text.rfind("the groom could not be rescaled: ", 0), 0u)
        << result.messages[0].text;
    EXPECT_NE(result.messages[0].text.find("steps"), std::string::npos) << result.messages[0].text;
    EXPECT_TRUE(session.evaluateFrame({}).messages.empty()) << "said once";
}

TEST(GroomSessionScale, TheHierarchyTakesTheFactorAsItsWidthScale) {
    GroomSession session(sizedGroom());
    session.setHierarchy(std::make_shared<GuideHierarchy>());
    const auto revision = session.hierarchyRevision();
    session.setScalp(squareOf(2.0f));
    EXPECT_EQ(session.hierarchyRevision(), revision + 1);
    // The factor goes to the hierarchy the session works with, and its revision rises by one; the
    // hierarchy that was handed in must keep its width scale of 1.
    EXPECT_EQ(session.currentHierarchy()->widthScale(), 2.0f);
    EXPECT_EQ(session.hierarchy()->widthScale(), 1.0f) << "the read hierarchy stays";
}

TEST(GroomSessionScale, ScalpPointsAreReplacedOnlyWhenTheyMove) {
    GroomSession none(groomOf(sizedGraph()));
    // Caught by hand rather than with EXPECT_THROW so that the text of the exception can be
    // compared too.
    try {
        none.updateScalpPoints({}, nullptr);
        ADD_FAILURE() << "no scalp accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "updateScalpPoints: the session has no scalp");
    }

    GroomData groom = groomOf(sizedGraph());
    groom.scalp = std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                              std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    GroomSession session(std::move(groom));
    // Holding the pointer keeps the first scalp alive, so a replacement cannot reuse its address
    // and comparing pointers shows reliably whether the scalp was replaced.
    const auto held = session.groom().scalp;
    try {
        session.updateScalpPoints(std::vector<Vec3f>(4), nullptr);
        ADD_FAILURE() << "a fourth point accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "updateScalpPoints: 4 points for a scalp of 3");
    }
    EXPECT_EQ(session.groom().scalp, held);

    session.updateScalpPoints(held->points(), nullptr);
    EXPECT_EQ(session.groom().scalp, held) << "equal points";
    const std::vector<Vec3f> rest = held->points();
    // The positions are the same as before, but handing over rest points is enough for a new scalp
    // object; the rest area is unchanged, so the factor stays 1.
    session.updateScalpPoints(held->points(), &rest);
    EXPECT_NE(session.groom().scalp, held) << "new rest points";
    EXPECT_EQ(session.groom().scalp->restPoints(), rest);
    EXPECT_EQ(session.scaleFactor(), 1.0);

    std::vector<Vec3f> doubled = held->points();
    for (Vec3f& p : doubled)
        p *= 2.0f;
    session.updateScalpPoints(doubled, nullptr);
    EXPECT_EQ(session.groom().scalp->points(), doubled);
    EXPECT_EQ(session.groom().scalp->restPoints(), rest) << "rest points kept";
    EXPECT_EQ(session.scaleFactor(), 1.0) << "the rest area decides, and it did not change";
    const std::vector<Vec3f> doubledRest = doubled;
    // Now the rest area grows from 0.5 to 2, four times, which gives the factor 2.
    session.updateScalpPoints(doubled, &doubledRest);
    EXPECT_EQ(session.scaleFactor(), 2.0);
}

} // namespace
} // namespace velloran
