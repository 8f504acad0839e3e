// The reference window as the main window opens it: its guides evaluated and undone with the
// groom's, its photos saved with the groom, and a reopening reading them again.
#include "../../tools/tests/referenceWindowTestBase.h"
#include "app/document/GroomDocument.h"
#include "app/window/MainWindow.h"
#include "guides/GuideHierarchy.h"
#include "reference/ReferenceView.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "windowFixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>

#include <vector>

namespace velloran::app {
namespace {

using namespace toolstest;

// The main window on the sphere-cap groom, and its reference window.
class MainReferenceWindowTest : public ReferenceWindowFixture {
protected:
    MainReferenceWindowTest() : ReferenceWindowFixture("null") {}

    // The main window takes ownership of the groom, so document() below asks the window for it
    // instead of keeping a pointer here.
    void showGroom(std::unique_ptr<GroomDocument> groom) override {
        main.setDocument(std::move(groom));
    }
    ReferenceWindow* openWindow() override { return windowtest::chooseReferenceWindow(main); }
    GroomDocument* document() override { return main.document(); }

    MainWindow main;
};

// Three lined-up-able photos of the cap; the second gets too few pairs to line up.
class MainReferenceGuidesTest : public MainReferenceWindowTest {
protected:
    void SetUp() override { openGuidePhotos(photos); }
    // Built from the base fixture's scalp, which must therefore exist once the base constructor is
    // done. Being a member, it is ready before SetUp opens the photos.
    CapPhotos photos{*scalp, 6};
};

TEST_F(MainReferenceGuidesTest, GenerateGrowsFromTheLinedUpPhotosInOrderAsOneStep) {
    std::vector<ReferenceCamera> passed;
    // Records the cameras the generation really uses, in the order it receives them.
    window->generateViewsHook = [&](const std::vector<ReferenceView>& views) {
        for (const ReferenceView& view : views)
            passed.push_back(view.camera);
    };
    QSignalSpy changed(window, &ReferenceWindow::guidesChanged);
    const std::size_t steps = main.document()->undoPosition();
    ASSERT_TRUE(window->generate()) << window->messageLabel->text().toStdString();
    // Photo 1 has too few pairs and is left out, so the second camera passed on is that of photo
    // 2.
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0].position, window->photoList.photos[0].camera.position);
    EXPECT_EQ(passed[1].position, window->photoList.photos[2].camera.position);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(main.document()->undoPosition(), steps + 1);
    EXPECT_EQ(main.document()->undoText(), "Undo guides from reference");
    const std::size_t first = guidesIn("fromReference");
    EXPECT_GT(first, 0u);
    // The main window evaluated and redrew the groom with them.
    EXPECT_TRUE(
        main.refreshReadings().evaluationStatus.contains(QString(", %1 guides,").arg(first)))
        << main.refreshReadings().evaluationStatus.toStdString();
    // Anchored at both ends, so the whole message has to match, for example "12 guides in
    // fromReference (symmetry: none; 3 roots had no hair over them, 4 were not seen)."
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
    EXPECT_EQ(main.document()->undoPosition(), steps + 2);
    const std::size_t second = guidesIn("fromReference");
    // The two runs must differ in number, or the check after the undo could not tell which run's
    // guides are there.
    EXPECT_NE(second, first);
    std::size_t groups = 0;
    // Adds each comparison as 0 or 1 and so counts the groups of that name; a second run that
    // appended a group instead of replacing it would give 2.
    for (const GuideGroup& group : main.document()->scene->session().hierarchy()->groups)
        groups += group.name == "fromReference";
    EXPECT_EQ(groups, 1u);
    // Undone through the main window, whose history also holds the reference window's steps. One
    // undo has to restore the replaced guides as well as remove the new ones.
    main.undo();
    EXPECT_EQ(guidesIn("fromReference"), first);
}

TEST_F(MainReferenceGuidesTest, ThePhotosSaveWithTheGroomAndComeBackInANewWindow) {
    // Photo 0 gets a flow arrow and a mask stroke before saving, so the comparison after reopening
    // covers both kinds of annotation.
    window->selectPhoto(0);
    window->setMode(Flow);
    window->addFlowArrow({{100.0f, 100.0f}, {150.0f, 200.0f}}, true);
    window->setMode(Hair);
    window->addMaskStroke({{200.0f, 100.0f}}, 6.0f, false);
    const QString path = photos.folder.filePath("capped.groom");
    ASSERT_TRUE(main.parts().files.saveTo(path));
    // A second window that gets its data only from the saved file. The first stays open, so its
    // photos serve as the expected values.
    MainWindow reopened;
    ASSERT_TRUE(reopened.parts().files.openPath(path));
    ReferenceWindow* again = windowtest::chooseReferenceWindow(reopened);
    ASSERT_EQ(again->photoList.photos.size(), 3u);
    const PhotoRecord& first = again->photoList.photos[0];
    EXPECT_EQ(first.state.annotations(), window->photoList.photos[0].state.annotations());
    EXPECT_TRUE(first.linedUp);
    EXPECT_TRUE(again->photoList.photos[2].linedUp);
    // The photo that failed to line up has to come back in that state too, next to its two
    // neighbours that did.
    EXPECT_FALSE(again->photoList.photos[1].linedUp);
    EXPECT_NEAR(again->photoList.photos[2].camera.focalPx,
                window->photoList.photos[2].camera.focalPx, 1e-9);
}

TEST_F(MainReferenceWindowTest, ReopeningReloadsTheStoredPhotosWithoutHistory) {
    const CapPhotos photos(*scalp);
    open(storedCapPhotos(photos));
    // Selects a photo other than the first and edits it, so that the reset of the selection and of
    // the history can be seen after reopening.
    window->selectPhoto(2);
    window->addLandmark(0, 5.0f, 5.0f);
    window->setMode(Flow);
    window->close();
    // The result is not needed: the checks go on using the window pointer from before, so choosing
    // the reference window again has to reopen the same object.
    windowtest::chooseReferenceWindow(main);
    // The selection starts over at the first photo, while the mode set before closing is kept.
    EXPECT_EQ(window->currentIndex, 0);
    EXPECT_EQ(window->mode, Flow);
    EXPECT_TRUE(photo().solve.solved);
    EXPECT_FALSE(window->photoList.photos[2].state.canUndo());
    EXPECT_EQ(window->photoList.photos[2].state.annotations().landmarks.sides[0].size(), 5u);
}

} // namespace
} // namespace velloran::app
