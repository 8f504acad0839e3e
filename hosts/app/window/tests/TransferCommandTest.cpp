// Moving the open groom onto another scalp from the main window, and reading marker files.
#include "app/window/TransferCommand.h"
#include "../../ui/tests/qtPrinters.h"
#include "TestPartHost.h"
#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/panels/ParamPanel.h"
#include "app/viewport/DrawItem.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "display/DisplayFrame.h"
#include "longCommandFixtures.h"
#include "mesh/MarkerPair.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/TransferMethod.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace velloran::app {
namespace {

using windowtest::WindowFiles;

// Builds pairs along a line, the new side at twice the old side's x. For i = 2, x is 0.6, so the
// old point is (0.6, 0, 0.1) and the new one (1.2, 0, 0.2). A count of 0 gives an empty list.
std::vector<MarkerPair> spreadMarkerPairs(int count) {
    std::vector<MarkerPair> pairs;
    for (int i = 0; i < count; ++i) {
        const float x = float(i) * 0.3f;
        pairs.push_back({{{}, {x, 0.0f, 0.1f}}, {{}, {2.0f * x, 0.0f, 0.2f}}});
    }
    return pairs;
}

// Returns the mesh's address for comparing by identity: an equal mesh at another address counts as
// a different scalp. The renderer must have a scalp surface, as it is dereferenced unchecked.
const ScalpMesh* shownScalp(const MainWindow& window) {
    return window.views().viewport->renderer().scalpSurface()->mesh.get();
}

// The layers the viewport shows, or -1 when one of them has nothing to draw.
int drawableLayers(const MainWindow& window) {
    int layers = 0;
    for (uint32_t id = 0; id < displayLayerCount; ++id) {
        const DrawItem& item = window.views().viewport->renderer().layerItem(id);
        // A visible layer whose geometry is still pending counts as shown. Only one that is not
        // pending and has no positions turns the whole result into -1, so two good layers and one
        // such layer give -1, not 2.
        if (item.visible && !item.pendingGeometry && !item.positions)
            return -1;
        layers += item.visible ? 1 : 0;
    }
    return layers;
}

TEST(MainWindowTransfer, RefusalsComeInOrderAndLeaveTheViews) {
    WindowFiles files;
    const QString head2 = files.squareObj("head2.obj", 2.0f);
    MainWindow window;
    // The window is busy and has no groom, so both refusals apply and the message tells which
    // check runs first.
    window.beginBusy("export", nullptr);
    EXPECT_FALSE(windowtest::transferGroom(window, head2, TransferMethod::closest, true));
    EXPECT_EQ(window.lastMessage(), "No groom open to transfer") << "before the busy check";
    window.endBusy();
    window.setDocument(windowtest::fixtureGroom());
    // With a groom open, the busy check is now the one that refuses. It has to be ended again
    // below, or the mesh and marker errors that follow would never be reached.
    window.beginBusy("export", nullptr);
    EXPECT_FALSE(windowtest::transferGroom(window, head2, TransferMethod::closest, true));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the export to finish (or Cancel it) before transferring the groom");
    window.endBusy();

    const QString fbx = files.text("head.fbx", "mesh");
    const ScalpMesh* before = shownScalp(window);
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(windowtest::transferGroom(window, fbx, TransferMethod::closest, true));
    // QString::arg replaces every %1, so the path is expected twice: once in the reader's reason
    // and once in the brackets at the end.
    EXPECT_EQ(window.lastMessage(),
              QString("Cannot read the mesh: '%1': not an .obj or .abc mesh (%1)").arg(fbx));
    // A null override cursor means none is left set, so a failed transfer must not leave the
    // application with a wait cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    TransferOptions options;
    options.method = TransferMethod::markersAlign;
    // Two pairs are one short of the minimum of three. The mesh itself is readable, so the refusal
    // comes from the mapping and not from the file.
    options.markers = spreadMarkerPairs(2);
    // Calls the command directly, because the fixture helper takes a method but no marker list.
    EXPECT_FALSE(window.parts().transfer.transferGroom(head2, options, true));
    EXPECT_TRUE(window.lastMessage().startsWith(
        "Cannot transfer the groom: transfer by markers needs at least 3 marker pairs ("))
        << window.lastMessage().toStdString();
    EXPECT_TRUE(window.lastMessage().endsWith(" (" + head2 + ")"))
        << window.lastMessage().toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The view and the session must both still hold the very mesh they had before the four
    // refusals, not a reloaded copy.
    EXPECT_EQ(shownScalp(window), before);
    EXPECT_EQ(window.document()->session().scalp().get(), before);
}

TEST(MainWindowTransfer, AMovedGroomRepointsTheViewsAndIsFramedAnew) {
    WindowFiles files;
    const QString head2 = files.squareObj("head2.obj", 2.0f);
    MainWindow window;
    // Allows commits to run in the background, so that the check below for no started jobs says
    // something about the transfer's own refresh.
    window.setAsyncCommits(true);
    window.setDocument(windowtest::fixtureGroom());
    // Holding a shared pointer keeps the old mesh alive through the move, so the new mesh cannot
    // be given the same address and the comparison below is reliable.
    const std::shared_ptr<const ScalpMesh> oldScalp = window.document()->session().scalp();
    ASSERT_EQ(shownScalp(window), oldScalp.get());
    const Vec3f oldTarget = window.views().viewport->camera().target;
    const DocumentStrokeHost* oldHost = window.brushSession().host.get();
    // Gives the panel a node to lose: its empty node name after the move then shows that it was
    // reset.
    window.views().nodeParams->setNode("length");

    ASSERT_TRUE(windowtest::transferGroom(window, head2, TransferMethod::closest, true));
    EXPECT_EQ(window.lastMessage(), "Transferred the groom onto head2.obj (closest)");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const std::shared_ptr<const ScalpMesh> newScalp = window.document()->session().scalp();
    ASSERT_NE(newScalp, oldScalp);
    // The scalp is read from the new file: the square was written at size 2, which puts this
    // corner at (2, 0, 2).
    EXPECT_EQ(newScalp->points()[2], (Vec3f{2, 0, 2}));
    EXPECT_EQ(shownScalp(window), newScalp.get());
    // The brush's stroke host is replaced along with the scene, although the document it belongs
    // to stays the same object, as the next check shows.
    EXPECT_NE(window.brushSession().host.get(), oldHost);
    EXPECT_EQ(window.brushSession().document, window.document());
    EXPECT_EQ(window.views().nodeParams->node(), "") << "the panel was given the document again";
    // The refresh after the move ran now, not on the runner, and framed the new scalp.
    EXPECT_EQ(window.lender().commitRunner().jobsStarted(), 0u);
    ASSERT_TRUE(window.refreshReadings().lastRequest.has_value());
    EXPECT_TRUE(window.shown().framedOnce);
    const Vec3f framed = window.views().viewport->camera().target;
    EXPECT_NE(framed, oldTarget);
    // Framing again must change nothing. If the transfer had left the camera short of framing the
    // new scalp, this call would move the target away from the saved one.
    window.frameAll();
    EXPECT_EQ(window.views().viewport->camera().target, framed);
}

// Onto a scalp like its own the moved hair is the same, which the views must draw again all the
// same: they forgot what they showed of the old groom.
TEST(MainWindowTransfer, TheSameHairMovedOntoTheSameScalpIsDrawnAgain) {
    WindowFiles files;
    const QString same = files.squareObj("same.obj");
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    const int before = drawableLayers(window);
    // The count needs to be positive, or the comparison after the transfer could pass with -1 on
    // both sides or with no layers at all.
    ASSERT_GT(before, 0);

    ASSERT_TRUE(windowtest::transferGroom(window, same, TransferMethod::closest, true));
    EXPECT_EQ(drawableLayers(window), before) << "every layer shown has geometry to draw";
}

TEST(MainWindowTransfer, LossesAreReportedAsPlainMessagesBeforeTheLastNote) {
    WindowFiles files;
    // UVs beside the old scalp's: no guide root finds its UV on the new scalp.
    const QString shifted = files.squareObj("shifted.obj", 2.0f, 5.0f);
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The window keeps only its last message, so the order of the two lines has to be read from
    // what is printed to stderr. Capturing starts after the groom is opened, which keeps the
    // opening's output out.
    testing::internal::CaptureStderr();
    const bool moved = windowtest::transferGroom(window, shifted, TransferMethod::uv, true);
    // Ends the capture before the first assertion. An ASSERT that fails returns from the test, and
    // would otherwise leave stderr captured for the tests after it.
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(moved) << window.lastMessage().toStdString();
    const std::size_t loss = printed.find(
        "Velloran: 12 roots found no matching UV on the new scalp and went to the closest point\n");
    const std::size_t last =
        printed.find("Velloran: Transferred the groom onto shifted.obj (uv)\n");
    // Both lines must be found before their positions are compared: npos is the largest size_t, so
    // a missing last line would still satisfy loss < last.
    ASSERT_NE(loss, std::string::npos) << printed;
    ASSERT_NE(last, std::string::npos) << printed;
    EXPECT_LT(loss, last);
    EXPECT_EQ(window.lastMessage(), "Transferred the groom onto shifted.obj (uv)");
}

// The groom file text of the window's document, to compare whole grooms by.
// In the background the mesh is read and the groom moved on a worker: the window keeps
// answering with the groom it had, untouched, and the moved groom lands the same as when the
// transfer runs on the window's thread.
TEST(MainWindowTransfer, InTheBackgroundTheOldGroomStaysUntilTheSameMovedGroomLands) {
    WindowFiles files;
    const QString head2 = files.squareObj("head2.obj", 2.0f);
    // The same transfer run on this thread supplies the expected file path and groom text for the
    // background run.
    MainWindow onThisThread;
    onThisThread.setDocument(windowtest::fixtureGroom());
    ASSERT_TRUE(windowtest::transferGroom(onThisThread, head2, TransferMethod::bounds, true));

    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    window.setBackgroundWork(true);
    const std::string before = windowtest::groomText(window);
    const GroomDocument* document = window.document();
    const GroomScene* scene = document->scene.get();
    const ScalpMesh* shown = shownScalp(window);
    // Posted before the transfer starts, so it is handled before the moved groom lands.
    bool answered = false;
    // The callback waits for the event loop, so it runs while the transfer is under way and not at
    // this line. The flag it sets is checked later, since its expectations would otherwise be
    // skipped unnoticed if it never ran.
    QTimer::singleShot(0, &window, [&] {
        answered = true;
        EXPECT_TRUE(window.lender().command().busy());
        EXPECT_EQ(window.document()->scene.get(), scene);
        EXPECT_EQ(shownScalp(window), shown);
        EXPECT_FALSE(window.document()->modified);
        EXPECT_EQ(windowtest::groomText(window), before);
    });
    // In the background, true means that the transfer started. Its result is known only after the
    // landing, which needs the event loop to run.
    ASSERT_TRUE(windowtest::transferGroom(window, head2, TransferMethod::bounds, true));
    EXPECT_EQ(window.document()->scene.get(), scene) << "nothing lands before the event loop";
    EXPECT_FALSE(window.document()->modified);
    EXPECT_EQ(window.lastMessage(), "Transferring the groom onto head2.obj... The groom shown "
                                    "stays until the moved one is ready");

    ASSERT_TRUE(windowtest::transferLanded(window));
    EXPECT_TRUE(answered);
    EXPECT_EQ(window.lastMessage(), "Transferred the groom onto head2.obj (bounds)");
    EXPECT_TRUE(windowtest::idleAfterLongCommand(window));
    EXPECT_EQ(window.document(), document) << "the same document, changed in place";
    // The document object survives but its scene is exchanged, so a scene pointer taken before a
    // transfer must not be used after the landing.
    EXPECT_NE(window.document()->scene.get(), scene);
    EXPECT_EQ(shownScalp(window), window.document()->session().scalp().get());
    EXPECT_TRUE(window.document()->modified);
    // The landing marks the document as modified but leaves no undo steps, so the move cannot be
    // taken back with undo.
    EXPECT_TRUE(window.document()->undoSteps().empty());
    EXPECT_EQ(window.document()->filePath, onThisThread.document()->filePath);
    EXPECT_EQ(windowtest::groomText(window), windowtest::groomText(onThisThread));
}

// In the background the moved groom's first evaluation runs on the worker too, so that its
// landing only shows it; a Cancel while it evaluates leaves the groom shown as it was.
TEST(MainWindowTransfer, InTheBackgroundTheMovedGroomIsEvaluatedOffTheWindowsThread) {
    WindowFiles files;
    const QString head2 = files.squareObj("head2.obj", 2.0f);
    const std::thread::id here = std::this_thread::get_id();
    {
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        window.setBackgroundWork(true);
        // Shows that the probe records the thread it runs on. Without this, the later check for a
        // different thread could also pass if the probe had never run.
        ASSERT_EQ(windowtest::lastProbeThread.load(), here) << "opened on this thread";
        ASSERT_TRUE(windowtest::transferGroom(window, head2, TransferMethod::bounds, true));
        ASSERT_TRUE(windowtest::transferLanded(window));
        EXPECT_EQ(window.lastMessage(), "Transferred the groom onto head2.obj (bounds)");
        EXPECT_TRUE(windowtest::idleAfterLongCommand(window));
        // An evaluation repeated on this thread at the landing would overwrite the recorded id, so
        // this covers the landing as well as the worker.
        EXPECT_NE(windowtest::lastProbeThread.load(), here);
        EXPECT_EQ(shownScalp(window), window.document()->session().scalp().get());
        EXPECT_GT(drawableLayers(window), 0);
    }
    {
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        window.setBackgroundWork(true);
        // Slows the probe down by 300 ms, which leaves time for the cancel to arrive during the
        // evaluation.
        ASSERT_EQ(window.document()->setParam("probe", "waitMs", 300, true), "");
        window.refresh(true);
        // Taken after the parameter change, so that the comparison at the end sees only what the
        // cancelled transfer might have altered.
        const std::string before = windowtest::groomText(window);
        const GroomScene* scene = window.document()->scene.get();
        ASSERT_TRUE(windowtest::transferGroom(window, head2, TransferMethod::bounds, true));
        // Cancelling before a probe runs could stop the reading or the move instead of the
        // evaluation, which is the stage meant here.
        ASSERT_TRUE(QTest::qWaitFor([] { return windowtest::probesRunning.load() > 0; }, 20000));
        EXPECT_TRUE(window.lender().cancelCommand());
        ASSERT_TRUE(windowtest::transferLanded(window));
        EXPECT_EQ(window.lastMessage(), "Stopped the transfer: the groom shown stays as it was");
        EXPECT_EQ(window.document()->scene.get(), scene);
        EXPECT_EQ(windowtest::groomText(window), before);
    }
}

// A mesh that cannot be read and a transfer the mapping refuses report as on the window's
// thread once the work ends, the groom left as it was.
TEST(MainWindowTransfer, InTheBackgroundAFailedTransferReportsAndLeavesTheGroom) {
    WindowFiles files;
    const QString fbx = files.text("head.fbx", "mesh");
    const QString head2 = files.squareObj("head2.obj", 2.0f);
    TransferOptions tooFewMarkers;
    tooFewMarkers.method = TransferMethod::markersAlign;
    tooFewMarkers.markers = spreadMarkerPairs(2);
    // The first case fails while reading the mesh, the second in the mapping after a good read.
    // The second message is only a beginning, which is why the loop compares with startsWith.
    const struct {
        const char* name;
        QString mesh;
        TransferOptions options;
        QString message;
    } cases[] = {
        {"unreadable",
         fbx,
         {},
         QString("Cannot read the mesh: '%1': not an .obj or .abc mesh (%1)").arg(fbx)},
        {"refused", head2, tooFewMarkers,
         "Cannot transfer the groom: transfer by markers needs at least 3 marker pairs ("},
    };
    for (const auto& c : cases) {
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        window.setBackgroundWork(true);
        const std::string before = windowtest::groomText(window);
        const GroomScene* scene = window.document()->scene.get();
        const ScalpMesh* shown = shownScalp(window);
        // Returns true even though the transfer will fail, because neither problem is found before
        // the work starts. The same inputs return false when the transfer runs on the window's
        // thread.
        ASSERT_TRUE(window.parts().transfer.transferGroom(c.mesh, c.options, true)) << c.name;
        // The wait also succeeds for a transfer that failed, so the message and the unchanged
        // scene are what tell the outcome.
        ASSERT_TRUE(windowtest::transferLanded(window)) << c.name;
        EXPECT_TRUE(window.lastMessage().startsWith(c.message))
            << c.name << ": " << window.lastMessage().toStdString();
        EXPECT_TRUE(windowtest::idleAfterLongCommand(window)) << c.name;
        EXPECT_EQ(window.document()->scene.get(), scene) << c.name;
        EXPECT_EQ(shownScalp(window), shown) << c.name;
        EXPECT_FALSE(window.document()->modified) << c.name;
        EXPECT_EQ(windowtest::groomText(window), before) << c.name;
    }
}

// Closing the window while the transfer runs stops it, as for an export, and closes once it
// ended, the groom left as it was.
TEST(MainWindowTransfer, MarkerFilesReplaceTheListOrLeaveItWithTheReason) {
    WindowFiles files;
    const QString three =
        files.text("three.json", QByteArray::fromStdString(markerPairsJson(spreadMarkerPairs(3))));
    MainWindow window;
    std::vector<MarkerPair> pairs;
    ASSERT_TRUE(window.parts().transfer.readMarkers(three, pairs));
    ASSERT_EQ(pairs.size(), 3u);
    // For the third pair x is 2 * 0.3 and the new side doubles it again. Doubling a float is
    // exact, so the result is 1.2f itself.
    EXPECT_EQ(pairs[2].newSide.point, (Vec3f{1.2f, 0.0f, 0.2f}));

    // Takes the expected reason from the parser itself, so the test does not depend on the wording
    // of its syntax errors.
    const auto parseError = [](const std::string& text) {
        try {
            parseMarkerPairs(text);
        } catch (const std::invalid_argument& error) {
            return QString::fromUtf8(error.what());
        }
        // Reached only when the text parsed without an error. The throw stands outside the try
        // block, so it leaves the lambda and fails the test.
        throw std::logic_error("the text parsed");
    };
    const QString object = files.text("object.json", "{\"old\": {}}");
    const QString malformed = files.text("malformed.json", "[{\"old\": ");
    const QString missing = files.path("missing.json");
    // 5 << 20 is 5,242,880 bytes, all spaces. A small blank file is accepted as an empty list, as
    // shown below, so this refusal has to come from the size.
    const QString huge = files.text("huge.json", QByteArray(5 << 20, ' '));
    const struct {
        QString path;
        QString message;
    } failures[] = {
        {object, QString("Cannot read the markers file %1: transfer markers: not a list of marker "
                         "pairs")
                     .arg(object)},
        {malformed,
         QString("Cannot read the markers file %1: %2").arg(malformed, parseError("[{\"old\": "))},
        {missing, QString("Cannot read the markers file %1").arg(missing)},
        {huge, QString("Cannot read the markers file %1: the file is bigger than any marker list")
                   .arg(huge)},
        {files.path(""), QString("Cannot read the markers file %1").arg(files.path(""))},
    };
    // The same three pairs go through every failure, so a reader that cleared or partly filled the
    // list before failing would be noticed.
    for (const auto& f : failures) {
        EXPECT_FALSE(window.parts().transfer.readMarkers(f.path, pairs)) << f.path.toStdString();
        EXPECT_EQ(window.lastMessage(), f.message);
        EXPECT_EQ(pairs.size(), 3u) << f.path.toStdString();
    }
    EXPECT_TRUE(parseError("[{\"old\": ").startsWith("transfer markers: "));

    for (const QByteArray& blank : {QByteArray(), QByteArray(" \n\t ")}) {
        // Filled again for each round, so that an empty list afterwards is the work of this read.
        // A blank file succeeds with no pairs, unlike a malformed one.
        pairs = spreadMarkerPairs(3);
        EXPECT_TRUE(window.parts().transfer.readMarkers(files.text("blank.json", blank), pairs));
        EXPECT_TRUE(pairs.empty());
    }
}

// The transfer on a host of the test's own, without a window or a Transfer window: a mesh that
// cannot be read leaves the groom, a square one takes it, landed in place.
TEST(TransferCommandOnTestHost, MovesTheGroomInPlaceOrSaysWhyNot) {
    WindowFiles files;
    windowtest::TestPartHost host;
    TransferWindow* const noTransferWindow = nullptr;
    // One host fills three roles here: the long commands, the refreshes and the showing of grooms.
    // It must outlive the command that calls it.
    TransferCommand command(host, host, host, host.readings, noTransferWindow);
    TransferOptions options;
    options.method = TransferMethod::closest;
    const QString head2 = files.squareObj("head2.obj", 2.0f);
    EXPECT_FALSE(command.transferGroom(head2, options, true));
    EXPECT_EQ(host.lastMessage(), "! No groom open to transfer");

    host.show(windowtest::fixtureGroom());
    // Kept to show that the successful move changes this document and does not put another in its
    // place.
    const GroomDocument* shown = host.lender().document();
    const QString fbx = files.text("head.fbx", "mesh");
    EXPECT_FALSE(command.transferGroom(fbx, options, true));
    EXPECT_EQ(host.lastMessage(),
              QString("! Cannot read the mesh: '%1': not an .obj or .abc mesh (%1)").arg(fbx));
    EXPECT_EQ(host.landedInPlace, 0);

    ASSERT_TRUE(command.transferGroom(head2, options, true)) << host.lastMessage().toStdString();
    EXPECT_EQ(host.lender().document(), shown) << "moved in place";
    EXPECT_EQ(host.landedInPlace, 1);
    // Opening the groom with show() is not counted, so zero means that the command never called
    // setDocument and landed through showLandedDocument alone.
    EXPECT_EQ(host.replacements, 0);
    // Compares the two counts without fixing their number, so each job begun, in the failed
    // attempts too, must have been ended.
    EXPECT_EQ(host.ended, host.begun);
    EXPECT_TRUE(host.lender().sessionFree());
}

} // namespace
} // namespace velloran::app
