// The transfer window: status and options, marker placement and undo, files, and the transfer.
#include "app/tools/TransferWindow.h"
#include "../../document/tests/documentFixtures.h"
#include "../../document/tests/refusalProbe.h"
#include "../../ui/tests/qtPrinters.h"
#include "TestToolHost.h"
#include "app/document/GroomDocument.h"
#include "app/lending/SessionLender.h"
#include "app/tools/MarkerView.h"
#include "file/GroomFile.h"
#include "graph/defaultGraphText.h"
#include "keepDriversLoaded.h"
#include "markerTestScalps.h"
#include "mesh/MarkerPair.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "session/GroomScene.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

using toolstest::TestToolHost;

// A scratch folder of the files the window reads, each at the name given.
class TransferFiles {
public:
    // Only builds the name and creates nothing, so it also serves for files that must be missing
    // and for paths to save to.
    QString path(const QString& name) const { return folder_.filePath(name); }
    // The file with the bytes of the text.
    QString text(const QString& name, const QByteArray& content) const {
        // The QFile closes as this function returns, so the bytes are flushed before the caller
        // hands the path to the window.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return path(name);
    }

private:
    // Deletes the folder with everything in it when the object goes, so tests leave no files here.
    QTemporaryDir folder_;
};

// An untitled groom on the unit square at y = 0: the default graph and the RefusalProbe "probe",
// whose "level" a test changes to leave changes unsaved.
std::unique_ptr<GroomDocument> squareGroom() {
    // Registered first, because the graph put together below names the type.
    documenttest::registerRefusalProbe();
    GroomFile file;
    file.scalp = documenttest::squareScalp();
    nlohmann::json graph = nlohmann::json::parse(defaultGraphText());
    graph["nodes"].push_back({{"name", "probe"}, {"type", "RefusalProbe"}});
    file.graph = graph.dump();
    return std::make_unique<GroomDocument>(std::move(file), std::string());
}

// Reads the marker file as the main window does, for the host's readMarkers.
bool readMarkerFile(const QString& path, std::vector<MarkerPair>& pairs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        // The pairs are assigned only after the parse has succeeded, so text that throws leaves
        // the caller's list as it was. A file that cannot be opened and one that cannot be parsed
        // both come back as false, and the window reports them alike.
        pairs = parseMarkerPairs(file.readAll().toStdString());
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Records what the window hands the transfer command.
struct RecordedTransfer {
    // Counts every call, while the other fields are overwritten each time and so describe the
    // latest call only.
    int calls = 0;
    QString meshPath;
    TransferOptions options;
    bool projectMaps = false;
};

// A host with the square groom, and its transfer window with the sphere cap of radius 2 loaded
// as "head.obj" on the right; the transfer command recorded, not run.
struct TransferWindowFixture : ::testing::Test {
    TransferWindowFixture() {
        // Shown before the window is made, so the window starts with the old scalp on its left
        // side.
        host.show(squareGroom());
        host.markers = readMarkerFile;
        window = std::make_unique<TransferWindow>(nullptr, host);
        host.transfer = [this](const QString& path, const TransferOptions& options,
                               bool projectMaps) {
            ++recorded.calls;
            recorded.meshPath = path;
            recorded.options = options;
            recorded.projectMaps = projectMaps;
            // Reports success although the groom has not moved, so the window shows its success
            // message while the host's document stays as it was.
            return true;
        };
        headPath = files.path("head.obj");
        EXPECT_TRUE(toolstest::writeObjScalp(*toolstest::sphereCapScalp(2.0f), headPath));
        EXPECT_TRUE(window->loadNewScalp(headPath));
    }
    ~TransferWindowFixture() override {
        // Left to the member order, the window would go only after this body has run; the reset
        // destroys it before keepDriversLoaded() is called.
        window.reset();
        toolstest::keepDriversLoaded();
    }

    QString message() const { return window->findChild<QLabel*>("transferMessage")->text(); }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }
    // Places the pairs on the top of both caps, spread in x.
    void placePairs(int left, int right) {
        // Every call starts again at x = 0, so a second call puts markers on spots already used.
        // Tests that call this more than once therefore check counts and not positions.
        for (int i = 0; i < left; ++i)
            window->addMarkerAt(0, {0.2f * float(i), 0.0f, 0.3f});
        for (int i = 0; i < right; ++i)
            window->addMarkerAt(1, {0.3f * float(i), 2.0f, 0.2f});
    }
    void expectMarkers(std::size_t left, std::size_t right) const {
        EXPECT_EQ(window->markers().sides[0].size(), left);
        EXPECT_EQ(window->markers().sides[1].size(), right);
    }

    TransferFiles files;
    TestToolHost host;
    std::unique_ptr<TransferWindow> window;
    QString headPath;
    RecordedTransfer recorded;
};

TEST(TransferWindow, AFreshWindowWithoutAGroomSaysWhyNothingCanRun) {
    TestToolHost host;
    TransferWindow window(nullptr, host);
    EXPECT_EQ(window.objectName(), "transferWindow");
    EXPECT_EQ(window.windowTitle(), "Transfer Groom to Scalp");
    EXPECT_EQ(window.statusText(),
              QString::fromUtf8("Markers are used by the marker methods  —  No groom open to "
                                "transfer"));
    QPushButton* transfer = window.findChild<QPushButton*>("transferRun");
    EXPECT_FALSE(transfer->isEnabled());
    EXPECT_EQ(transfer->toolTip(), "No groom open to transfer");
    EXPECT_FALSE(window.findChild<QPushButton*>("transferUndo")->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>("transferRedo")->isEnabled());
    EXPECT_EQ(window.viewOf(0)->mesh(), nullptr);
    EXPECT_EQ(window.emptyText(0), "The groom has no scalp");
    EXPECT_EQ(window.viewOf(1)->objectName(), "transferNewView");
    // Called past the disabled button: the method makes the same check itself and puts the reason
    // in the message line.
    window.transfer();
    EXPECT_EQ(window.findChild<QLabel*>("transferMessage")->text(), "No groom open to transfer");

    host.show(squareGroom());
    window.refresh();
    // The problems are reported one at a time: once there is a groom, the missing new scalp is the
    // next one named.
    EXPECT_EQ(window.transferProblem(), "Pick the new scalp (New Scalp...)");
    EXPECT_NE(window.viewOf(0)->mesh(), nullptr);
}

// The window follows each replacement of the host's groom itself: another groom, one landed in
// place (a transfer's, the same document again) and none.
TEST(TransferWindow, FollowsEachReplacementOfTheHostsGroom) {
    TestToolHost host;
    TransferWindow window(nullptr, host);
    window.setMethod(TransferMethod::markersAlign);
    host.show(squareGroom());
    // Holding the shared pointer keeps the first mesh alive after its groom is gone. Otherwise the
    // next groom's mesh could be allocated at the same address, and the inequality below would
    // fail by chance.
    const std::shared_ptr<const ScalpMesh> first = host.document()->scene->file().scalp;
    EXPECT_EQ(window.meshOf(0), first);
    EXPECT_EQ(window.transferProblem(), "Pick the new scalp (New Scalp...)");

    host.document()->setMarkers({{{{}, {0.2f, 0.0f, 0.3f}}, {{}, {0.0f, 2.0f, 0.0f}}}});
    // Changing the document's markers does not reach the window by itself; the window reads them
    // again only when the lender announces a replacement.
    EXPECT_EQ(window.markers().pairCount(), 0u);
    host.ownLender().sessionReplaced();
    EXPECT_EQ(window.markers().pairCount(), 1u) << "the landed groom's pairs read again";

    host.show(squareGroom());
    EXPECT_NE(window.meshOf(0), first);
    EXPECT_EQ(window.meshOf(0), host.document()->scene->file().scalp);
    EXPECT_EQ(window.markers().pairCount(), 0u);

    host.show(nullptr);
    EXPECT_EQ(window.meshOf(0), nullptr);
    EXPECT_EQ(window.transferProblem(), "No groom open to transfer");
}

TEST_F(TransferWindowFixture, TheMarkerMethodsNeedEnoughPairs) {
    window->setMethod(TransferMethod::markersAlign);
    EXPECT_TRUE(window->markersEnabled());
    // Markers pair up by their index on each side: left 0 and 1 meet right 0 and 1, and left 2
    // stays alone. That is the unmatched {0, 2} below, side 0 and index 2.
    placePairs(3, 2);
    EXPECT_EQ(window->statusText(),
              QString::fromUtf8(
                  "2 pairs, 1 unmatched  —  Markers: align needs 3 or more pairs (2 placed)"));
    EXPECT_FALSE(button("transferRun")->isEnabled());
    EXPECT_TRUE(button("transferUndo")->isEnabled());
    EXPECT_EQ(window->unmatchedMarkers(), (std::vector<MarkerRef>{{0, 2}}));

    // The right side now has 5 against 3 on the left, which gives 3 pairs with 2 left over. Align
    // has its minimum, so the status no longer names a problem.
    placePairs(0, 3);
    EXPECT_EQ(window->statusText(), "3 pairs, 2 unmatched");
    // A method without markers switches the marker controls off but keeps the markers: warp still
    // finds the 3 pairs when it is chosen further down.
    window->setMethod(TransferMethod::closest);
    EXPECT_EQ(window->statusText(), "Markers are used by the marker methods");
    EXPECT_TRUE(button("transferRun")->isEnabled());
    EXPECT_EQ(button("transferRun")->toolTip(), "Move the groom onto the new mesh");
    EXPECT_FALSE(button("transferUndo")->isEnabled());
    EXPECT_FALSE(window->findChild<QCheckBox*>("transferSymmetry")->isEnabled());

    window->setMethod(TransferMethod::markersWarp);
    EXPECT_EQ(window->transferProblem(), "Markers: warp needs 4 or more pairs (3 placed)");
    // One more marker on the left is enough, since it pairs with a right one already waiting: 4
    // pairs out of 4 and 5.
    placePairs(1, 0);
    EXPECT_EQ(window->transferProblem(), "");
}

TEST_F(TransferWindowFixture, OptionsReachTheTransferAsChecked) {
    window->setMethod(TransferMethod::bounds);
    // Set before the switch to closest, which disables the check box. The box keeps its tick, and
    // the options handed over below still say true.
    window->setKeepGuideLengths(true);
    window->setMethod(TransferMethod::closest);
    EXPECT_FALSE(window->findChild<QCheckBox*>("transferKeepLengths")->isEnabled());
    window->setProjectMaps(false);
    window->transfer();
    ASSERT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.meshPath, headPath);
    EXPECT_EQ(recorded.options.method, TransferMethod::closest);
    EXPECT_TRUE(recorded.options.keepGuideLengths);
    EXPECT_FALSE(recorded.options.fitToScalpSize);
    EXPECT_FALSE(recorded.projectMaps);
    EXPECT_TRUE(recorded.options.markers.empty());
    EXPECT_EQ(message(), "Transferred the groom onto head.obj (closest)");

    // A marker method passes only the matched pairs.
    window->setMethod(TransferMethod::markersWarp);
    // 4 on the left and 6 on the right make 4 pairs, so the last two on the right must not reach
    // the command.
    placePairs(4, 6);
    window->transfer();
    ASSERT_EQ(recorded.calls, 2);
    ASSERT_EQ(recorded.options.markers.size(), 4u);
    const std::vector<MarkerPair> pairs = window->markers().pairs();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(recorded.options.markers[i].oldSide.point, pairs[i].oldSide.point);
        EXPECT_EQ(recorded.options.markers[i].newSide.point, pairs[i].newSide.point);
    }
    EXPECT_EQ(message(), "Transferred the groom onto head.obj (markersWarp)");
}

TEST_F(TransferWindowFixture, SymmetryAddsTheMirrorUnlessTheClickIsOnTheMiddlePlane) {
    window->setMethod(TransferMethod::markersAlign);
    window->setSymmetry(true);
    // The cap's middle plane is x = 0.
    window->addMarkerAt(1, {0.0f, 2.0f, 0.0f});
    expectMarkers(0, 1);
    EXPECT_EQ(window->markers().sides[1][0].twin, 0);

    // The index returned is that of the clicked marker; its mirror is added right behind it, at
    // index 2.
    const std::size_t index = window->addMarkerAt(1, {0.6f, 1.9f, 0.3f});
    EXPECT_EQ(index, 1u);
    expectMarkers(0, 3);
    const MarkerPoint& point = window->markers().sides[1][1];
    const MarkerPoint& mirror = window->markers().sides[1][2];
    // Twins are tied by sharing a number other than 0, not by being neighbours in the list.
    EXPECT_NE(point.twin, 0);
    EXPECT_EQ(mirror.twin, point.twin);
    EXPECT_NEAR(mirror.position.x, -point.position.x, 1e-2f);
    EXPECT_NEAR(mirror.position.z, point.position.z, 1e-2f);
    // The marker and its mirror form one step, so a single undo goes from 3 to 1 and a single redo
    // back to 3.
    window->undoMarkers();
    expectMarkers(0, 1);
    window->redoMarkers();
    expectMarkers(0, 3);

    // Deleting either twin deletes both and their partners on the other side.
    window->setSymmetry(false);
    placePairs(3, 0);
    // Index 2 is the mirror. Its twin at index 1 goes as well, and so do left markers 1 and 2,
    // which were paired with them: 3 on each side becomes 1.
    window->removeMarker(1, 2);
    expectMarkers(1, 1);
    EXPECT_FALSE(window->highlight().has_value());
}

void expectNearPoint(const Vec3f& actual, const Vec3f& expected) {
    // Compared axis by axis, so that a failure names the coordinate that is off.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

QShortcut* shortcutFor(QWidget& window, const QKeySequence& keys) {
    // findChildren searches the whole widget tree, so it does not matter which child owns the
    // shortcut. Null means that the keys are not bound.
    for (QShortcut* shortcut : window.findChildren<QShortcut*>())
        if (shortcut->key() == keys)
            return shortcut;
    return nullptr;
}

TEST_F(TransferWindowFixture, UndoWithNothingToUndoKeepsTheHighlight) {
    window->setMethod(TransferMethod::markersAlign);
    placePairs(1, 0);
    // Takes back the only marker, which leaves the undo history empty for the shortcut below.
    window->undoMarkers();
    window->setHighlight(MarkerRef{0, 0});
    QShortcut* undo = shortcutFor(*window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(shortcutFor(*window, QKeySequence(Qt::CTRL | Qt::Key_Y)), nullptr);
    ASSERT_NE(shortcutFor(*window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)), nullptr);
    // Emitting the signal replaces a key press, which would need the window to be active first.
    emit undo->activated();
    EXPECT_EQ(window->highlight(), (MarkerRef{0, 0}));
}

TEST_F(TransferWindowFixture, AnUndoDuringADragEndsItWithoutAnError) {
    window->setMethod(TransferMethod::markersAlign);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    MarkerView* view = window->viewOf(1);
    const QPoint centre(view->width() / 2, view->height() / 2);
    // Pressing on a free spot places a marker and starts dragging it in the same gesture.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, centre);
    expectMarkers(0, 1);
    ASSERT_EQ(view->dragMode(), MarkerView::DragMarker);
    // Undo takes the marker away while the mouse button is still down, so the drag is left
    // pointing at an index that no longer exists.
    emit shortcutFor(*window, QKeySequence(Qt::CTRL | Qt::Key_Z))->activated();
    expectMarkers(0, 0);
    EXPECT_NO_THROW(QTest::mouseMove(view, centre + QPoint(8, 0)));
    // The view still knows that the button is down but moves nothing until it is released, so
    // neither the move nor the release brings the marker back.
    EXPECT_EQ(view->dragMode(), MarkerView::Held);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, centre + QPoint(8, 0));
    expectMarkers(0, 0);
}

TEST_F(TransferWindowFixture, ADragReachesTheDocumentOnceOnRelease) {
    window->setMethod(TransferMethod::markersAlign);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The document stores matched pairs only, so the left side needs a marker before the one on
    // the right can show up there.
    placePairs(1, 0);
    MarkerView* view = window->viewOf(1);
    const QPoint centre(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(host.document()->markers().size(), 1u);
    const Vec3f placed = window->markers().sides[1][0].position;
    expectNearPoint(host.document()->markers()[0].newSide.point, placed);

    QPointF marker;
    // Finds the pixel where the marker is drawn, so that the next press takes hold of it and does
    // not place a new one.
    ASSERT_TRUE(view->project(window->markers().sides[1][0].position, &marker));
    // Placing the markers has already changed the document; the flag is cleared so that only the
    // drag can set it again.
    host.document()->modified = false;
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, marker.toPoint());
    // The offsets grow from (2, 1) to (20, 10), and the release uses the last of them. The
    // document must hold the old point through all ten moves.
    for (int i = 1; i <= 10; ++i) {
        QTest::mouseMove(view, marker.toPoint() + QPoint(2 * i, i));
        EXPECT_FALSE(host.document()->modified) << i;
    }
    expectNearPoint(host.document()->markers()[0].newSide.point, placed);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, marker.toPoint() + QPoint(20, 10));
    EXPECT_TRUE(host.document()->modified);
    const Vec3f dragged = window->markers().sides[1][0].position;
    expectNearPoint(host.document()->markers()[0].newSide.point, dragged);
    // Makes sure that the marker really moved, since otherwise the undo check below would pass
    // without a drag.
    EXPECT_GT(length(dragged - placed), 0.05f);
    // The drag is one undo step.
    window->undoMarkers();
    EXPECT_EQ(window->markers().sides[1][0].position, placed);
}

TEST_F(TransferWindowFixture, RefreshReloadsOnlyMatchedPairsWithoutHistory) {
    window->setMethod(TransferMethod::markersAlign);
    placePairs(2, 0);
    window->setSymmetry(true);
    // With symmetry on, each of the two clicks adds a mirror as well, which gives 4 on the right
    // against 2 on the left.
    window->addMarkerAt(1, {0.6f, 1.9f, 0.3f});
    window->addMarkerAt(1, {0.4f, 1.9f, -0.3f});
    expectMarkers(2, 4);
    // Refresh reads the markers back from the document, which holds the 2 matched pairs and no
    // twin links. The two extra markers, the links and both histories are therefore gone.
    window->refresh();
    expectMarkers(2, 2);
    for (const std::vector<MarkerPoint>& side : window->markers().sides)
        for (const MarkerPoint& point : side)
            EXPECT_EQ(point.twin, 0);
    EXPECT_FALSE(button("transferUndo")->isEnabled());
    EXPECT_FALSE(button("transferRedo")->isEnabled());
    // The new scalp stays.
    EXPECT_NE(window->meshOf(1), nullptr);
}

TEST_F(TransferWindowFixture, ClearingNoMarkersLeavesTheDocumentUnmodified) {
    window->setMethod(TransferMethod::markersAlign);
    host.document()->modified = false;
    // With nothing to remove, clearing is no edit and must not leave the groom with unsaved
    // changes.
    window->clearMarkers();
    EXPECT_FALSE(host.document()->modified);
    EXPECT_EQ(window->statusText(),
              QString::fromUtf8("No markers  —  Markers: align needs 3 or more pairs (0 placed)"));
    placePairs(1, 1);
    window->clearMarkers();
    expectMarkers(0, 0);
    EXPECT_TRUE(host.document()->markers().empty());
    // Clearing is one step over both sides, so a single undo brings the pair back.
    window->undoMarkers();
    expectMarkers(1, 1);
}

TEST_F(TransferWindowFixture, ImportingMarkersReplacesBothSidesInOneStep) {
    window->setMethod(TransferMethod::markersAlign);
    // A marker placed beforehand tells replacing from appending: the import must end at 3 and 3,
    // not at 4 and 3.
    placePairs(1, 0);
    const QString three = files.text("three.json", R"([
        {"old": {"point": [0.1, 0, 0.1]}, "new": {"point": [0, 2, 0]}},
        {"old": {"point": [0.5, 0, 0.5]}, "new": {"point": [0.5, 1.9, 0]}},
        {"old": {"point": [0.9, 0, 0.9]}, "new": {"point": [-0.5, 1.9, 0]}}])");
    EXPECT_TRUE(window->importMarkers(three));
    EXPECT_EQ(message(), "Imported 3 marker pairs");
    expectMarkers(3, 3);
    EXPECT_EQ(window->statusText(), "3 pairs");
    EXPECT_EQ(host.document()->markers().size(), 3u);
    window->undoMarkers();
    expectMarkers(1, 0);

    // One file exists but is broken JSON and the other is missing; both give the same message and
    // leave the markers alone.
    for (const QString& bad : {files.text("bad.json", "{"), files.path("missing.json")}) {
        EXPECT_FALSE(window->importMarkers(bad));
        EXPECT_EQ(message(), "Cannot read the markers file " + bad);
        expectMarkers(1, 0);
    }
}

TEST_F(TransferWindowFixture, AMeshThatCannotBeReadKeepsTheNewScalp) {
    placePairs(2, 2);
    const std::shared_ptr<const ScalpMesh> before = window->meshOf(1);
    QLabel* header = window->findChild<QLabel*>("transferNewHeader");
    EXPECT_EQ(header->text(), "New scalp: head.obj");

    // Turned down for its extension, before it matters whether such a file exists.
    EXPECT_FALSE(window->loadNewScalp("head.fbx"));
    EXPECT_EQ(message(), "Cannot read the mesh head.fbx: 'head.fbx': not an .obj or .abc mesh");
    // The face asks for vertices 2 and 7 while the file has only one.
    const QString damaged = files.text("damaged.obj", "v 0 0 0\nf 1 2 7\n");
    EXPECT_FALSE(window->loadNewScalp(damaged));
    EXPECT_TRUE(message().startsWith("Cannot read the mesh " + damaged + ": "))
        << message().toStdString();
    EXPECT_EQ(window->meshOf(1), before);
    EXPECT_EQ(header->text(), "New scalp: head.obj");
    expectMarkers(2, 2);
    // The path must survive the failed loads together with the mesh, so the transfer still names
    // the first file.
    window->transfer();
    EXPECT_EQ(recorded.meshPath, headPath);
}

TEST_F(TransferWindowFixture, ANewScalpChangedOnDiskIsNotTransferred) {
    QFile file(headPath);
    // ReadWrite leaves the contents in place, where WriteOnly would empty the file; only its time
    // is to change.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A time 60 seconds ahead differs from the one at loading even where file times are coarse, so
    // the test needs no waiting.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    window->transfer();
    EXPECT_EQ(recorded.calls, 0);
    EXPECT_EQ(message(), "The new scalp changed on disk since it was loaded: load it again (New "
                         "Scalp...)");
    // Loading the file again takes in its new time, after which the same transfer is accepted.
    EXPECT_TRUE(window->loadNewScalp(headPath));
    window->transfer();
    EXPECT_EQ(recorded.calls, 1);
}

// A transfer has no undo step: the window says so before it runs, and with unsaved changes
// its Transfer button asks first, in the window, as the app's other unsaved-changes prompts do.
TEST_F(TransferWindowFixture, UnsavedChangesAreOfferedASaveBeforeTheTransfer) {
    EXPECT_EQ(window->findChild<QLabel*>("transferUndoNote")->text(),
              "A transfer cannot be undone: save first");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The question is asked only in an interactive run; TestToolHost starts with this off.
    host.interactiveRun = true;
    ASSERT_EQ(host.document()->setParam("probe", "level", 0.5, true), "");
    ASSERT_TRUE(host.document()->modified);
    // Returns whether the click brought up the question. False means that the window went ahead
    // without asking, which the last two clicks rely on.
    const auto clickTransfer = [&] {
        QTest::mouseClick(button("transferRun"), Qt::LeftButton);
        return window->unsavedPromptShown();
    };
    const QLabel* question = window->findChild<QWidget*>("transferUnsaved")->findChild<QLabel*>();

    ASSERT_TRUE(clickTransfer());
    EXPECT_EQ(question->text(), "The groom has changes that are not saved, and a transfer cannot "
                                "be undone. Save them before transferring?");
    EXPECT_FALSE(button("transferRun")->isVisible()) << "the question takes the Transfer row";
    QDir().mkpath(VELLORAN_WINDOW_SCREENSHOTS);
    EXPECT_TRUE(
        window->grab().save(QString(VELLORAN_WINDOW_SCREENSHOTS) + "/transfer-window-unsaved.png"));
    QTest::mouseClick(button("transferUnsavedCancel"), Qt::LeftButton);
    EXPECT_FALSE(window->unsavedPromptShown());
    EXPECT_EQ(recorded.calls, 0) << "cancelled";

    // Saving, but the save dialog is cancelled: nothing runs.
    // The host saves to the path its save dialog would give, as the main window's Save does.
    QString saveAs;
    host.saving = [&] {
        if (!saveAs.isEmpty())
            host.document()->save(saveAs.toStdString());
    };
    // The path is still empty, so the host's save does nothing and the groom stays modified. The
    // window has to notice this after saving and not transfer.
    ASSERT_TRUE(clickTransfer());
    QTest::mouseClick(button("transferUnsavedSave"), Qt::LeftButton);
    EXPECT_EQ(recorded.calls, 0) << "not saved";
    EXPECT_TRUE(host.document()->modified);

    ASSERT_TRUE(clickTransfer());
    QTest::mouseClick(button("transferUnsavedDiscard"), Qt::LeftButton);
    EXPECT_EQ(recorded.calls, 1) << "discarding goes on without saving";
    // Discarding means only that no save takes place; the groom keeps its changes and its flag.
    EXPECT_TRUE(host.document()->modified);

    saveAs = files.path("before transfer.groom");
    ASSERT_TRUE(clickTransfer());
    QTest::mouseClick(button("transferUnsavedSave"), Qt::LeftButton);
    EXPECT_EQ(recorded.calls, 2) << "saved, then transferred";
    EXPECT_FALSE(host.document()->modified);
    EXPECT_TRUE(QFile::exists(saveAs));

    // Saved: it runs at once; so does a scripted run, which asks nothing.
    EXPECT_FALSE(clickTransfer());
    EXPECT_EQ(recorded.calls, 3);
    // Modified once more, so that the scripted run alone explains why no question appears.
    ASSERT_EQ(host.document()->setParam("probe", "level", 0.25, true), "");
    host.interactiveRun = false;
    EXPECT_FALSE(clickTransfer());
    EXPECT_EQ(recorded.calls, 4);
}

// The question names the groom shown when Transfer was pressed: a groom shown since, or the
// same groom saved (under another name, perhaps) before the answer, was not asked about, and
// neither Discard nor Save moves it; the question goes instead.
TEST_F(TransferWindowFixture, TheUnsavedQuestionGoesWithTheGroomItNamed) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    host.interactiveRun = true;
    const QString withdrawn =
        "The groom asked about was saved or replaced before an answer: nothing was transferred";
    const struct {
        const char* change;
        const char* answer;
        std::function<void()> make;
    } cases[] = {
        {"another groom shown", "transferUnsavedDiscard",
         [&] {
             // The new groom is given unsaved changes too, so looking at the modified flag alone
             // would not show that the question is out of date.
             host.show(squareGroom());
             ASSERT_EQ(host.document()->setParam("probe", "level", 0.5, true), "");
         }},
        {"saved under another name", "transferUnsavedDiscard",
         [&] { host.document()->save(files.path("renamed.groom").toStdString()); }},
        {"saved under another name", "transferUnsavedSave",
         [&] { host.document()->save(files.path("again.groom").toStdString()); }},
    };
    double level = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.change) + ", then " + c.answer);
        // A level no case set before: the groom differs from every file saved.
        level += 0.25;
        ASSERT_EQ(host.document()->setParam("probe", "level", level, true), "");
        QTest::mouseClick(button("transferRun"), Qt::LeftButton);
        ASSERT_TRUE(window->unsavedPromptShown());
        c.make();
        // The window may withdraw the question as soon as the groom changes, which hides the
        // button. The checks below have to hold either way.
        if (button(c.answer)->isVisible())
            QTest::mouseClick(button(c.answer), Qt::LeftButton);
        // The count is not reset between cases, so one transfer in any of them would also fail
        // those after it.
        EXPECT_EQ(recorded.calls, 0) << "nothing the question named was transferred";
        EXPECT_FALSE(window->unsavedPromptShown());
        EXPECT_TRUE(button("transferRun")->isVisible());
        EXPECT_EQ(message(), withdrawn);
    }
}

// Made, shown with both views rendered, and destroyed again: the views' GPU objects go before
// the window's QRhi.
int qtWarnings = 0;
void countQtWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        ++qtWarnings;
        // Printed as it arrives, since the check at the end knows only how many there were.
        fprintf(stderr, "Qt: %s\n", qPrintable(text));
    }
}

TEST(TransferWindow, IsMadeShownAndDestroyedRepeatedly) {
    QDir().mkpath(VELLORAN_WINDOW_SCREENSHOTS);
    TransferFiles files;
    const QString head = files.path("head.obj");
    ASSERT_TRUE(toolstest::writeObjScalp(*toolstest::sphereCapScalp(2.0f), head));
    // One host serves all twenty windows, so each destroyed window has to leave it fit for the
    // next.
    TestToolHost host;
    host.show(squareGroom());
    qtWarnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countQtWarnings);
    for (int round = 0; round < 20; ++round) {
        // A local of the loop body, so each window is destroyed at the end of its round, with the
        // handler still counting.
        TransferWindow window(nullptr, host);
        window.setMethod(TransferMethod::markersAlign);
        ASSERT_TRUE(window.loadNewScalp(head));
        window.addMarkerAt(1, {0.0f, 2.0f, 0.0f});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.grab();
        // Compares two booleans, so the test also fits a platform where the window gets no QRhi:
        // there the view must have rendered nothing.
        EXPECT_EQ(window.viewOf(1)->renderCount() > 0, window.rhi() != nullptr) << round;
        if (round == 0)
            window.grab().save(QString(VELLORAN_WINDOW_SCREENSHOTS) + "/transfer-window.png");
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(qtWarnings, 0);
    // Called after the last window has gone, in the same order as in the fixture's destructor.
    toolstest::keepDriversLoaded();
}

} // namespace
} // namespace velloran::app
