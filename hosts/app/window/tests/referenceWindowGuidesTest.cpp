/*
 * Drives the reference window from photos with markers to guides in the groom. The fixture stores
 * three photos in a document and opens the window on them; generate() then grows guides from the
 * photos whose camera is lined up and puts them into the group "fromReference". The tests read the
 * result back from the document's hierarchy and its undo position, as a run must be one step, or
 * none when it fails. Saving with the groom and importing photos are covered as well.
 */
#include "referenceWindowTestBase.h"

#include "app/document/GroomDocument.h"
#include "guides/GuideHierarchy.h"
#include "reference/ReferenceView.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace velloran::app::windowtest {
namespace {

// Needs a groom that has a hierarchy, as the pointer is followed unchecked; guidesIn() asks for it
// first.
const GuideHierarchy& guides(MainWindow& main) {
    return *main.document()->scene->session().hierarchy();
}

// Counts 0 both for a groom without a hierarchy and for an unknown group, whose id is 0, so a test
// can ask before anything was generated.
std::size_t guidesIn(MainWindow& main, const char* group) {
    if (!main.document()->scene->session().hierarchy())
        return 0;
    const uint32_t id = guides(main).groupId(group);
    return id == 0 ? 0 : guides(main).guidesInGroup(id).size();
}

// Three lined-up-able photos of the cap; the second gets too few pairs to line up.
class ReferenceGuidesTest : public ReferenceWindowTest {
protected:
    void SetUp() override {
        std::vector<PhotoRecord> records;
        for (std::size_t i = 0; i < 3; ++i) {
            // A copy, so that cutting the second photo down to three markers leaves the landmarks
            // in photos whole. Three pairs are one short of the four a camera needs.
            MarkerPairs pairs = photos.landmarks[i];
            if (i == 1)
                pairs.sides[0].resize(3);
            records.push_back(storedPhoto(QString("photo%1").arg(i + 1), photos.paths[i],
                                          capPhotoWidth, capPhotoHeight,
                                          PhotoAnnotations{pairs, {}, {}}));
        }
        open(storedPhotoText(records));
        window->guideCountSpin->setValue(40);
        // photo() is the current photo, so each one is selected before its state is read. The
        // photo that is not lined up is selected last and is the current one when a test starts.
        for (int i : {0, 2}) {
            window->selectPhoto(i);
            ASSERT_TRUE(photo().linedUp) << photo().solve.status;
        }
        window->selectPhoto(1);
        ASSERT_FALSE(photo().linedUp);
    }
    // The scalp belongs to the base class and so exists before this member is built from it.
    CapPhotos photos{*scalp, 6};
};

TEST_F(ReferenceGuidesTest, GenerateGrowsFromTheLinedUpPhotosInOrderAsOneStep) {
    std::vector<ReferenceCamera> passed;
    // The hook sees the views generate() works from. Only their cameras are copied, which is
    // enough to tell which photos were used and in what order.
    window->generateViewsHook = [&](const std::vector<ReferenceView>& views) {
        for (const ReferenceView& view : views)
            passed.push_back(view.camera);
    };
    QSignalSpy changed(window, &ReferenceWindow::guidesChanged);
    const std::size_t steps = main.document()->undoPosition();
    ASSERT_TRUE(window->generate()) << window->messageLabel->text().toStdString();
    // The middle photo is left out without failing the run, so the second view belongs to photo 2
    // of the list.
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0].position, window->photoList.photos[0].camera.position);
    EXPECT_EQ(passed[1].position, window->photoList.photos[2].camera.position);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(main.document()->undoPosition(), steps + 1);
    EXPECT_EQ(main.document()->undoText(), "Undo guides from reference");
    const std::size_t first = guidesIn(main, "fromReference");
    EXPECT_GT(first, 0u);
    // The main window evaluated and redrew the groom with them.
    EXPECT_TRUE(main.statusText().contains(QString(", %1 guides,").arg(first)))
        << main.statusText().toStdString();
    // The first run keeps the window's own symmetry choice, so either word is accepted here; the
    // second run sets it and expects "none".
    const QRegularExpression done(
        R"(^(\d+) guides in fromReference \(symmetry: (topology|none); \d+ roots had no hair )"
        R"(over them, \d+ were not seen\)\.$)");
    EXPECT_TRUE(done.match(window->messageLabel->text()).hasMatch())
        << window->messageLabel->text().toStdString();

    // Again, fewer: one group holding the second run's guides; one undo brings the first back.
    window->guideCountSpin->setValue(20);
    window->symmetryCombo->setCurrentIndex(1);
    ASSERT_TRUE(window->generate());
    EXPECT_TRUE(window->messageLabel->text().contains("(symmetry: none;"));
    // Replacing the earlier group is part of the same step as adding the new one. With two steps
    // the single undo below would leave the groom without any of these guides.
    EXPECT_EQ(main.document()->undoPosition(), steps + 2);
    const std::size_t second = guidesIn(main, "fromReference");
    EXPECT_NE(second, first);
    // groupId() gives one id for a name and could not reveal a second group of that name, so the
    // groups are counted.
    std::size_t groups = 0;
    for (const GuideGroup& group : guides(main).groups)
        groups += group.name == "fromReference";
    EXPECT_EQ(groups, 1u);
    main.undo();
    EXPECT_EQ(guidesIn(main, "fromReference"), first);
}

TEST_F(ReferenceGuidesTest, AChildGroupOfTheNameGoesWithItsChildrenAndGuides) {
    ASSERT_EQ(
        main.document()->editGuides(
            "setup",
            [](GuideHierarchy& hierarchy) {
                // The tree is user > fromReference > grandchild, and the guide in fromReference
                // hangs on the guide in user, so both a group and a guide link cross the border of
                // what is replaced.
                const uint32_t root = hierarchy.addGroup("user", 0);
                const uint64_t parent = hierarchy.addGuide(root, {{0, 1, 0}, {0, 1.2f, 0}}, {});
                const uint32_t child = hierarchy.addGroup("fromReference", root);
                hierarchy.addChildGuide(child, parent, {{0, 1, 0}, {0, 1.1f, 0}}, {});
                hierarchy.addGroup("grandchild", child);
            }),
        "");
    ASSERT_TRUE(window->generate()) << window->messageLabel->text().toStdString();
    const GuideHierarchy& after = guides(main);
    // An id of 0 means the name is gone: the subgroup went with the old group.
    EXPECT_EQ(after.groupId("grandchild"), 0u);
    const uint32_t made = after.groupId("fromReference");
    ASSERT_NE(made, 0u);
    for (const GuideGroup& group : after.groups) {
        if (group.id == made) {
            // The new group stands at the top level, although the one it replaces was under user.
            EXPECT_EQ(group.parent, 0u);
        }
    }
    // The parent guide outside the replaced group survives the removal of its child.
    EXPECT_EQ(after.guidesInGroup(after.groupId("user")).size(), 1u);
}

// The cameras are already lined up when the file disappears, so the failure comes from generate()
// needing the image again. Neither an undo step nor a group may be left behind.
TEST_F(ReferenceGuidesTest, ADeletedImageCannotGrowAndRecordsNothing) {
    const std::size_t steps = main.document()->undoPosition();
    ASSERT_TRUE(QFile::remove(photos.paths[2]));
    EXPECT_FALSE(window->generate());
    EXPECT_TRUE(window->messageLabel->text().startsWith("Cannot grow the guides: cannot read"))
        << window->messageLabel->text().toStdString();
    EXPECT_EQ(main.document()->undoPosition(), steps);
    EXPECT_EQ(guidesIn(main, "fromReference"), 0u);
}

TEST_F(ReferenceGuidesTest, ThePhotosSaveWithTheGroomAndComeBackInANewWindow) {
    // An arrow and a mask stroke are added so that the comparison of annotations after reopening
    // covers more than the stored markers.
    window->selectPhoto(0);
    window->setMode(Flow);
    window->addFlowArrow({{100.0f, 100.0f}, {150.0f, 200.0f}}, true);
    window->setMode(Hair);
    window->addMaskStroke({{200.0f, 100.0f}}, 6.0f, false);
    const QString path = photos.folder.filePath("capped.groom");
    ASSERT_TRUE(main.saveTo(path));
    MainWindow reopened;
    ASSERT_TRUE(reopened.openPath(path));
    ReferenceWindow* again = reopened.openReferenceWindow();
    ASSERT_EQ(again->photoList.photos.size(), 3u);
    const PhotoRecord& first = again->photoList.photos[0];
    EXPECT_EQ(first.state.annotations(), window->photoList.photos[0].state.annotations());
    // No photo is selected by the test in the new window, so the lined-up state must come back by
    // opening alone, and the photo with three pairs must still lack it.
    EXPECT_TRUE(first.linedUp);
    EXPECT_TRUE(again->photoList.photos[2].linedUp);
    EXPECT_FALSE(again->photoList.photos[1].linedUp);
    EXPECT_NEAR(again->photoList.photos[2].camera.focalPx,
                window->photoList.photos[2].camera.focalPx, 1e-9);
}

TEST_F(ReferenceWindowTest, ImportNamesThePhotoByItsBaseNameAndRefusesWhatTheCoreCannotRead) {
    open();
    const CapPhotos photos(*scalp);
    const QString dotted = photos.folder.filePath("front.view.jpg");
    // A sibling with the same base name but another extension lies beside the photo; the import
    // must keep the path of the .jpg.
    ASSERT_TRUE(QFile::copy(photos.paths[0], photos.folder.filePath("front.view.png")));
    ASSERT_TRUE(QImage(photos.paths[0]).save(dotted));
    // Imported by a relative path, the photo must still be stored by its absolute one. Only the
    // last suffix is cut from the name, which leaves "front.view".
    const QString relative = QDir::current().relativeFilePath(dotted);
    EXPECT_EQ(window->importPhoto(relative), 0);
    EXPECT_EQ(photo().name, "front.view");
    EXPECT_EQ(photo().imagePath, dotted);
    EXPECT_EQ(photo().width, capPhotoWidth);
    EXPECT_EQ(window->messageLabel->text(),
              "front.view imported: click a feature on the photo, then the same feature on the "
              "mesh (4 pairs line the camera up).");
    // Importing the same file again is allowed and adds a second entry, which becomes the current
    // one.
    EXPECT_EQ(window->importPhoto(dotted), 1);
    EXPECT_EQ(window->currentIndex, 1);
    EXPECT_EQ(window->tabBar->count(), 2);
    EXPECT_FALSE(main.document()->references().empty());

    EXPECT_EQ(window->importPhoto("missing.png"), -1);
    EXPECT_EQ(window->messageLabel->text(), "Cannot read the image missing.png");
    // This file exists and is a valid image, but its format is refused, so a reason follows the
    // path in the message. Refused imports return -1 and leave the two photos as they were.
    const QString tiff = photos.folder.filePath("front.tif");
    ASSERT_TRUE(QImage(photos.paths[0]).save(tiff, "TIFF"));
    EXPECT_EQ(window->importPhoto(tiff), -1);
    EXPECT_TRUE(window->messageLabel->text().startsWith("Cannot read the image " + tiff + ": "))
        << window->messageLabel->text().toStdString();
    EXPECT_EQ(window->photoList.photos.size(), 2u);
}

} // namespace
} // namespace velloran::app::windowtest
