// The window while work runs in the background: each command that borrows the session (export,
// card bake, simulation, transfer) with the readouts asked for meanwhile, a groom made while
// another is shown and edited, and the props' occlusion. Runs under ThreadSanitizer too, on the
// offscreen platform: a read of the session while a worker holds it is a report there.
#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/panels/ParamPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/window/MainWindow.h"
#include "longCommandFixtures.h"
#include "mesh/TransferMethod.h"
#include "propObjFixtures.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace velloran::app {
namespace {

using windowtest::WindowFiles;

// Processes events, asking for the readouts as every drawn frame does, until `done`; false
// after 60 s.
bool readoutsUntil(MainWindow& window, const std::function<bool()>& done) {
    return QTest::qWaitFor(
        [&] {
            window.parts().readout.schedule();
            window.parts().readout.refresh();
            return done();
        },
        60000);
}

TEST(ConcurrentBackgroundWork, TheReadoutsWaitForEachCommandThatHoldsTheSession) {
    WindowFiles files;
    windowtest::ScratchFolder folder;
    const QString head = files.squareObj("head.obj", 2.0f);
    const struct {
        const char* name;
        std::function<std::unique_ptr<GroomDocument>()> groom;
        std::function<bool(MainWindow&)> start;
    } commands[] = {
        {"export", [] { return windowtest::fixtureGroom(); },
         [&](MainWindow& window) {
             return window.parts().exportCommand.exportTo("alembic", folder.file("a.abc"), {});
         }},
        {"card bake",
         [&] { return windowtest::cardsGroom(files.path("cards.groom").toStdString()); },
         [&](MainWindow& window) {
             return window.parts().cardBake.bakeTo(folder.file("cards"), "hero", 64, 1.0f);
         }},
        {"simulation",
         [&] { return windowtest::simulationGroom(files.path("hero.groom").toStdString()); },
         [](MainWindow& window) { return window.parts().simulation.simulateTo(4); }},
        {"transfer", [] { return windowtest::fixtureGroom(); },
         [&](MainWindow& window) {
             return windowtest::transferGroom(window, head, TransferMethod::closest, true);
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        window.setDocument(c.groom());
        window.setBackgroundWork(true);
        window.parts().readout.refresh();
        ASSERT_TRUE(c.start(window));
        ASSERT_FALSE(window.lender().sessionFree());
        ASSERT_TRUE(readoutsUntil(window, [&] { return window.lender().sessionFree(); }));
        EXPECT_TRUE(windowtest::idleAfterLongCommand(window));
        // Taken back, the session is read again.
        window.parts().readout.refresh();
        EXPECT_FALSE(window.refreshReadings().evaluationStatus.isEmpty());
    }
}

// The groom shown while another is made refuses edits rather than lose them at the landing.
TEST(ConcurrentBackgroundWork, AnEditDuringABackgroundOpenIsRefusedAndTheOpenedGroomLands) {
    WindowFiles files;
    MainWindow window;
    ASSERT_TRUE(window.parts().files.openPath(files.savedGroom("a.groom")));
    GroomDocument* shown = window.document();
    for (int row = 0; row < window.views().nodeList->count(); ++row)
        if (window.views().nodeList->item(row)->data(Qt::UserRole).toString() == "resample")
            window.views().nodeList->setCurrentRow(row);
    const ParamPanel::Row* row = window.views().nodeListParams->findRow("segments");
    ASSERT_NE(row, nullptr);
    auto* slider = qobject_cast<ValueSlider*>(row->editors.front());
    ASSERT_NE(slider, nullptr);
    // One step to undo.
    ASSERT_EQ(shown->applyParam("length", "length", 0.5, true), "");
    const nlohmann::json before = shown->paramValue("resample", "segments");
    const std::string text = windowtest::groomText(window);

    window.setBackgroundWork(true);
    const QString b = files.savedGroom("b.groom");
    ASSERT_TRUE(window.parts().files.openPath(b));
    ASSERT_TRUE(window.lender().loading());
    // Pressed and dragged without a turn of the event loop: the groom cannot land meanwhile.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(60, 8));
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(slider, QPoint(60 + 20 * i, 8));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(120, 8));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the groom to be ready (or Cancel it) before editing the groom");
    EXPECT_EQ(shown->paramValue("resample", "segments"), before);
    EXPECT_EQ(shown->undoPosition(), 1u);
    window.undo();
    EXPECT_EQ(window.lastMessage(), "Wait for the groom to be ready (or Cancel it) before undoing");
    EXPECT_EQ(shown->undoPosition(), 1u);
    EXPECT_EQ(windowtest::groomText(window), text);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.lender().loading(); }, 60000));
    ASSERT_NE(window.document(), nullptr);
    EXPECT_EQ(window.document()->filePath, b.toStdString());
    EXPECT_EQ(window.document()->applyParam("resample", "segments", 9, true), "");
}

TEST(ConcurrentBackgroundWork, OcclusionCastsBesideTheReadouts) {
    WindowFiles files;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    window.setBackgroundWork(true);
    const QString prop = files.path("ball.obj");
    windowtest::writeTextFile(prop.toStdString(),
                              windowtest::sphereObj("ball", {0, 0.5f, 0}, 0.5f, 8, 16));
    ASSERT_TRUE(window.parts().props.addProp(prop, "", 8));
    EXPECT_TRUE(window.lender().occlusion().busy());
    ASSERT_TRUE(readoutsUntil(window, [&] { return !window.lender().occlusion().busy(); }));
    EXPECT_FALSE(window.shown().surfaces.at(0)->occlusion.empty());
}

} // namespace
} // namespace velloran::app
