/*
 * Puts stored photo text into a groom's document, lets the reference window read it, and compares
 * the window's labels, buttons, tabs and camera solves with what that text holds. Edits are
 * checked at both ends: in the current photo's annotations and in the text that the document's
 * references() returns. Tests about photos open them first and then select, edit, undo or remove,
 * because the checks read whichever photo is current. Refusals are checked too: with no groom, or
 * with text that cannot be read, the window explains itself and leaves the stored text alone.
 */
#include "referenceWindowTestBase.h"

#include "app/document/GroomDocument.h"
#include "app/tools/MarkerView.h"
#include "app/tools/PhotoView.h"
#include "session/GroomScene.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

#include <vector>

namespace velloran::app::toolstest {
namespace {

// Sits at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture a test's locals.
std::vector<QString> qtWarnings;

// Debug and info messages are dropped, so only warnings and worse can fail the test that installs
// this handler.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        qtWarnings.push_back(text);
}

// The groom is shown before the window is built, so this covers what the constructor reads by
// itself, not its answer to a later replacement.
TEST_F(ReferenceWindowTest, ANewWindowStartsInLandmarksWithTheFirstStoredPhoto) {
    const CapPhotos photos(*scalp);
    auto document = sphereCapGroom();
    document->setReferences(storedCapPhotos(photos));
    host.show(std::move(document));
    ReferenceWindow fresh(host, nullptr);
    EXPECT_EQ(fresh.size(), QSize(1240, 720));
    EXPECT_EQ(fresh.windowTitle(), "Guides from Photos");
    EXPECT_EQ(fresh.mode, 0);
    EXPECT_TRUE(fresh.findChild<QToolButton*>("referenceMode0")->isChecked());
    EXPECT_EQ(fresh.currentIndex, 0);
    EXPECT_EQ(fresh.tabBar->count(), 3);
    // Tabs count from 0 and the stored names from 1, so tab 1 is "photo2".
    EXPECT_EQ(fresh.tabBar->tabText(1), "photo2");
    EXPECT_EQ(fresh.meshLabel->text(), "Mesh: the groom's scalp");
    EXPECT_TRUE(fresh.meshLabel->styleSheet().contains("#26e6ff"));
    // The first photo has 4 pairs: selecting it solved it.
    EXPECT_TRUE(fresh.currentPhoto()->solve.solved);
    EXPECT_TRUE(fresh.removeButton->isEnabled());
}

// The window follows each replacement of the host's groom itself: the new groom's scalp and
// stored photos, and none.
TEST_F(ReferenceWindowTest, FollowsEachReplacementOfTheHostsGroom) {
    const CapPhotos photos(*scalp);
    open();
    EXPECT_EQ(window->tabBar->count(), 0);
    auto groom = sphereCapGroom();
    groom->setReferences(storedCapPhotos(photos));
    // Taken before the move: handing over the unique_ptr changes the owner but not the address, so
    // the pointer still names the groom the host shows.
    const GroomDocument* shown = groom.get();
    host.show(std::move(groom));
    // Compares pointers, so the view has to show the scene's own scalp and not an equal mesh.
    EXPECT_EQ(window->meshView->mesh(), shown->scene->file().scalp);
    EXPECT_EQ(window->tabBar->count(), 3);
    EXPECT_EQ(window->currentIndex, 0);

    host.show(nullptr);
    EXPECT_EQ(window->meshView->mesh(), nullptr);
    EXPECT_EQ(window->meshLabel->text(), "Mesh: (no groom open)");
    EXPECT_EQ(window->tabBar->count(), 0);
}

TEST_F(ReferenceWindowTest, WithoutAGroomNothingCanBeImportedOrGenerated) {
    window = openWindow();
    EXPECT_EQ(window->meshLabel->text(), "Mesh: (no groom open)");
    EXPECT_EQ(window->photoSummaryLabel->text(), QString::fromUtf8("0 photos  —  No groom open"));
    EXPECT_EQ(window->landmarkLabel->text(), "No photo yet: Import Photo... above.");
    EXPECT_FALSE(window->generateButton->isEnabled());
    EXPECT_EQ(window->generateButton->toolTip(), "No groom open");
    EXPECT_FALSE(window->undoButton->isEnabled());
    EXPECT_FALSE(window->removeButton->isEnabled());
    // The path does not exist either, yet the message speaks of the groom: that check comes before
    // the file is read. -1 stands where a successful import would give an index.
    EXPECT_EQ(window->importPhoto("/no/such/front.png"), -1);
    EXPECT_EQ(window->messageLabel->text(), "Open a groom first");
    // Called directly, past the disabled button, to show that the method refuses by itself and
    // gives its reason.
    EXPECT_FALSE(window->generate());
    EXPECT_EQ(window->messageLabel->text(), "No groom open");
}

// The mesh view renders the scalp on OpenGL.
class ReferenceWindowOnGl : public ReferenceWindowTest {
protected:
    ReferenceWindowOnGl() : ReferenceWindowTest("opengl") {}
};

TEST_F(ReferenceWindowOnGl, CreatingShowingAndDestroyingTwentyTimesLogsNoWarning) {
    const CapPhotos photos(*scalp);
    auto document = sphereCapGroom();
    document->setReferences(storedCapPhotos(photos));
    host.show(std::move(document));
    // Emptied before the handler goes in, so that only messages from the twenty rounds count.
    qtWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    for (int i = 0; i < 20; ++i) {
        auto* shown = new ReferenceWindow(host, nullptr);
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        // repaint() paints at once where update() would only queue, so the image read next comes
        // from a finished paint.
        shown->repaint();
        EXPECT_FALSE(shown->meshView->image().isNull());
        // Destroyed inside the loop while the handler is still installed, so warnings from the
        // teardown are collected as well.
        delete shown;
    }
    // Put back before the check, so that messages of later tests do not land in the list.
    qInstallMessageHandler(previous);
    // The text after << is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(qtWarnings.empty()) << qtWarnings.front().toStdString();
}

TEST_F(ReferenceWindowTest, ModesCheckTheirButtonAndSayTheirHelp) {
    open();
    const QString wheel = "  Wheel zooms, middle drag pans, Ctrl+Z / Ctrl+Y undo and redo.";
    const struct {
        int mode;
        const char* help;
    } cases[] = {
        {1, "Flow: drag along the hair from root to tip; Ctrl+drag erases."},
        {2, "Hair: paint where the mask missed hair (Ctrl: backdrop). Mask tint shows the mask."},
        {3, "Backdrop: paint where the mask took backdrop for hair (Ctrl: hair)."},
        {0, "Landmarks: click a feature on the photo, then the same feature on the mesh (either "
            "order); drag to adjust, Ctrl+click deletes a pair. 4 pairs line the camera up."},
    };
    // Mode 0 comes last on purpose: the window starts in it, so clicking its button first would
    // pass without any switch.
    for (const auto& c : cases) {
        QTest::mouseClick(window->modeButtons[c.mode], Qt::LeftButton);
        EXPECT_EQ(window->mode, c.mode);
        EXPECT_TRUE(window->modeButtons[c.mode]->isChecked());
        EXPECT_EQ(window->modeHelpLabel->text(), c.help + wheel);
    }
}

// The status of the current photo for a given solve: the formatting of every part of the line.
TEST_F(ReferenceWindowTest, TheLandmarkLineShowsTheSolve) {
    const CapPhotos photos(*scalp);
    // The stored width of 1800 makes the lengths easy to follow: each row's text fits focal px *
    // 36 / 1800, so 2400 reads 48 mm and 1800 reads 36 mm.
    open(storedPhotoText({storedPhoto("wide", photos.paths[0], 1800, 1200,
                                      PhotoAnnotations{photos.landmarks[0], {}, {}})}));
    const struct {
        double focal;
        double rms;
        bool focalSolved;
        std::vector<bool> outliers;
        const char* text;
    } cases[] = {
        {2400.0,
         0.456,
         false,
         {false, false, false, false},
         "4 pairs; camera lined up: 0.46 px error, 48 mm (kept)."},
        {2400.0,
         1.0,
         true,
         {false, false, false, false},
         "4 pairs; camera lined up: 1.00 px error, 48 mm (solved)."},
        {1800.0,
         3.0,
         false,
         {true, false, true, false},
         "4 pairs; camera lined up: 3.00 px error, 36 mm (kept). 2 pairs in red to fix first."},
        {1800.0,
         3.0,
         false,
         {false, false, true, false},
         "4 pairs; camera lined up: 3.00 px error, 36 mm (kept). 1 pair in red to fix first."},
    };
    for (const auto& c : cases) {
        // The result is written by hand and no solver runs before refreshStatus(), so the line
        // depends on these numbers alone: 0.456 has to round to 0.46, and 1.0 has to keep both
        // decimals as 1.00.
        CameraSolve& solve = photo().solve;
        solve.solved = true;
        solve.rmsError = c.rms;
        solve.focalSolved = c.focalSolved;
        solve.outliers = c.outliers;
        solve.residuals = {0.5, 0.25, 7.0, 1.0};
        photo().camera.focalPx = c.focal;
        window->refreshStatus();
        EXPECT_EQ(window->landmarkLabel->text(), c.text);
        EXPECT_EQ(window->pairList->topLevelItem(2)->text(3), "7.0 px");
        // Row 2 is red exactly when its outlier flag is set. The flag is false in the first two
        // cases and true in the last two, so the colour must also go away when it should.
        EXPECT_EQ(window->pairList->topLevelItem(2)->foreground(1).color() == QColor(255, 70, 70),
                  c.outliers[2]);
    }
}

TEST_F(ReferenceWindowTest, UnmatchedLandmarksGetADashAndTheSummaryCountsThem) {
    const CapPhotos photos(*scalp, 5);
    MarkerPairs landmarks = photos.landmarks[0];
    // Side 0 keeps 3 of its 5 points, which leaves the last two points of side 1 without a
    // partner.
    landmarks.sides[0].resize(3);
    open(storedPhotoText({storedPhoto("front", photos.paths[0], capPhotoWidth, capPhotoHeight,
                                      PhotoAnnotations{landmarks, {}, {}})}));
    ASSERT_EQ(window->pairList->topLevelItemCount(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(window->pairList->topLevelItem(row)->text(0), QString::number(row + 1));
        // Comparing two booleans checks both ways at once: rows 0 to 2 must not show a dash in
        // column 1, and rows 3 and 4 must.
        EXPECT_EQ(window->pairList->topLevelItem(row)->text(1) == "-", row >= 3);
        EXPECT_NE(window->pairList->topLevelItem(row)->text(2), "-");
    }
    EXPECT_TRUE(window->landmarkLabel->text().startsWith("3 pairs, 2 unmatched. "));
    EXPECT_EQ(window->flowLabel->text(), "0 flow arrows, 0 mask touch-ups.");
}

// Every count of the window agrees with its number, one and many alike.
TEST_F(ReferenceWindowTest, TheCountsAgreeWithTheirNumber) {
    const CapPhotos photos(*scalp);
    const FlowArrow arrow{{{10.0f, 10.0f}, {40.0f, 60.0f}}, true};
    const MaskStroke stroke{{{20.0f, 20.0f}, {30.0f, 25.0f}}, 6.0f, true};
    // Covers one, several and none, with zero taking the plural: "0 mask touch-ups".
    const struct {
        std::size_t photos, arrows, strokes;
        const char* summary;
        const char* flow;
    } cases[] = {
        {1, 1, 1, "1 photo", "1 flow arrow, 1 mask touch-up."},
        {2, 2, 0, "2 photos", "2 flow arrows, 0 mask touch-ups."},
        {3, 0, 2, "3 photos", "0 flow arrows, 2 mask touch-ups."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        std::vector<PhotoRecord> records;
        for (std::size_t i = 0; i < c.photos; ++i)
            records.push_back(storedPhoto(
                QStringLiteral("photo%1").arg(i), photos.paths[i], capPhotoWidth, capPhotoHeight,
                PhotoAnnotations{photos.landmarks[i], std::vector<FlowArrow>(c.arrows, arrow),
                                 std::vector<MaskStroke>(c.strokes, stroke)}));
        open(storedPhotoText(records));
        EXPECT_TRUE(window->photoSummaryLabel->text().startsWith(QString::fromLatin1(c.summary)))
            << window->photoSummaryLabel->text().toStdString();
        // "1 photos" also starts with "1 photo", so the check above would accept a wrong plural;
        // this one rules out the extra s.
        EXPECT_FALSE(window->photoSummaryLabel->text().startsWith(QString::fromLatin1(c.summary) +
                                                                  QLatin1Char('s')));
        EXPECT_EQ(window->flowLabel->text(), c.flow);
    }
}

TEST_F(ReferenceWindowTest, AFreshPhotoHasNoLandmarksAndTheSolversReason) {
    const CapPhotos photos(*scalp);
    open(storedPhotoText(
        {storedPhoto("front", photos.paths[0], capPhotoWidth, capPhotoHeight, {})}));
    // Solving first fills in the status that the label quotes, whatever its wording.
    window->solveCamera(true);
    window->refreshStatus();
    EXPECT_EQ(window->landmarkLabel->text(),
              "No landmarks. " + QString::fromStdString(photo().solve.status));
    // Without this, an empty reason would satisfy the comparison above.
    EXPECT_FALSE(photo().solve.status.empty());
}

TEST_F(ReferenceWindowTest, FourPairsLineThePhotoUpAndSixSolveTheFocalLength) {
    // The number of pairs belongs to a whole CapPhotos set, so two sets are made and the first
    // photo of each is used.
    const CapPhotos four(*scalp, 4);
    const CapPhotos six(*scalp, 6);
    open(storedPhotoText({storedPhoto("four", four.paths[0], capPhotoWidth, capPhotoHeight,
                                      PhotoAnnotations{four.landmarks[0], {}, {}}),
                          storedPhoto("six", six.paths[0], capPhotoWidth, capPhotoHeight,
                                      PhotoAnnotations{six.landmarks[0], {}, {}})}));
    ASSERT_TRUE(photo().solve.solved) << photo().solve.status;
    EXPECT_LT(photo().solve.rmsError, 0.05);
    EXPECT_TRUE(photo().linedUp);
    EXPECT_TRUE(window->landmarkLabel->text().endsWith(" (kept)."));
    // The counter serves as a record of solves: selecting the unsolved second photo adds one,
    // selecting it again adds none, and holding the focal length adds one more.
    const uint64_t before = window->cameraGeneration;
    window->tabBar->setCurrentIndex(1);
    EXPECT_EQ(window->cameraGeneration, before + 1);
    ASSERT_TRUE(photo().solve.solved) << photo().solve.status;
    EXPECT_TRUE(window->landmarkLabel->text().endsWith(" (solved)."))
        << window->landmarkLabel->text().toStdString();
    // Selected again while solved: no second solve.
    window->selectPhoto(1);
    EXPECT_EQ(window->cameraGeneration, before + 1);
    // "Keep focal length" re-solves with the focal length held.
    window->keepFocalBox->setChecked(true);
    EXPECT_EQ(window->cameraGeneration, before + 2);
    EXPECT_TRUE(window->landmarkLabel->text().endsWith(" (kept)."));
}

TEST_F(ReferenceWindowTest, UndoAndRedoFollowTheCurrentPhotosHistory) {
    const CapPhotos photos(*scalp);
    open(storedCapPhotos(photos));
    EXPECT_FALSE(window->undoButton->isEnabled());
    EXPECT_EQ(window->undoButton->toolTip(), "Undo (Ctrl+Z)");
    EXPECT_FALSE(window->redoButton->isEnabled());
    // The photo starts with 4 points on side 0, so this makes 5; each undo below goes back to 4
    // and each redo to 5.
    window->addLandmark(0, 10.0f, 20.0f);
    EXPECT_TRUE(window->undoButton->isEnabled());
    EXPECT_EQ(window->undoButton->toolTip(), "Undo landmark (Ctrl+Z)");
    EXPECT_FALSE(window->redoButton->isEnabled());
    // Taken after the edit, so a redo has to bring back exactly the same text and not just the
    // same number of points.
    const std::string stored = host.document()->references();

    // The shortcuts work wherever the focus is in the window. Another test's window on the
    // shared display may take the activation first: ask again.
    bool active = false;
    // Each attempt waits up to 2 seconds, so the test gives up after about 10.
    for (int attempt = 0; attempt < 5 && !active; ++attempt) {
        window->activateWindow();
        active = QTest::qWaitForWindowActive(window, 2000);
    }
    ASSERT_TRUE(active);
    window->keepFocalBox->setFocus();
    // The keys go to a check box here, then to the photo view and the pair list, so no single
    // widget can be the one that handles them.
    QTest::keyClick(window->keepFocalBox, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(photo().state.annotations().landmarks.sides[0].size(), 4u);
    EXPECT_TRUE(window->redoButton->isEnabled());
    EXPECT_NE(host.document()->references(), stored);
    QTest::keyClick(window->photoView, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(photo().state.annotations().landmarks.sides[0].size(), 5u);
    EXPECT_EQ(host.document()->references(), stored);
    window->undo();
    // Ctrl+Shift+Z is the second redo shortcut beside Ctrl+Y.
    QTest::keyClick(window->pairList, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(photo().state.annotations().landmarks.sides[0].size(), 5u);

    // Each photo keeps its own history; an empty one changes nothing.
    window->selectPhoto(1);
    // The first photo still has a step to undo, so a history shared between photos would leave the
    // button enabled here.
    EXPECT_FALSE(window->undoButton->isEnabled());
    window->undo();
    window->redo();
    EXPECT_EQ(host.document()->references(), stored);
}

TEST_F(ReferenceWindowTest, RemovingSelectsTheNeighbourAndTheLastWritesNothing) {
    const CapPhotos photos(*scalp);
    open(storedCapPhotos(photos));
    window->selectPhoto(1);
    ASSERT_TRUE(window->removePhoto(1));
    // With the middle of three removed, index 1 stays current and now names the photo that
    // followed. Removing that one, the last in the row, steps back to index 0.
    EXPECT_EQ(window->currentIndex, 1);
    EXPECT_EQ(photo().name, "photo3");
    EXPECT_EQ(window->tabBar->count(), 2);
    ASSERT_TRUE(window->removePhoto(1));
    EXPECT_EQ(window->currentIndex, 0);
    EXPECT_EQ(photo().name, "photo1");
    // One photo is left, so index 3 is out of range and is refused without removing anything.
    EXPECT_FALSE(window->removePhoto(3));
    ASSERT_TRUE(window->removePhoto(0));
    EXPECT_EQ(window->currentIndex, -1);
    EXPECT_FALSE(window->removeButton->isEnabled());
    EXPECT_EQ(host.document()->references(), "");
}

TEST_F(ReferenceWindowTest, AnUnreadableStateIsShownButNeverEditedOrLost) {
    const CapPhotos photos(*scalp);
    nlohmann::json list = nlohmann::json::parse(storedCapPhotos(photos));
    // A bare number where the landmarks belong spoils this one entry; the photos before and after
    // it stay readable.
    list[1]["state"] = {{"landmarks", 5}};
    const std::string kept = list[1].dump();
    open(list.dump());
    EXPECT_TRUE(window->messageLabel->text().startsWith("Some photos could not be read: "));
    window->selectPhoto(1);
    EXPECT_FALSE(window->markersEnabled());
    const QString refusal = "The annotations of photo2 could not be read and are kept unchanged: ";
    window->addLandmark(0, 10.0f, 10.0f);
    EXPECT_TRUE(window->messageLabel->text().startsWith(refusal));
    // Cleared so that the next check sees a refusal caused by the button and not the text left by
    // addLandmark().
    window->messageLabel->clear();
    QTest::mouseClick(window->findChild<QPushButton*>("referenceClearLandmarks"), Qt::LeftButton);
    EXPECT_TRUE(window->messageLabel->text().startsWith(refusal));
    window->selectPhoto(0);
    // An edit to a readable photo writes the whole list again, which is the moment when the
    // unreadable entry could be dropped or rewritten.
    window->addLandmark(0, 10.0f, 10.0f);
    const nlohmann::json written = nlohmann::json::parse(host.document()->references());
    EXPECT_EQ(written[1].dump(), kept);
    EXPECT_EQ(window->photoList.photos[0].state.annotations().landmarks.sides[0].size(), 5u);
}

TEST_F(ReferenceWindowTest, AStoredTextThatIsNoListIsNeverWrittenOver) {
    const CapPhotos photos(*scalp);
    // Valid JSON, but an object where the window expects a list, so there is no entry it could
    // keep one by one.
    open(R"({"photos":[]})");
    EXPECT_EQ(window->messageLabel->text(),
              "The stored reference photos could not be read and are kept unchanged");
    // The photo file itself is usable; the import is refused because adding it would mean
    // replacing text the window could not read.
    EXPECT_EQ(window->importPhoto(photos.paths[0]), -1);
    EXPECT_EQ(window->messageLabel->text(),
              "The stored reference photos could not be read and are kept unchanged");
    EXPECT_EQ(host.document()->references(), R"({"photos":[]})");
}

} // namespace
} // namespace velloran::app::toolstest
