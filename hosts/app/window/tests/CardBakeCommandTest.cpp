// The card bake command: refusals, the Cards panel's busy state and progress, cancel, the
// stored bake and the cards view.
#include "app/window/CardBakeCommand.h"
#include "../../ui/tests/qtPrinters.h"
#include "TestPartHost.h"
#include "UrlCatcher.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/ui/RoundButton.h"
#include "app/window/MainWindow.h"
#include "longCommandFixtures.h"
#include "propObjFixtures.h"
#include "windowFixtures.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran::app {
namespace {

using windowtest::idleAfterLongCommand;
using windowtest::inEventRound;

// Gives each test a window and a scratch folder of its own. The folder is declared first, so it is
// destroyed last and outlives the window that works with files in it.
class MainWindowCardBake : public ::testing::Test {
protected:
    CardsPanel* panel() { return window.views().overlay->cardsPanel(); }
    QString bakeStatus() { return panel()->findChild<QLabel*>("bakeStatus")->text(); }
    // Ends most tests: after success, failure or cancel alike, neither the window nor the panel
    // may be left busy.
    void expectIdle() {
        EXPECT_TRUE(idleAfterLongCommand(window));
        EXPECT_FALSE(panel()->isBusy());
    }
    std::string groomPath() const { return folder.file("hero.groom").toStdString(); }

    windowtest::ScratchFolder folder;
    MainWindow window;
};

TEST_F(MainWindowCardBake, RefusesWhileBusyAndWithoutAGroom) {
    // No groom is open either, so the message below also shows that the busy check comes before
    // the groom check.
    window.beginBusy("simulation", nullptr);
    EXPECT_FALSE(window.parts().cardBake.bakeTo({}, {}, 64, 1.0f));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the simulation to finish (or Cancel it) before baking the cards");
    window.endBusy();
    EXPECT_FALSE(window.parts().cardBake.bakeTo({}, {}, 64, 1.0f));
    EXPECT_EQ(window.lastMessage(), "No groom open to bake cards from");
    EXPECT_EQ(windowtest::reportedLines([&] { emit panel()->bakeRequested(); }), QStringList())
        << "the panel's Bake does nothing without a groom";
}

// With background work not turned on, bakeTo returns when the bake is over, so its results can be
// checked at once.
TEST_F(MainWindowCardBake, EmptyFolderAndNameBakeIntoTheDefaultsAndShowTheCards) {
    window.setDocument(windowtest::cardsGroom(groomPath()));
    ASSERT_EQ(window.shown().cards.bakeKey, "") << "no bake shown yet";
    bool baked = false;
    const QString message = windowtest::commandMessage(
        [&] { baked = window.parts().cardBake.bakeTo({}, {}, 64, 1.0f); });
    ASSERT_TRUE(baked) << message.toStdString();
    const QString defaults = QString::fromStdString(window.document()->defaultCardsFolder());
    EXPECT_EQ(defaults, folder.file("hero_cards"));
    // Captures the card count, the texture count and the folder; the time varies from run to run
    // and is matched only as a number.
    const QRegularExpressionMatch match =
        QRegularExpression("^Baked (\\d+) cards \\((\\d+) textures\\) at 64 px in \\d+ ms to (.*)$")
            .match(message);
    ASSERT_TRUE(match.hasMatch()) << message.toStdString();
    EXPECT_GT(match.captured(1).toInt(), 0);
    EXPECT_EQ(match.captured(3), defaults);
    const CardBakeResult* stored = window.document()->cardBake();
    ASSERT_NE(stored, nullptr);
    // The empty name was replaced by the groom file's base name, which starts every baked file.
    EXPECT_EQ(stored->prefix, (defaults + "/hero_").toStdString());
    for (const std::string& file : stored->files)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(panel()->showsCards());
    EXPECT_NE(window.shown().cards.surface, nullptr);
    EXPECT_EQ(window.shown().cards.bakeKey, stored->preview)
        << "the surface is built for the new bake";
    expectIdle();
}

// Here true from bakeTo means only that the bake has started; its outcome is read after the panel
// stops being busy.
TEST_F(MainWindowCardBake, InTheBackgroundTheWindowAnswersAndTheBakeLandsTheSameWay) {
    window.setDocument(windowtest::cardsGroom(groomPath()));
    window.setBackgroundWork(true);
    // Posted before the bake starts, so it is handled before the bake's end is.
    bool busyWhenAnswered = false;
    bool answered = false;
    QTimer::singleShot(0, &window, [&] {
        answered = true;
        busyWhenAnswered = panel()->isBusy();
    });
    ASSERT_TRUE(window.parts().cardBake.bakeTo(folder.file("cards"), "hero", 64, 1.0f));
    // The timer fires only while events are processed, which this wait does. The flag it recorded
    // shows the window still answering in the middle of the bake.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
    EXPECT_TRUE(busyWhenAnswered);
    // Waits up to 20 seconds for the end before reading the stored bake.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel()->isBusy(); }, 20000));
    EXPECT_TRUE(window.lastMessage().startsWith("Baked ")) << window.lastMessage().toStdString();
    const CardBakeResult* stored = window.document()->cardBake();
    ASSERT_NE(stored, nullptr);
    for (const std::string& file : stored->files)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(panel()->showsCards());
    EXPECT_EQ(window.shown().cards.bakeKey, stored->preview);
    expectIdle();
}

TEST_F(MainWindowCardBake, TheStatusAndThePanelSayWhereTheBakeWentAndOpenIt) {
    window.setDocument(windowtest::cardsGroom(groomPath()));
    bool baked = false;
    const QString message = windowtest::commandMessage(
        [&] { baked = window.parts().cardBake.bakeTo({}, {}, 64, 1.0f); });
    ASSERT_TRUE(baked) << message.toStdString();
    // The message shows the folder with the platform's separators, so the expected text is
    // converted too.
    const QString where = QDir::toNativeSeparators(folder.file("hero_cards"));
    EXPECT_TRUE(message.endsWith(" to " + where)) << message.toStdString();
    // Beside the groom the panel names the folder by its short path, the status line in full.
    EXPECT_EQ(bakeStatus().remove(QChar(0x200B)), "Baked 64 px: hero_cards");
    // Has to exist before the click, since the URL that the button opens is read from it.
    const windowtest::UrlCatcher fileManager("file");
    auto* open = panel()->findChild<RoundButton*>("openBakeFolder");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isHidden());
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(fileManager.opened, QList<QUrl>{QUrl::fromLocalFile(folder.file("hero_cards"))});
    expectIdle();
}

TEST_F(MainWindowCardBake, WithoutACardsNodeTheFailureKeepsTheView) {
    window.setDocument(windowtest::fixtureGroom(groomPath(), false));
    // Goes through the panel's signal rather than bakeTo, so the button's route is covered as
    // well. The status line and the panel give the same reason after different openings.
    emit panel()->bakeRequested();
    const QString why = "no cards: add a Cards node to the graph";
    EXPECT_EQ(window.lastMessage(), "Cannot bake the cards: " + why);
    EXPECT_EQ(bakeStatus(), "Bake failed: " + why);
    EXPECT_EQ(window.shown().cards.surface, nullptr);
    EXPECT_FALSE(panel()->showsCards());
    expectIdle();
}

// A first bake puts cards on show; the second must fail and leave surface, key and cards view
// untouched.
TEST_F(MainWindowCardBake, AFailedBakeKeepsTheCardsShown) {
    window.setDocument(windowtest::cardsGroom(groomPath()));
    ASSERT_TRUE(window.parts().cardBake.bakeTo(folder.file("first"), "hero", 64, 1.0f))
        << window.lastMessage().toStdString();
    // Holding a shared pointer keeps the first surface alive, so a new surface could not pass the
    // comparison below by reusing its address.
    const std::shared_ptr<Surface> surface = window.shown().cards.surface;
    const std::string bakeKey = window.shown().cards.bakeKey;
    ASSERT_NE(surface, nullptr);
    // A file where the bake's folder would go.
    windowtest::writeTextFile(folder.file("blocked").toStdString(), "a file");
    EXPECT_FALSE(window.parts().cardBake.bakeTo(folder.file("blocked"), "hero", 64, 1.0f));
    EXPECT_TRUE(window.lastMessage().startsWith("Cannot bake the cards: "))
        << window.lastMessage().toStdString();
    EXPECT_TRUE(bakeStatus().startsWith("Bake failed: ")) << bakeStatus().toStdString();
    EXPECT_EQ(window.shown().cards.surface, surface);
    EXPECT_EQ(window.shown().cards.bakeKey, bakeKey);
    EXPECT_TRUE(panel()->showsCards());
    expectIdle();
}

// Runs the bake once per way of cancelling, each time over an earlier finished bake that must
// survive as the stored and the shown one.
TEST_F(MainWindowCardBake, TheCancelButtonOrEscapeStopsTheBakeWithNothingWritten) {
    window.setDocument(windowtest::cardsGroom(groomPath()));
    ASSERT_TRUE(window.showMode("cards"));
    ASSERT_TRUE(window.parts().cardBake.bakeTo(folder.file("first"), "hero", 64, 1.0f))
        << window.lastMessage().toStdString();
    const std::string earlier = window.document()->cardBake()->prefix;
    const std::shared_ptr<Surface> surface = window.shown().cards.surface;
    const std::string bakeKey = window.shown().cards.bakeKey;
    ASSERT_NE(surface, nullptr);

    // The button that starts a bake also cancels it while one runs.
    auto* button = panel()->findChild<QWidget*>("bakeMaps");
    struct Case {
        const char* name;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"Cancel button", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(&window, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        QString refusal;
        // Set up before bakeTo, which does not return until the bake has ended: the function runs
        // from the event loop during the bake, first noting the refusal another command would get,
        // then cancelling.
        inEventRound(1, [&] {
            window.refuseIfBusy("opening a groom");
            refusal = window.lastMessage();
            c.cancel();
        });
        // Each case bakes into a folder of its own, so files from one could not be mistaken for
        // the other's.
        const QString stopped = folder.file(c.name);
        EXPECT_FALSE(window.parts().cardBake.bakeTo(stopped, "hero", 64, 1.0f)) << c.name;
        EXPECT_EQ(refusal,
                  "Wait for the card bake to finish (or Cancel it) before opening a groom");
        EXPECT_EQ(window.lastMessage(), "Stopped the card bake: nothing was written") << c.name;
        EXPECT_EQ(bakeStatus(), "Bake stopped");
        // The folder itself may have been made before the stop, but it must hold no files.
        EXPECT_TRUE(!QDir(stopped).exists() || QDir(stopped).isEmpty()) << c.name;
        EXPECT_EQ(window.document()->cardBake()->prefix, earlier);
        EXPECT_EQ(window.shown().cards.surface, surface);
        EXPECT_EQ(window.shown().cards.bakeKey, bakeKey);
        EXPECT_TRUE(panel()->showsCards());
        expectIdle();
    }
}

// Samples the panel's status while bakeTo is still running, which works only because the bake lets
// events through.
TEST_F(MainWindowCardBake, ThePanelFollowsTheBakeAsItGoes) {
    window.setDocument(windowtest::cardsGroom(groomPath()));
    QStringList seen;
    QTimer recorder;
    recorder.setInterval(0);
    QObject::connect(&recorder, &QTimer::timeout, [&] {
        // Records a text only when it differs from the last one, so the list holds the changes and
        // not every tick.
        if (panel()->isBusy() && (seen.isEmpty() || seen.back() != bakeStatus()))
            seen << bakeStatus();
    });
    recorder.start();
    ASSERT_TRUE(window.parts().cardBake.bakeTo(folder.file("cards"), "hero", 256, 1.0f))
        << window.lastMessage().toStdString();
    recorder.stop();
    ASSERT_GE(seen.size(), 2) << seen.join(" | ").toStdString();
    // Starts below 0 so that a first reading of 0% counts as a rise.
    int previous = -1;
    for (const QString& text : seen) {
        const QRegularExpressionMatch match =
            QRegularExpression("^Baking maps\\.\\.\\. (\\d+)%$").match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        // Strictly greater: the percentage may skip values but never fall back.
        EXPECT_GT(match.captured(1).toInt(), previous) << seen.join(" | ").toStdString();
        previous = match.captured(1).toInt();
    }
    expectIdle();
}

// The bake on a host of the test's own, without a window: refused without a groom, else baked
// under the busy guard and stored with the groom, the cards shown dropped for the new bake.
TEST(CardBakeCommandOnTestHost, BakesUnderTheBusyGuardOrSaysWhyNot) {
    windowtest::ScratchFolder folder;
    windowtest::TestPartHost host;
    // The one test host fills both of the command's host roles, so no window is needed.
    CardBakeCommand command(host, host, host.views, host.shown);
    EXPECT_FALSE(command.bakeTo(folder.file("cards"), "hero", 64, 1.0f));
    // The test host puts "! " before the text here; the window's message for the same refusal has
    // no such mark.
    EXPECT_EQ(host.lastMessage(), "! No groom open to bake cards from");
    // The refusal comes before the busy guard is taken, so there is nothing to release.
    EXPECT_EQ(host.begun, 0);

    host.show(windowtest::cardsGroom());
    // A made-up key, so that finding it empty afterwards proves the command dropped the old cards.
    host.shown.cards.bakeKey = "stale";
    ASSERT_TRUE(command.bakeTo(folder.file("cards"), "hero", 64, 1.0f))
        << host.lastMessage().toStdString();
    EXPECT_TRUE(host.lastMessage().startsWith("Baked ")) << host.lastMessage().toStdString();
    EXPECT_NE(host.lender().document()->cardBake(), nullptr);
    EXPECT_EQ(host.shown.cards.bakeKey, "");
    // One begin and one end after both calls: the guard was taken for the real bake only and was
    // released again.
    EXPECT_EQ(host.begun, 1);
    EXPECT_EQ(host.ended, 1);
    // The session must be free once the bake is done, or later commands could not use it.
    EXPECT_TRUE(host.lender().sessionFree());
}

} // namespace
} // namespace velloran::app
