/*
 * Drives a DocumentStrokeHost over a real GroomDocument and checks that the document, not the
 * host's base, holds the state. Selection, hidden groups, undo steps and texture paints are each
 * set or read on one side and compared on the other. Commits go in through the host as a
 * StrokeEdit and are judged by the document's section text and undo list. The last test builds its
 * own documents, because it needs one whose scalp has no UVs.
 */
#include "app/strokes/DocumentStrokeHost.h"

#include "app/document/GroomDocument.h"
#include "brushSessionFixtures.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "images/TexturePaint.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran::app {
namespace {

using brushsessiontest::brushDocument;
using brushsessiontest::ScratchFolder;

// Member order matters: the document is built from the folder and the host from the document, and
// destruction runs the other way, so the host goes first and the folder last.
struct DocumentStrokeHostFixture : ::testing::Test {
    ScratchFolder folder;
    std::unique_ptr<GroomDocument> document = brushDocument(folder);
    DocumentStrokeHost host{*document};

    // The guides with guide 1's tip moved.
    StrokeEdit combedGuides(const std::string& label) {
        // The edit is made on a copy of the hierarchy, so the document keeps its old guides until
        // the edit is committed. Guide 1's tip goes from x = -0.5 to -0.3 while its other points
        // stay.
        GuideHierarchy guides = *document->session().currentHierarchy();
        std::vector<Vec3f> points = guides.guide(1)->points;
        points.back().x += 0.2f;
        guides.reshapeGuide(1, points);
        StrokeEdit edit;
        edit.label = label;
        edit.setAfter(StrokeSection::guideData, writeGuideHierarchy(guides));
        return edit;
    }
};

TEST_F(DocumentStrokeHostFixture, SelectionAndHiddenGroupsAreTheDocumentsCopies) {
    EXPECT_TRUE(host.selectedGuides().empty());
    EXPECT_TRUE(host.hiddenGroups().empty());
    document->setSelection({3, 1, 2});
    document->setGroupHidden("children", true);
    EXPECT_EQ(host.selectedGuides(), (std::vector<uint64_t>{3, 1, 2})) << "in the document's order";
    EXPECT_EQ(host.hiddenGroups(), (std::set<std::string>{"children"}));
    // Different values go into the base's own lists, so a host that fell back to them would return
    // 9 or "elsewhere" below.
    host.selectedIds = {9};
    host.hiddenGroupNames = {"elsewhere"};
    EXPECT_EQ(host.selectedGuides(), (std::vector<uint64_t>{3, 1, 2})) << "the base's lists unused";
    EXPECT_EQ(host.hiddenGroups(), (std::set<std::string>{"children"}));
    EXPECT_FALSE(host.hasSlotWeights());
    EXPECT_EQ(host.slotWeight(7), 1.0f);
}

TEST_F(DocumentStrokeHostFixture, EveryCommitIsOneStepOfTheDocument) {
    // An edit with no sections must leave no undo step and must not mark the document modified.
    StrokeEdit nothing;
    host.commit(std::move(nothing));
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_FALSE(document->modified);

    const std::string before = document->sectionText(StrokeSection::guideData);
    StrokeEdit edit = combedGuides("comb");
    host.commit(std::move(edit));
    // Reading the edit after the move is intended: it shows that commit really emptied the
    // caller's object instead of only binding a reference to it.
    EXPECT_TRUE(edit.empty()) << "the host took the edit over";
    EXPECT_TRUE(edit.label.empty());
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoText(), "Undo comb stroke");
    EXPECT_NE(document->sectionText(StrokeSection::guideData), before);
    EXPECT_TRUE(host.undoList.empty()) << "the document keeps the undo steps, not the base";
    EXPECT_EQ(document->undo(), "");
    EXPECT_EQ(document->sectionText(StrokeSection::guideData), before);
}

TEST_F(DocumentStrokeHostFixture, ACommitTheDocumentThrowsOnRecordsNothing) {
    // A graph edit lands a pending drag first, and the landing hook throws.
    document->previewHook = [](const std::string&, const std::string&, const nlohmann::json&) {
        return true;
    };
    document->commitHook = [] { throw std::runtime_error("the hook fails"); };
    ASSERT_EQ(document->setParam("length", "fraction", 0.5, false), "");
    // The drag has to be pending here, as the commit reaches the throwing hook only by landing it.
    ASSERT_TRUE(document->pendingParam().active);
    StrokeEdit edit = combedGuides("comb");
    // The graph section makes this a graph edit; its text is the document's own current graph.
    edit.setAfter(StrokeSection::graph, document->graphJson.dump());
    try {
        host.commit(std::move(edit));
        // Reached only when commit returns normally, so a swallowed exception fails the test.
        ADD_FAILURE() << "the document's exception passes on";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the hook fails");
    }
    EXPECT_TRUE(edit.empty()) << "the edit is destroyed also then";
    EXPECT_TRUE(document->undoSteps().empty());
}

TEST_F(DocumentStrokeHostFixture, TexturePaintsComeFromTheDocumentsCacheUntilPaintingEnds) {
    host.endPaint();
    EXPECT_TRUE(document->texturePaints.empty()) << "an empty cache stays empty";
    // Holding this pointer keeps the first paint alive after the cache is cleared, so the later
    // paint cannot reuse its address and the final inequality is reliable.
    const std::shared_ptr<TexturePaint> first = host.texturePaint("mask", 1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(host.texturePaint("mask", 1, 0), first) << "cached";
    EXPECT_EQ(document->paintTexture("mask", 1, 0), first) << "the document's own";
    host.endPaint();
    EXPECT_TRUE(document->texturePaints.empty());
    const std::shared_ptr<TexturePaint> next = host.texturePaint("mask", 1, 0);
    EXPECT_NE(next, first) << "built anew from the stored map";
}

TEST(DocumentStrokeHost, TexturePaintRefusalsPassThrough) {
    ScratchFolder folder;
    struct Case {
        bool withUvs;
        const char* map;
        const char* message;
    };
    // Each case has a single reason to be refused: the first has UVs but an unknown map, the
    // second a known map but no UVs.
    for (const Case& c : {Case{true, "m", "this groom has no texture map named m"},
                          Case{false, "mask", "the scalp has no UVs to paint a texture map on"}}) {
        std::unique_ptr<GroomDocument> document = brushDocument(folder, c.withUvs);
        DocumentStrokeHost host(*document);
        try {
            host.texturePaint(c.map, 1, 0);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
} // namespace velloran::app
