// While a command holds the session, or another groom is being made, no edit reaches the groom
// on a path that is no input event: a field losing the focus, a row edit posted for later, the
// script editor's pause, a played frame, the tool windows, Follow Scalp and the scale. Input is
// kept away by the window; the graph's moves are tried too. Each is refused by the document
// with the lender's words, or waits for the command, and the command lands as it would without
// them. Runs under ThreadSanitizer too: a path that wrote the groom under the worker is a report
// there, and a read of the lent session stops the test.
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/graph/graphGeometry.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/panels/Timeline.h"
#include "app/tools/ReferenceWindow.h"
#include "app/tools/TransferWindow.h"
#include "app/ui/ValueSlider.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "guides/GuideHierarchy.h"
#include "longCommandFixtures.h"
#include "mesh/TransferMethod.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

using windowtest::WindowFiles;

// What the paths below would change of what the document keeps, read on the window's thread
// from what the worker never writes.
struct Watched {
    nlohmann::json segments;
    nlohmann::json ui;
    nlohmann::json backdrops;
    nlohmann::json script;
    std::string references;
    std::size_t markers = 0;
    double time = 0.0;

    static Watched of(const GroomDocument& document, const std::string& scriptNode) {
        Watched watched;
        watched.segments = document.paramValue("resample", "segments");
        const nlohmann::json* length = document.node("length");
        watched.ui = length && length->contains("ui") ? length->at("ui") : nlohmann::json();
        watched.backdrops = document.graphJson.value("backdrops", nlohmann::json());
        watched.script = document.param(scriptNode, "definition");
        watched.references = document.references();
        watched.markers = document.markers().size();
        watched.time = document.currentTime;
        return watched;
    }
};

void expectSame(const Watched& now, const Watched& before) {
    EXPECT_EQ(now.segments, before.segments);
    EXPECT_EQ(now.ui, before.ui);
    EXPECT_EQ(now.backdrops, before.backdrops);
    EXPECT_EQ(now.script, before.script);
    EXPECT_EQ(now.references, before.references);
    EXPECT_EQ(now.markers, before.markers);
    EXPECT_EQ(now.time, before.time);
}

// What the paths would change of what the session keeps: read only once the command gave it
// back.
struct WatchedSession {
    bool follows = false;
    ScaleMode scale = ScaleMode::off;
    std::vector<std::string> groups;

    static WatchedSession of(const GroomDocument& document) {
        GroomSession& session = document.session();
        WatchedSession watched{session.groom().followScalp, session.groom().scaleSource, {}};
        if (const auto guides = session.currentHierarchy())
            for (const GuideGroup& group : guides->groups)
                watched.groups.push_back(group.name);
        return watched;
    }

    bool operator==(const WatchedSession&) const = default;
};

// The window laid out for every path: the graph shown with a backdrop and a Script node in its
// editor, the Resample node in the Node List, both tool windows open, a photo to import.
struct GateScene {
    GateScene(MainWindow& window, const WindowFiles& files) : window(window) {
        GroomDocument& document = *window.document();
        EXPECT_EQ(document.addBackdrop("hair", -400, -400, 200, 100), "");
        EXPECT_EQ(document.addScriptNode(0, 300, &scriptNode), "");
        window.setGraphVisible(true);
        window.views().graphView->openScriptEditor(scriptNode);
        QListWidget* list = window.views().nodeList;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toString() == "resample")
                list->setCurrentRow(row);
        // Made as the menu makes them, hidden again: offscreen, a shown view has nothing to draw
        // with.
        reference = windowtest::chooseReferenceWindow(window);
        transfer = windowtest::chooseTransferWindow(window);
        reference->hide();
        transfer->hide();
        photo = files.path("photo.png");
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_TRUE(image.save(photo));
        document.modified = false;
        // The panels build their rows on the next turn.
        QCoreApplication::processEvents();
    }

    ValueSlider* segmentsSlider() const {
        const ParamPanel::Row* row = window.views().nodeListParams->findRow("segments");
        return row ? qobject_cast<ValueSlider*>(row->editors.front()) : nullptr;
    }

    MainWindow& window;
    std::string scriptNode;
    ReferenceWindow* reference = nullptr;
    TransferWindow* transfer = nullptr;
    QString photo;
};

struct EditPath {
    const char* name;
    // Fires the path; answers the text the user is shown then.
    std::function<QString(GateScene&)> fire;
    // Input, which the window keeps away while a command holds the session, saying so (not while
    // another groom is made, when the document refuses it).
    bool input = false;
};

std::vector<EditPath> editPaths() {
    return {
        {"a typed value when its field loses the focus",
         [](GateScene& scene) {
             ValueSlider* slider = scene.segmentsSlider();
             if (!slider)
                 return QStringLiteral("no segments field");
             slider->beginEdit();
             slider->setEditText(QStringLiteral("7"));
             QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(slider->findChild<QLineEdit*>(), &focusOut);
             return scene.window.lastMessage();
         }},
        {"a row edit posted for the next turn",
         [](GateScene& scene) {
             auto* tree = scene.window.views().guidesPanel->findChild<QTreeWidget*>();
             if (!tree || !tree->topLevelItem(0))
                 return QStringLiteral("no group row");
             tree->topLevelItem(0)->setText(0, QStringLiteral("renamed"));
             QCoreApplication::sendPostedEvents(scene.window.views().guidesPanel, QEvent::MetaCall);
             return scene.window.lastMessage();
         }},
        {"the script editor's pause",
         [](GateScene& scene) {
             NodeGraphView* view = scene.window.views().graphView;
             auto* code = view->findChild<QPlainTextEdit*>();
             if (!code)
                 return QStringLiteral("no script editor");
             code->setPlainText(code->toPlainText() + QStringLiteral("\n# typed"));
             for (QTimer* timer : view->findChildren<QTimer*>())
                 if (timer->isActive() && timer->isSingleShot()) {
                     QTimerEvent tick(timer->timerId());
                     QCoreApplication::sendEvent(timer, &tick);
                 }
             return view->findChild<QLabel*>(QStringLiteral("scriptNodeErrors"))->text();
         }},
        {"a played frame",
         [](GateScene& scene) {
             emit scene.window.views().overlay->timeline()->frameChanged(7);
             return scene.window.lastMessage();
         }},
        {"Follow Scalp",
         [](GateScene& scene) {
             auto* follow = scene.window.views().overlay->timeline()->findChild<QAbstractButton*>(
                 QStringLiteral("follow"));
             follow->setChecked(!follow->isChecked());
             return scene.window.lastMessage();
         }},
        {"the scale mode",
         [](GateScene& scene) {
             QComboBox* scale = scene.window.views().displayPage->scaleSourceCombo();
             scale->setCurrentIndex((scale->currentIndex() + 1) % scale->count());
             return scene.window.lastMessage();
         }},
        {"a photo of Guides from Photos",
         [](GateScene& scene) {
             scene.reference->importPhoto(scene.photo);
             return scene.reference->messageLabel->text();
         }},
        {"a marker pair of the transfer",
         [](GateScene& scene) {
             scene.transfer->addMarkerAt(0, {0.1f, 0.0f, 0.1f});
             scene.transfer->addMarkerAt(1, {0.1f, 0.0f, 0.1f});
             return scene.transfer->findChild<QLabel*>(QStringLiteral("transferMessage"))->text();
         }},
        {"a node dragged in the graph",
         [](GateScene& scene) {
             NodeGraphView* view = scene.window.views().graphView;
             const int index = view->state().nodeIndex("length");
             const QPoint from =
                 view->state()
                     .toView(view->state().nodes[std::size_t(index)].pos + QPointF(40, 14))
                     .toPoint();
             QTest::mousePress(view, Qt::LeftButton, {}, from);
             QTest::mouseMove(view, from + QPoint(60, 40));
             QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(60, 40));
             return scene.window.lastMessage();
         },
         true},
        {"a backdrop dragged in the graph",
         [](GateScene& scene) {
             NodeGraphView* view = scene.window.views().graphView;
             const QPoint from =
                 view->state()
                     .toView(view->state().backdrops.at(0).rect.topLeft() + QPointF(30, 10))
                     .toPoint();
             QTest::mousePress(view, Qt::LeftButton, {}, from);
             QTest::mouseMove(view, from + QPoint(50, 30));
             QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(50, 30));
             return scene.window.lastMessage();
         },
         true},
    };
}

struct HoldingCommand {
    const char* name;
    std::function<std::unique_ptr<GroomDocument>()> groom;
    // Starts the command (or the making of another groom) in the background.
    std::function<bool(MainWindow&)> start;
    // How every refusal starts while it runs.
    QString waitFor;
};

TEST(ConcurrentSessionGate, NoEditReachesAGroomACommandHoldsAndEachCommandLandsWhole) {
    WindowFiles files;
    windowtest::ScratchFolder folder;
    const QString head = files.squareObj("head.obj", 2.0f);
    const QString other = files.savedGroom("other.groom");
    const QString commandRefusal =
        QStringLiteral("Wait for the %1 to finish (or Cancel it) before ");
    const HoldingCommand commands[] = {
        {"export", [] { return windowtest::fixtureGroom(); },
         [&](MainWindow& window) {
             return window.parts().exportCommand.exportTo("alembic", folder.file("a.abc"), {});
         },
         commandRefusal.arg("export")},
        {"card bake",
         [&] { return windowtest::cardsGroom(files.path("cards.groom").toStdString()); },
         [&](MainWindow& window) {
             return window.parts().cardBake.bakeTo(folder.file("cards"), "hero", 64, 1.0f);
         },
         commandRefusal.arg("card bake")},
        {"simulation",
         [&] { return windowtest::simulationGroom(files.path("hero.groom").toStdString()); },
         [](MainWindow& window) { return window.parts().simulation.simulateTo(4); },
         commandRefusal.arg("simulation")},
        {"transfer", [] { return windowtest::fixtureGroom(); },
         [&](MainWindow& window) {
             return windowtest::transferGroom(window, head, TransferMethod::closest, true);
         },
         commandRefusal.arg("transfer")},
        {"Save Image", [] { return windowtest::fixtureGroom(); },
         [&](MainWindow& window) {
             // Lines only: look-dev's frames hand work to Qt's thread pool, whose own locking
             // ThreadSanitizer does not see.
             window.parts().viewSettings.setLookdev(false);
             return window.parts().imageSave.save(folder.file("picture.png"));
         },
         commandRefusal.arg("image save")},
        {"open", [] { return windowtest::fixtureGroom(); },
         [&](MainWindow& window) { return window.parts().files.openPath(other); },
         QStringLiteral("Wait for the groom to be ready (or Cancel it) before ")},
    };
    for (const HoldingCommand& command : commands) {
        SCOPED_TRACE(command.name);
        MainWindow window;
        window.resize(1440, 900);
        window.setDocument(command.groom());
        GateScene scene(window, files);
        window.setBackgroundWork(true);
        GroomDocument* held = window.document();
        const Watched before = Watched::of(*held, scene.scriptNode);
        const WatchedSession sessionBefore = WatchedSession::of(*held);

        ASSERT_TRUE(command.start(window));
        ASSERT_TRUE(!window.lender().sessionFree() || window.lender().loading());
        // Nothing below takes a turn of the event loop: the command cannot land meanwhile.
        for (const EditPath& path : editPaths()) {
            SCOPED_TRACE(path.name);
            // Stands until the path shows something of its own.
            window.note(QStringLiteral("before %1").arg(path.name));
            const QString shown = path.fire(scene);
            EXPECT_TRUE(!window.lender().sessionFree() || window.lender().loading());
            const bool keptAway = path.input && !window.lender().loading();
            EXPECT_TRUE(shown.endsWith(command.waitFor +
                                       (keptAway ? "using the window" : "editing the groom")))
                << shown.toStdString();
            expectSame(Watched::of(*held, scene.scriptNode), before);
        }

        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.lender().sessionFree() && !window.lender().loading(); }, 60000));
        EXPECT_TRUE(windowtest::idleAfterLongCommand(window));
        ASSERT_NE(window.document(), nullptr);
        // The groom that lands is the command's: the open's file, the transfer's moved groom, the
        // others' own as it was.
        if (std::string(command.name) == "open") {
            EXPECT_EQ(window.document()->filePath, other.toStdString());
        } else {
            EXPECT_EQ(window.document(), held);
            if (std::string(command.name) != "transfer")
                EXPECT_TRUE(WatchedSession::of(*held) == sessionBefore);
        }
    }
}

} // namespace
} // namespace velloran::app
