/*
 * Drives a host that commits stroke edits to a groom session and walks them back and forth through
 * its undo and redo lists. An edit carries new texts for some sections and, optionally, texel
 * tiles: commit captures the old texts, undo writes them back and redo writes the new ones. Texels
 * go through the TexturePaint set on the host under the map's name. Section texts land in the
 * session, apart from the shot layer, which the host holds itself. Further tests cover what a host
 * refuses, the edit type without a host, and the errors given for unreadable sections.
 */
#include "brush/SessionStrokeHost.h"

#include "brushFixtures.h"
#include "brushToolFixtures.h"
#include "fields/ScalpMaps.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchyJson.h"
#include "images/TexturePaint.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

using brushtest::groomText;

// The angle is the one thing that varies, so a test can tell flow states apart by comparing whole
// texts or by reading the angle of sink 0.
std::string flowText(float angle) {
    FlowSet flow;
    flow.sinks.push_back({StrandRoot{0, 0.25f, 0.25f}, angle, 1.0f});
    return writeFlowSet(flow);
}

// The entry is called "mask", the same name the tests pass to setTexturePaint and put in
// StrokeEdit::textureMap.
std::string textureMapsText(const std::string& path) {
    ScalpMaps maps;
    ScalpMap map;
    map.kind = "texture";
    map.texture = path;
    maps["mask"] = map;
    return writeScalpMaps(maps);
}

std::shared_ptr<const ScalpMesh> unitSquareScalp() {
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                    std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    // UVs are given per corner, three for each triangle in turn, so the corners on the shared
    // diagonal appear twice. Each UV equals the x and y of its point, which puts the world point
    // (0.5, 0.5, 0) at the middle of the image.
    scalp->setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    return scalp;
}

// A session with guides, flow and a texture map, and a host over it.
struct HostFixture : ::testing::Test {
    // Must stay above host: members are built in declaration order, and host is constructed from
    // this session.
    GroomSession session;
    SessionStrokeHost host{session};

    // Runs before each test body, so a test starts with flow angle 70 and the texture
    // "before.png". These texts are set on the session directly and leave nothing on the host's
    // undo list.
    void SetUp() override {
        session.setGuideData(writeGuideHierarchy(brushtest::familyHierarchy()));
        session.setFlowData(flowText(70.0f));
        session.setScalpMapsText(textureMapsText("before.png"));
    }

    // Reads the sections through the host, not the session, so the shot layer is included.
    // Comparing two of these arrays shows a change in any section, even one that the edit did not
    // name.
    std::array<std::string, strokeSectionCount> sectionTexts() const {
        std::array<std::string, strokeSectionCount> texts;
        for (std::size_t i = 0; i < strokeSectionCount; ++i)
            texts[i] = host.sectionText(static_cast<StrokeSection>(i));
        return texts;
    }
};

TEST_F(HostFixture, OnlyChangedSectionsAreCapturedAndRestored) {
    const std::string before = flowText(70.0f);
    StrokeEdit edit;
    edit.label = "comb";
    // Only the new text is supplied here. The old text is filled in by commit, and only for
    // sections that have a new one.
    edit.setAfter(StrokeSection::flowData, flowText(10.0f));
    host.commit(std::move(edit));
    ASSERT_EQ(host.undoList.size(), 1u);
    // This refers to the element inside undoList, so it may be read only until the undo below
    // takes the edit off that list.
    const StrokeEdit& kept = host.undoList.back();
    for (std::size_t i = 0; i < strokeSectionCount; ++i)
        EXPECT_EQ(kept.sections[i].hasBefore, i == std::size_t(StrokeSection::flowData)) << i;
    EXPECT_EQ(kept.section(StrokeSection::flowData).before, before);
    EXPECT_EQ(session.flow().sinks.at(0).angle, 10.0f);

    // The guide text was not part of the edit, so it has to read the same on both sides of the
    // undo.
    const std::string guidesBefore = host.sectionText(StrokeSection::guideData);
    EXPECT_TRUE(host.undo());
    EXPECT_EQ(session.groom().flow, before);
    EXPECT_EQ(session.flow().sinks.at(0).angle, 70.0f);
    EXPECT_EQ(host.sectionText(StrokeSection::guideData), guidesBefore);
    // An empty list is an ordinary false result, not an exception.
    EXPECT_FALSE(host.undo()) << "the undo list is empty";
}

TEST_F(HostFixture, UndoRedoUndoReturnsTheCommitTimeTexts) {
    const auto atCommit = sectionTexts();
    StrokeEdit edit;
    edit.setAfter(StrokeSection::flowData, flowText(20.0f));
    host.commit(std::move(edit));
    const auto committed = sectionTexts();

    EXPECT_TRUE(host.undo());
    // The angle goes 70, 20, back to 70, then 45 behind the host's back. Redo must still give 20,
    // and the next undo must give 70: were the old text captured again at redo, it would come back
    // as 45.
    session.setFlowData(flowText(45.0f)); // changed outside the host meanwhile
    EXPECT_TRUE(host.redo());
    EXPECT_EQ(sectionTexts(), committed);
    EXPECT_TRUE(host.undo());
    EXPECT_EQ(sectionTexts(), atCommit) << "back to the texts captured at commit";
}

TEST_F(HostFixture, ACommitAfterUndoEmptiesRedo) {
    StrokeEdit first;
    first.setAfter(StrokeSection::flowData, flowText(20.0f));
    host.commit(std::move(first));
    EXPECT_TRUE(host.undo());
    // The undone edit has moved to the redo list, which makes the emptiness check after the second
    // commit meaningful.
    EXPECT_EQ(host.redoList.size(), 1u);
    StrokeEdit second;
    second.setAfter(StrokeSection::flowData, flowText(30.0f));
    host.commit(std::move(second));
    // Redo entries hold whole section texts, so replaying the first edit after the second would
    // overwrite angle 30 with 20. A new commit therefore drops them.
    EXPECT_TRUE(host.redoList.empty());
    EXPECT_FALSE(host.redo());
}

TEST_F(HostFixture, TheShotLayerSectionIsTheHostsOwn) {
    // Gives the host's layer a known name, so that commit has "shot_a" to capture as the old text.
    host.setShot(true, 1.5, 36, "shot_a");
    const std::string flowBefore = session.groom().flow;
    StrokeEdit edit;
    edit.setAfter(StrokeSection::shotLayer, "shot_b");
    host.commit(std::move(edit));
    EXPECT_EQ(host.shotLayerName, "shot_b");
    EXPECT_EQ(host.undoList.back().section(StrokeSection::shotLayer).before, "shot_a");
    // The edit must not leak into the session, which has a shot layer of its own that stays empty
    // throughout.
    EXPECT_EQ(session.shotLayer(), "") << "the session's own shot layer is not a section";
    EXPECT_TRUE(host.undo());
    EXPECT_EQ(host.shotLayerName, "shot_a");
    EXPECT_EQ(session.groom().flow, flowBefore);
}

TEST_F(HostFixture, UndoRestoresTheWholeGroomByteForByte) {
    const std::string before = groomText(session);
    const auto sectionsBefore = sectionTexts();
    GuideHierarchy edited = brushtest::familyHierarchy();
    // Moves guide 1, a parent in the family fixture, so the guide text differs along with the flow
    // and the maps. One edit then spans three sections, and a single undo has to bring all of them
    // back.
    edited.setPoints(1, {{-0.2f, 0.0f, 1.0f}, {-0.1f, 0.3f, 1.4f}});
    StrokeEdit edit;
    edit.label = "comb";
    edit.setAfter(StrokeSection::guideData, writeGuideHierarchy(edited));
    edit.setAfter(StrokeSection::flowData, flowText(-70.0f));
    edit.setAfter(StrokeSection::scalpMaps, textureMapsText("after.png"));
    host.commit(std::move(edit));
    const std::string committed = groomText(session);
    // Without a real change in the groom text, the equality checks after undo and redo would pass
    // for nothing. That is why this one stops the test.
    ASSERT_NE(committed, before);
    EXPECT_NE(session.groom().maps.at("mask").texture, "before.png");

    EXPECT_TRUE(host.undo());
    EXPECT_EQ(groomText(session), before);
    EXPECT_EQ(sectionTexts(), sectionsBefore);
    EXPECT_TRUE(host.redo());
    EXPECT_EQ(groomText(session), committed);
}

TEST_F(HostFixture, TexelsFollowUndoAndRedo) {
    const auto scalp = unitSquareScalp();
    auto paint = std::make_shared<TexturePaint>(*scalp, 64, 64, 0.0f);
    host.setTexturePaint("mask", paint);
    // A copy, because pixels() is read again from the same paint object after each later step.
    const std::vector<float> unpainted = paint->pixels();
    // beginEdit comes before the stamp and takeEdit after it, so the edit holds the texels from
    // both sides of the stroke. The stamp result must be above 0, otherwise no texel changed and
    // the undo check would prove nothing.
    paint->beginEdit();
    ASSERT_GT(paint->stamp({0.5f, 0.5f, 0.0f}, 0.3f, 1.0f, 1.0f, {}), 0);
    StrokeEdit edit;
    edit.textureMap = "mask";
    edit.texturePaint = paint->takeEdit();
    EXPECT_FALSE(edit.empty()) << "a texture edit with no section is not empty";
    const std::vector<float> painted = paint->pixels();
    // The texels were already painted by the stamp, so commit has only to record them, whereas
    // undo and redo do write to the image.
    host.commit(std::move(edit));
    EXPECT_EQ(paint->pixels(), painted) << "commit leaves the texels as the stroke made them";

    EXPECT_TRUE(host.undo());
    EXPECT_EQ(paint->pixels(), unpainted);
    EXPECT_TRUE(host.redo());
    EXPECT_EQ(paint->pixels(), painted);

    // With the paint taken away, undo has no image to write to. It still succeeds and moves on,
    // and the paint object held by this test keeps its painted texels.
    host.setTexturePaint("mask", nullptr);
    EXPECT_TRUE(host.undo()) << "a map without paint restores the sections and skips texels";
    EXPECT_EQ(paint->pixels(), painted);
}

TEST_F(HostFixture, ARefusedTexelEditChangesNothing) {
    const auto scalp = unitSquareScalp();
    auto paint = std::make_shared<TexturePaint>(*scalp, 32, 32, 0.0f);
    host.setTexturePaint("mask", paint);
    StrokeEdit edit;
    edit.setAfter(StrokeSection::flowData, flowText(5.0f));
    edit.textureMap = "mask";
    // The edit claims 64 by 64 while the registered paint is 32 by 32. Commit accepts it because
    // it does not apply texels, so the mismatch first shows when undo tries to.
    edit.texturePaint.width = 64; // recorded on an image of another size
    edit.texturePaint.height = 64;
    edit.texturePaint.channels = 1;
    edit.texturePaint.tiles = {0};
    edit.texturePaint.before.assign(32 * 32, 0.5f);
    edit.texturePaint.after.assign(32 * 32, 0.5f);
    host.commit(std::move(edit));
    // Holds angle 5. If undo wrote the sections before the texel edit was checked, the flow would
    // be back at 70 when the exception arrives.
    const std::string committedFlow = session.groom().flow;
    const std::vector<float> pixels = paint->pixels();
    try {
        host.undo();
        FAIL() << "undo went through";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "TexturePaint::applyEdit: the edit is of another image");
    }
    EXPECT_EQ(session.groom().flow, committedFlow) << "no section changed";
    EXPECT_EQ(paint->pixels(), pixels);
    // A throwing undo moves nothing between the lists, so list and groom still agree.
    EXPECT_EQ(host.undoList.size(), 1u) << "the edit stays on its list";
    EXPECT_TRUE(host.redoList.empty());
}

TEST_F(HostFixture, TexturePaintAndSculptingRefuseWhatTheyLack) {
    // The session does have a map called "mask"; what is lacking is a paint object for it. The
    // bare host below has no maps at all and so gives a different message.
    host.setTexturePaint("mask", nullptr);
    try {
        host.texturePaint("mask", 1, 1024);
        FAIL() << "no paint was set";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "no paint for texture map mask (SessionStrokeHost::setTexturePaint)");
    }
    // Overrides just enough to be instantiated, with null or empty answers. The calls made on it
    // below, such as sculptTarget and slotWeight, therefore run the defaults inherited from
    // StrokeHost.
    struct BareHost : StrokeHost {
        std::shared_ptr<const ScalpMesh> scalp() const override { return nullptr; }
        std::shared_ptr<const GuideHierarchy> guides() const override { return nullptr; }
        std::shared_ptr<const GuideHierarchy> sculptedGuides() const override { return nullptr; }
        std::string sectionText(StrokeSection) const override { return {}; }
        const ScalpMaps& scalpMaps() const override { return maps; }
        void setPreviewGuides(std::shared_ptr<const GuideHierarchy>, bool) override {}
        void setPreviewPartsFlow(std::shared_ptr<const PartSet>,
                                 std::shared_ptr<const FlowSet>) override {}
        void setPreviewMap(const std::string&, std::shared_ptr<const std::vector<float>>,
                           int32_t) override {}
        void setPreviewTexture(const std::string&, std::shared_ptr<const TexturePreview>) override {
        }
        bool setStrokeActive(bool) override { return false; }
        void commit(StrokeEdit&&) override {}
        void report(const std::string&) override {}
        ScalpMaps maps;
    } bare;
    try {
        bare.sculptTarget("s");
        FAIL() << "the bare host sculpted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "this host cannot sculpt node s");
    }
    try {
        bare.texturePaint("m", 1, 64);
        FAIL() << "the bare host painted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "this groom has no texture map named m");
    }
    // The default hands back an empty hierarchy that can be dereferenced, even though guides()
    // returns null here.
    EXPECT_TRUE(bare.editableGuides()->guides.empty());
    EXPECT_EQ(bare.previewChannels(), "rgb");
    EXPECT_EQ(bare.slotWeight(3), 1.0f);
}

TEST(StrokeEdit, BackwardSkipsSectionsWithoutBefore) {
    GroomSession session;
    session.setFlowData(flowText(70.0f));
    StrokeEdit edit;
    edit.setAfter(StrokeSection::flowData, flowText(10.0f));
    // The last argument is the direction: false writes old texts, true writes new ones. This edit
    // never went through commit, so it has no old text, and going backward must leave the flow at
    // 70 and not blank it.
    applyStrokeEdit(edit, session, false);
    EXPECT_EQ(session.groom().flow, flowText(70.0f));
    applyStrokeEdit(edit, session, true);
    EXPECT_EQ(session.groom().flow, flowText(10.0f));

    EXPECT_TRUE(StrokeEdit{}.empty());
    EXPECT_STREQ(sectionName(StrokeSection::sculptData), "sculptData");
    // A value outside the enum yields an empty string, not a null pointer.
    EXPECT_STREQ(sectionName(static_cast<StrokeSection>(8)), "");
    edit.texturePaint.tiles = {1, 2};
    edit.texturePaint.after = {0.5f};
    // Two tile entries and one float take 4 bytes each, 12 in all, and the flow text adds its
    // length. The flow section has no old text to count.
    EXPECT_EQ(edit.byteSize(), 4u * 3u + edit.section(StrokeSection::flowData).after.size());
}

TEST(SessionStrokeHost, SlotWeightsAndSelectionComeFromItsFields) {
    GroomSession session;
    SessionStrokeHost host(session);
    EXPECT_FALSE(host.hasSlotWeights());
    host.slotWeightByIndex[2] = 0.25f;
    // A single entry is enough to turn weights on, and slots without an entry keep the full weight
    // of 1.
    EXPECT_TRUE(host.hasSlotWeights());
    EXPECT_EQ(host.slotWeight(2), 0.25f);
    EXPECT_EQ(host.slotWeight(3), 1.0f);
    host.hiddenGroupNames = {"children"};
    EXPECT_EQ(host.hiddenGroups(), (std::set<std::string>{"children"}));
    host.report("Velloran brush: nothing under the brush");
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Velloran brush: nothing under the brush"}));
}

TEST_F(HostFixture, SectionErrorsAreTheSessionsReadErrors) {
    for (std::size_t i = 0; i < strokeSectionCount; ++i)
        EXPECT_EQ(host.sectionError(static_cast<StrokeSection>(i)), "") << i;
    session.setFlowData("{not flow");
    session.setPartData("[1]");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // rest of the message comes from the reader and is left open.
    EXPECT_EQ(host.sectionError(StrokeSection::flowData).rfind("flowData: ", 0), 0u);
    EXPECT_EQ(host.sectionError(StrokeSection::partData).rfind("partData: ", 0), 0u);
    // Errors are kept per section: two bad texts at once do not mark the readable ones.
    EXPECT_EQ(host.sectionError(StrokeSection::guideData), "");
    EXPECT_EQ(host.sectionError(StrokeSection::shotLayer), "");
    session.setFlowData(flowText(10.0f));
    EXPECT_EQ(host.sectionError(StrokeSection::flowData), "") << "a readable text clears it";
}

} // namespace
} // namespace velloran
