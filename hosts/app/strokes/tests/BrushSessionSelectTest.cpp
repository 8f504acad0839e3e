/*
 * Checks selecting guides by click and by box, from widget points through to the document's
 * selected ids. One point is a click and two points are opposite corners of a box; the mode then
 * says how the hits combine with the present selection, whose order is kept. With the solo flag
 * the selection also edits the guides' freeze attribute, which is an undo step, whereas a plain
 * selection is not. The returned number counts the guides hit, not the guides selected afterwards.
 */
#include "app/strokes/BrushSession.h"

#include "brushSessionFixtures.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran::app {
namespace {

using brushsessiontest::BrushSessionFixture;

// Adds to the shared fixture a box built from projected guide points and a short way to read the
// document's selection.
struct BrushSessionSelect : BrushSessionFixture {
    // The two widget corners of the box around the guides' points, 4 pixels to spare.
    std::vector<PointerPoint> boxAround(const std::vector<uint64_t>& ids) const {
        // The start values lie far outside the view, so the first point replaces all four. The ids
        // must exist in the hierarchy, as the guide is used without a check.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (uint64_t id : ids)
            for (const Vec3f& p : document->session().currentHierarchy()->guide(id)->points) {
                const QPointF w = widgetPoint(p);
                x0 = std::min(x0, w.x());
                y0 = std::min(y0, w.y());
                x1 = std::max(x1, w.x());
                y1 = std::max(y1, w.y());
            }
        return {{x0 - 4, y0 - 4}, {x1 + 4, y1 + 4}};
    }
    const std::vector<uint64_t>& selected() const { return document->selectedGuides; }
};

TEST_F(BrushSessionSelect, AClickPicksOneGuideNearTheCursorAndTwoPointsABox) {
    // The pointer is 3 pixels beside the tip of guide 1, inside the 12 pixel reach of a click.
    EXPECT_EQ(session.select({tipPoint(1) + QPointF(3, 0)}, SelectMode::replace, false), 1u);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{1}));
    EXPECT_EQ(session.select({{2, 2}}, SelectMode::replace, false), 0u) << "nothing within 12 px";
    EXPECT_TRUE(selected().empty());

    EXPECT_EQ(session.select(boxAround({1, 2}), SelectMode::replace, false), 2u);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{1, 2}));
    const std::vector<PointerPoint> box = boxAround({3});
    EXPECT_EQ(session.select({box[1], box[0]}, SelectMode::replace, false), 1u)
        << "the corners in either order";
    EXPECT_EQ(selected(), (std::vector<uint64_t>{3}));
    EXPECT_TRUE(document->undoSteps().empty()) << "no solo, no step";
}

TEST_F(BrushSessionSelect, AddToggleAndDeselectKeepTheOrderOfTheLists) {
    // The starting order 3, 1 is not sorted, so a selection that was sorted along the way would
    // show. Added ids go to the end and removed ones leave the rest in place. The answer is 1 each
    // time, also when a guide is taken out, since it counts hits.
    document->setSelection({3, 1});
    EXPECT_EQ(session.select({tipPoint(2)}, SelectMode::add, false), 1u);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{3, 1, 2}));
    EXPECT_EQ(session.select({tipPoint(1)}, SelectMode::toggle, false), 1u);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{3, 2}));
    EXPECT_EQ(session.select({tipPoint(4)}, SelectMode::toggle, false), 1u);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{3, 2, 4}));
    EXPECT_EQ(session.select({tipPoint(3)}, SelectMode::deselect, false), 1u);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{2, 4}));
}

TEST_F(BrushSessionSelect, SoloFreezesTheRestAndAMissUnfreezesAllAsOneStep) {
    // Guide 4 starts frozen; without that the first miss would have nothing to unfreeze and would
    // make no step.
    ASSERT_EQ(attribute(4, "freeze"), 1.0f);
    EXPECT_EQ(session.select({{2, 2}}, SelectMode::replace, true), 0u);
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoText(), "Undo solo selection");
    // The helper answers -1 here and not 0: the attribute has been removed, not set to zero.
    EXPECT_EQ(attribute(4, "freeze"), -1.0f) << "the mask is gone";
    EXPECT_EQ(session.error, "");
    EXPECT_EQ(session.select({{2, 2}}, SelectMode::replace, true), 0u);
    EXPECT_EQ(document->undoSteps().size(), 1u) << "nothing left to change: no step";

    EXPECT_EQ(session.select({tipPoint(1)}, SelectMode::replace, true), 1u);
    ASSERT_EQ(document->undoSteps().size(), 2u);
    const std::shared_ptr<const GuideHierarchy> guides = document->session().currentHierarchy();
    for (const HierarchyGuide& guide : guides->guides) {
        // Guide 1 and its child and grandchild are free.
        uint64_t top = guide.id;
        // Climbs from the guide to its root, ending when the parent id names no guide. A
        // grandchild of guide 1 goes through the child to 1 and must be free (0); a guide whose
        // climb ends at another root must be frozen (1).
        while (const HierarchyGuide* parent = guides->guide(guides->guide(top)->parent))
            top = parent->id;
        EXPECT_EQ(attribute(guide.id, "freeze"), top == 1 ? 0.0f : 1.0f) << guide.id;
    }
}

TEST_F(BrushSessionSelect, AFailedSoloEditIsTheSelectionsError) {
    // A group name the guide writer refuses: the solo edit cannot be written.
    auto guides = std::make_shared<GuideHierarchy>(*document->session().currentHierarchy());
    // The byte 0xff is not valid UTF-8, so the JSON library throws its type error 316 when the
    // hierarchy is written as text.
    guides->addGroup("\xff", 0);
    document->session().setHierarchy(guides);
    // The hit is still counted and the selection still set, because the failure comes from the
    // freeze edit and not from the picking.
    EXPECT_EQ(session.select({tipPoint(1)}, SelectMode::replace, true), 1u);
    // rfind from position 0 tests for a prefix: the call's name, then the start of the library's
    // message, whose remaining words are left open.
    EXPECT_EQ(session.error.rfind("select: [json.exception.type_error.316]", 0), 0u)
        << session.error;
    EXPECT_EQ(selected(), (std::vector<uint64_t>{1})) << "the selection stays";
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_EQ(session.select({tipPoint(2)}, SelectMode::replace, false), 1u);
    EXPECT_EQ(session.error, "") << "the next selection clears it";
}

TEST_F(BrushSessionSelect, SymmetryCountsThePartners) {
    session.tool.settings.brush.symmetryAxis = 0;
    // The box surrounds guide 2 alone, but its mirror partner across x, guide 1, is counted and
    // selected too, listed after the guide that was hit.
    EXPECT_EQ(session.select(boxAround({2}), SelectMode::replace, false), 2u);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{2, 1}));
}

TEST_F(BrushSessionSelect, GuidesOfHiddenGroupsAreNeverHit) {
    session.tool.settings.brush.level = -1;
    const std::vector<PointerPoint> everything = {{0, 0}, {viewSize, viewSize}};
    // The box covers the whole view and hits 12 guides at level -1; hiding one group takes 4 of
    // them away, and no remaining guide belongs to it.
    EXPECT_EQ(session.select(everything, SelectMode::replace, false), 12u);
    document->setGroupHidden("children", true);
    EXPECT_EQ(session.select(everything, SelectMode::replace, false), 8u);
    for (uint64_t id : selected())
        EXPECT_NE(document->session()
                      .currentHierarchy()
                      ->group(document->session().currentHierarchy()->guide(id)->group)
                      ->name,
                  "children");
}

} // namespace
} // namespace velloran::app
