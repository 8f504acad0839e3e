// The file and transfer commands of a window on the display: a close during an export, the views
// a transfer re-points while shown, the unsaved-changes prompt as a person sees it, and the
// transfer and reference windows (their views draw with GL).
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/panels/Timeline.h"
#include "app/tools/MarkerView.h"
#include "app/tools/ReferenceWindow.h"
#include "app/tools/TransferWindow.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenView.h"
#include "mesh/ScalpMesh.h"
#include "mesh/TransferMethod.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(MainWindowFilesShownGl, AClosingDuringAnExportNotesItAndClosesWhenItEnds) {
    MainWindow window;
    window.views().viewport->renderer().setLookdev(false);
    window.setDocument(windowtest::fixtureGroom());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // This marks an export as running without writing anything, so the test decides when it ends.
    window.beginBusy("export", nullptr);
    // The close is refused for now but remembered: it asks the running command to cancel, and the
    // window stays visible until that command is over.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.lastMessage(), "Stopping the export before closing...");
    EXPECT_TRUE(window.lender().command().cancelRequested());
    EXPECT_TRUE(window.isVisible());
    window.endBusy();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The window closes by itself once the command has ended. That may take a round of the event
    // loop, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
}

TEST(MainWindowFilesShownGl, ATransferRepointsTheShownGraphAndTheOffscreenRenderer) {
    windowtest::WindowFiles files;
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setDocument(windowtest::fixtureGroom());
    // The offscreen renderer is made before the transfer so that it holds the old scalp. One made
    // afterwards would start with the new scalp and show nothing about being re-pointed.
    ASSERT_TRUE(window.parts().offscreen.prepare(QSize(64, 48)));
    window.setGraphVisible(true);
    // The selection serves as a marker: it is gone once the editor has been given the groom again,
    // which the last check looks for.
    window.views().graphView->selectNode("length");
    ASSERT_EQ(window.views().graphView->state().currentNode, "length");

    ASSERT_TRUE(windowtest::transferGroom(window, files.squareObj("head2.obj", 2.0f),
                                          TransferMethod::closest, true));
    // Pointers are compared and not shapes, so both renderers must hold the very mesh the session
    // holds, and an equal copy would fail.
    const ScalpMesh* scalp = window.document()->session().scalp().get();
    EXPECT_EQ(window.offscreen()->renderer->scalpSurface()->mesh.get(), scalp);
    EXPECT_EQ(window.views().viewport->renderer().scalpSurface()->mesh.get(), scalp);
    EXPECT_EQ(window.views().graphView->state().currentNode, "")
        << "the editor was given the groom again";
}

TEST(MainWindowFilesShownGl, TheUnsavedChangesPromptOverTheWindow) {
    MainWindow window;
    // The plain path: the look-dev renderer is the look-dev suites' to picture.
    window.views().viewport->renderer().setLookdev(false);
    window.setDocument(windowtest::fixtureGroom());
    // Changing a value gives the groom an unsaved change, which is what the prompt asks about.
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setInteractive(true);
    // The call returns while the prompt is still waiting for its answer, which is why it can be
    // pictured below. The empty function is what would run if the changes were discarded.
    window.parts().files.confirmDiscard("quitting", [] {});
    ASSERT_TRUE(window.views().overlay->promptShown());
    // A short run of the event loop lets the prompt be drawn before the window is grabbed.
    QTest::qWait(50);
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(folder.filePath("files-unsaved-prompt.png")));
    // The picture is measured in device pixels: at a ratio of 2, a window 1000 wide gives an image
    // 2000 wide.
    EXPECT_EQ(shot.size(), window.size() * shot.devicePixelRatio());
    // The prompt is answered so that it does not stay open when the window is destroyed.
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Cancel"));
}

TEST(MainWindowFilesShownGl, TheSideWindowsAreMadeOnceAndRefreshed) {
    windowtest::WindowFiles files;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    TransferWindow* transfer = windowtest::chooseTransferWindow(window);
    ASSERT_NE(transfer, nullptr);
    EXPECT_TRUE(transfer->isVisible());
    // Holding the old scalp keeps it alive, so the new one cannot be given the same address, and
    // the later comparison of the two pointers means something.
    const std::shared_ptr<const ScalpMesh> before = transfer->meshOf(0);
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(windowtest::transferGroom(window, files.squareObj("head2.obj", 2.0f),
                                          TransferMethod::closest, true));
    // The window is hidden and not closed for good. Choosing it again must bring back the same
    // object with the new scalp, and the count of one rules out a second window behind it.
    transfer->hide();
    EXPECT_EQ(windowtest::chooseTransferWindow(window), transfer);
    EXPECT_TRUE(transfer->isVisible());
    EXPECT_NE(transfer->meshOf(0), before) << "refreshed with the groom's new scalp";
    EXPECT_EQ(window.findChildren<TransferWindow*>().size(), 1);

    ReferenceWindow* reference = windowtest::chooseReferenceWindow(window);
    EXPECT_EQ(windowtest::chooseReferenceWindow(window), reference);
    EXPECT_EQ(window.findChildren<ReferenceWindow*>().size(), 1);
    EXPECT_TRUE(reference->isVisible());

    // The photos' edit refreshes the groom as any guide edit does.
    const uint64_t evaluations = window.refreshReadings().evaluationsShown;
    // The signal is emitted by hand in place of an edit in the photos. Only a rise in the count is
    // asked for, not a certain number of evaluations.
    emit reference->guidesChanged();
    EXPECT_GT(window.refreshReadings().evaluationsShown, evaluations);
}

// Every view that holds the groom, its session or its scalp, after each way a groom replaces the
// shown one: the window's one signal reaches them all, the transfer's landing included.
TEST(MainWindowFilesShownGl, EveryViewHoldingTheGroomFollowsAnOpenANewGroomAndATransfer) {
    windowtest::WindowFiles files;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setGraphVisible(true);
    TransferWindow* transfer = windowtest::chooseTransferWindow(window);
    ReferenceWindow* reference = windowtest::chooseReferenceWindow(window);
    ASSERT_NE(transfer, nullptr);
    ASSERT_NE(reference, nullptr);
    const auto* guides = window.findChild<GuidesPanel*>("guidesPanel");
    const auto* correctives = window.findChild<CorrectivesPanel*>("correctivesPanel");
    const auto* maps = window.findChild<MapsPanel*>("mapsPanel");
    ASSERT_NE(guides, nullptr);
    ASSERT_NE(correctives, nullptr);
    ASSERT_NE(maps, nullptr);

    // The earlier counts are passed in because they have to be read before the groom is replaced;
    // by the time this runs, the panels have already changed.
    const auto expectEveryHolderOn = [&](const char* after, uint64_t guidesBefore,
                                         uint64_t correctivesBefore) {
        SCOPED_TRACE(after);
        const GroomDocument* shown = window.document();
        // A failure here leaves only the lambda, but it does so before the null document is used.
        ASSERT_NE(shown, nullptr);
        const std::shared_ptr<const ScalpMesh> scalp = shown->scene->file().scalp;
        EXPECT_EQ(window.views().nodeListParams->document(), shown);
        EXPECT_EQ(window.views().nodeParams->document(), shown);
        EXPECT_EQ(window.views().graphView->document(), shown);
        EXPECT_EQ(window.brushSession().document, shown);
        EXPECT_EQ(window.gpuPreview().document(), shown);
        EXPECT_EQ(guides->shownDocument(), shown);
        // The pointer alone is not enough: if the new groom had the address of the old one, a
        // panel that was never told would still pass. The count shows that it was.
        EXPECT_GT(guides->documentChangeCount(), guidesBefore);
        EXPECT_EQ(correctives->shownDocument(), shown);
        EXPECT_GT(correctives->documentChangeCount(), correctivesBefore);
        EXPECT_EQ(maps->shownDocument(), shown);
        EXPECT_EQ(window.views().overlay->cardsPanel()->shownDocument(), shown);
        EXPECT_FALSE(window.views().overlay->timeline()->isPlaying());
        EXPECT_EQ(window.views().viewport->renderer().scalpSurface()->mesh.get(),
                  window.document()->session().scalp().get());
        EXPECT_EQ(transfer->meshOf(0), scalp);
        EXPECT_EQ(reference->meshView->mesh(), scalp);
    };
    // The three run one after another in the same window, so each replaces the groom the previous
    // one left. The same openPath call opens a saved groom but starts a new one when it is given a
    // mesh.
    const struct {
        const char* name;
        std::function<bool()> replace;
    } replacements[] = {
        {"an open", [&] { return window.parts().files.openPath(files.savedGroom("b.groom")); }},
        {"a new groom",
         [&] { return window.parts().files.openPath(files.squareObj("c.obj", 1.5f)); }},
        {"a transfer",
         [&] {
             return windowtest::transferGroom(window, files.squareObj("d.obj", 2.0f),
                                              TransferMethod::closest, true);
         }},
    };
    for (const auto& r : replacements) {
        const uint64_t guidesBefore = guides->documentChangeCount();
        const uint64_t correctivesBefore = correctives->documentChangeCount();
        window.views().overlay->timeline()->setRange(1, 10);
        // Playback is started again before every replacement. Otherwise the check that the
        // timeline has stopped would pass without the replacement having done anything.
        window.views().overlay->timeline()->setPlaying(true);
        ASSERT_TRUE(r.replace()) << r.name;
        expectEveryHolderOn(r.name, guidesBefore, correctivesBefore);
    }
}

} // namespace
} // namespace velloran::app
