/*
 * Checks what growing guides does to a group that already bears the target name, and what is left
 * untouched when a photo's file is gone. Both tests start from stored photos of which the first
 * and third line up, call the window's generate() and read the result from the document's
 * hierarchy, its undo position and the message label.
 */
#include "referenceWindowTestBase.h"

#include "app/document/GroomDocument.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QFile>
#include <QLabel>

namespace velloran::app::toolstest {
namespace {

// Three lined-up-able photos of the cap; the second gets too few pairs to line up.
class ReferenceGuidesTest : public ReferenceWindowTest {
protected:
    void SetUp() override { openGuidePhotos(photos); }
    // Built from the base class's scalp, which is initialised first. Six pairs each, so that
    // cutting the second photo to 3 takes only that one below the 4 a camera needs.
    CapPhotos photos{*scalp, 6};
};

TEST_F(ReferenceGuidesTest, AChildGroupOfTheNameGoesWithItsChildrenAndGuides) {
    ASSERT_EQ(
        host.document()->editGuides(
            "setup",
            [](GuideHierarchy& hierarchy) {
                const uint32_t root = hierarchy.addGroup("user", 0);
                const uint64_t parent = hierarchy.addGuide(root, {{0, 1, 0}, {0, 1.2f, 0}}, {});
                // Nested under "user", so the parent of 0 expected below shows that the group was
                // made anew at the top level.
                const uint32_t child = hierarchy.addGroup("fromReference", root);
                hierarchy.addChildGuide(child, parent, {{0, 1, 0}, {0, 1.1f, 0}}, {});
                hierarchy.addGroup("grandchild", child);
            }),
        "");
    ASSERT_TRUE(window->generate()) << window->messageLabel->text().toStdString();
    const GuideHierarchy& after = *host.document()->scene->session().hierarchy();
    // An id of 0 stands for no group of that name.
    EXPECT_EQ(after.groupId("grandchild"), 0u);
    const uint32_t made = after.groupId("fromReference");
    ASSERT_NE(made, 0u);
    for (const GuideGroup& group : after.groups) {
        if (group.id == made) {
            EXPECT_EQ(group.parent, 0u);
        }
    }
    EXPECT_EQ(after.guidesInGroup(after.groupId("user")).size(), 1u);
}

TEST_F(ReferenceGuidesTest, ADeletedImageCannotGrowAndRecordsNothing) {
    const std::size_t steps = host.document()->undoPosition();
    // The third photo is one of the two that line up, so its picture is needed for growing.
    ASSERT_TRUE(QFile::remove(photos.paths[2]));
    EXPECT_FALSE(window->generate());
    EXPECT_TRUE(window->messageLabel->text().startsWith("Cannot grow the guides: cannot read"))
        << window->messageLabel->text().toStdString();
    EXPECT_EQ(host.document()->undoPosition(), steps);
    EXPECT_EQ(guidesIn("fromReference"), 0u);
}

} // namespace
} // namespace velloran::app::toolstest
