// Scripted brush settings and strokes.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/BrushPanel.h"
#include "app/strokes/DocumentStrokeHost.h"
#include "app/ui/ShadowText.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "app/window/StrokeSteps.h"
#include "session/GroomSession.h"
#include "windowFixtures.h"

#include <QSpinBox>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

TEST(MainWindowBrushSetting, EachTextSetsItsFieldOrIsRefusedLeavingTheBrush) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // This is a reference to the live settings, not a copy, so the checks after the loop read what
    // the whole sequence of cases left behind.
    const BrushToolSettings& settings = window.brushSession().tool.settings;
    // The cases run in order on one brush, so a refusal is tested against the value accepted
    // before it: "Radius = 40" sets 40, and the later empty and nan radii must leave it. Names
    // match whatever their case, and blanks around the name and the value are dropped, as " side "
    // shows by ending up as "side".
    const struct {
        const char* text;
        bool set;
        const char* message; // the start of the report when refused
    } cases[] = {
        {"Radius = 40", true, ""},
        {"radius=", false, "Cannot set the brush's radius to "},
        {"level=abc", false, "Cannot set the brush's level to abc"},
        {"pressure=off", true, ""},
        {"pressure=On", true, ""},
        {"pressure=yes", false, "Cannot set the brush's pressure to yes"},
        {"symmetry=x", true, ""},
        {"symmetry=w", false,
         "Cannot set the brush's symmetry: -symmetry takes x, y, z, topology or none"},
        {"strengthProfile=[[", false, "Cannot set the brush's strengthprofile: strengthProfile:"},
        {"mode=nonsense", false, "Cannot set the brush's mode: unknown brush mode 'nonsense'"},
        {"hardness=5", true, ""},
        {"=3", false, "Expected name=value for the brush, got =3"},
        {"radius", false, "Expected name=value for the brush, got radius"},
        {"radius=nan", false, "Cannot set the brush's radius to nan"},
        {"strength=inf", false, "Cannot set the brush's strength to inf"},
        {"colour=red", false, "Cannot set the brush's colour to red"},
        {"level=3", true, ""},
        {"maskbyscalp=off", true, ""},
        {"sculptdensity=0.5", true, ""},
        {"spacing=0.25", true, ""},
        {"solonewguides=TRUE", true, ""},
        {"group= side ", true, ""},
    };
    for (const auto& c : cases) {
        // A refusal must report exactly one line and an accepted text none, so both the result and
        // the reported lines are checked for each case.
        const QStringList reported = windowtest::reportedLines([&] {
            EXPECT_EQ(window.setBrushSetting(QString::fromLatin1(c.text)), c.set) << c.text;
        });
        if (!c.set)
            EXPECT_TRUE(reported.size() == 1 && reported[0].startsWith(c.message))
                << c.text << ": " << reported.join(" | ").toStdString();
        else
            EXPECT_EQ(reported, QStringList()) << c.text;
    }
    EXPECT_EQ(settings.radius, 40.0f) << "refusals keep the radius";
    EXPECT_TRUE(std::isfinite(settings.brush.strength));
    // No accepted case touches the strength, so this is its starting value, which the refused inf
    // must not replace.
    EXPECT_EQ(settings.brush.strength, 1.0f);
    // The cases turned pressure off, then on again with a capital letter, and "yes" was refused:
    // the last accepted value counts.
    EXPECT_TRUE(settings.pressure);
    EXPECT_EQ(settings.brush.falloff.hardness, 5.0f) << "stored unclamped";
    EXPECT_EQ(settings.brush.level, 3);
    // The setting called maskbyscalp is stored in this field, so turning it off clears the flag.
    EXPECT_FALSE(settings.frontFacingOnly);
    EXPECT_EQ(window.brushSession().sculptDensity, 0.5f);
    EXPECT_EQ(settings.newGuides.spacing, 0.25f);
    EXPECT_TRUE(settings.newGuides.soloNewGuides);
    EXPECT_EQ(settings.brush.group, "side");
    // Axis x is stored as 0, set by "symmetry=x" before "symmetry=w" was refused.
    EXPECT_EQ(settings.brush.symmetryAxis, 0) << "a refused symmetry keeps the old one";
    EXPECT_EQ(window.document()->undoSteps().size(), 0u) << "settings record no undo step";
}

TEST(MainWindowBrushSetting, ASettingRefreshesTheBrushPanel) {
    MainWindow window;
    // No groom is open in this window: the brush and its panel take settings without one.
    ASSERT_TRUE(window.setBrushSetting(QStringLiteral("level=4")));
    const QList<QSpinBox*> spins = window.views().brushPanel->findChildren<QSpinBox*>();
    const bool shown = std::any_of(spins.begin(), spins.end(),
                                   [](const QSpinBox* spin) { return spin->value() == 4; });
    EXPECT_TRUE(shown) << "the panel's level shows the new level";
}

// A stroke across the middle of the framed groom: at 800 x 600 from (340, 300) in steps of 30.
std::vector<QPointF> combPoints(int count, QSize view = QSize(800, 600)) {
    std::vector<QPointF> points;
    // The points are fractions of the view, so another view size gets the same line across the
    // picture. At 800 wide, five points run from 340 to 460, centred on 400; a count of 0 gives no
    // points.
    for (int i = 0; i < count; ++i)
        points.emplace_back(view.width() * (0.425 + 0.0375 * i), view.height() * 0.5);
    return points;
}

// A window with the fixture groom framed and a wide comb ready, so that a stroke along the middle
// of the view meets guides.
class MainWindowStroke : public testing::Test {
protected:
    void SetUp() override {
        // This differs from the 800 x 600 the strokes are given, so the view a stroke borrows can
        // be told from the window's own.
        window.resize(640, 480);
        window.setDocument(windowtest::fixtureGroom());
        window.frameAll();
        // A refused setting fails the set-up, and googletest then skips the test's body, so no
        // stroke runs with the wrong brush.
        ASSERT_TRUE(window.setBrushSetting(QStringLiteral("mode=comb")));
        ASSERT_TRUE(window.setBrushSetting(QStringLiteral("maskbyscalp=off")));
        ASSERT_TRUE(window.setBrushSetting(QStringLiteral("radius=200")));
    }

    MainWindow window;
};

TEST_F(MainWindowStroke, AStrokeIsOneUndoStepAndGivesTheViewBack) {
    const int viewWidth = window.brushSession().viewWidth;
    ASSERT_EQ(window.refreshReadings().lastDabMs, 0.0) << "no dab measured yet";
    ASSERT_TRUE(window.applyStroke(combPoints(5), QSize(800, 600), false, false))
        << window.lastMessage().toStdString();
    EXPECT_EQ(window.document()->undoSteps().size(), 1u);
    // The first of the five points is the press and the other four are moves with a dab each; the
    // release adds none.
    EXPECT_TRUE(window.lastMessage().startsWith(u"Stroke (comb): 4 dabs, "))
        << window.lastMessage().toStdString();
    EXPECT_GT(window.refreshReadings().lastDabMs, 0.0) << "the mean of the measured dabs";
    EXPECT_EQ(window.brushSession().viewWidth, viewWidth) << "the viewport's size comes back";
    // Rules out that the window's own width was 800 from the start, in which case the check above
    // would hold even if the stroke's size had stayed.
    EXPECT_NE(window.brushSession().viewWidth, 800);
}

TEST_F(MainWindowStroke, OnePointIsAPressAndARelease) {
    // With no second point there is no move and so no dab. The stroke still succeeds, and the mean
    // time over zero dabs reads 0.0.
    ASSERT_TRUE(window.applyStroke(combPoints(1), QSize(800, 600), false, false));
    EXPECT_TRUE(window.lastMessage().startsWith(u"Stroke (comb): 0 dabs, 0.0 ms a dab (0.0 "))
        << window.lastMessage().toStdString();
}

TEST_F(MainWindowStroke, AnErrorStopsTheMovesAndDropsTheStroke) {
    int moves = 0;
    uint64_t refreshesAtTheError = 0;
    StrokeSteps steps;
    steps.shown = [&](int move) {
        moves = move;
        // The hook plays a tool that fails during the second of four moves: the stroke is
        // cancelled, two messages are left queued and the error is set. The stroke has to notice
        // the error once the hook returns, before it makes move 3.
        if (move == 2) {
            window.brushSession().cancelStroke();
            // What the tool queued before it failed.
            window.brushSession().host->messages = {"comb: 3 guides frozen", "comb: mirror off"};
            window.brushSession().error = "comb: the dab failed";
            // Taken at the moment of the error, so a higher count afterwards comes from dropping
            // the stroke and not from the two moves before it.
            refreshesAtTheError = window.refreshReadings().displayRefreshes;
        }
    };
    // The capture spans just the one call, so the text holds what the stroke itself reported.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.applyStroke(combPoints(5), QSize(800, 600), false, false, steps));
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(moves, 2) << "no move after the error";
    // The order matters to a reader of the log: what the tool had queued comes first, then the
    // reason the stroke was dropped.
    EXPECT_NE(reported.find("Velloran: comb: 3 guides frozen\nVelloran: comb: mirror off\n"
                            "Velloran: The stroke was dropped: comb: the dab failed\n"),
              std::string::npos)
        << reported;
    EXPECT_TRUE(window.brushSession().takeMessages().empty()) << "each message reported once";
    EXPECT_EQ(reported.find("Stroke (comb)"), std::string::npos) << reported;
    EXPECT_GT(window.refreshReadings().displayRefreshes, refreshesAtTheError)
        << "guidesChanged shows the groom";
    // The two moves made before the error must not be left as something to undo.
    EXPECT_EQ(window.document()->undoSteps().size(), 0u);
}

// Each step's call comes inside its step, the moves counted, and the view's once after the
// release; the times handed back count the dabs the report names.
TEST_F(MainWindowStroke, TheStepsAreCalledInsideTheStrokeAndGivenItsTimes) {
    std::vector<int> shown;
    int viewsShown = 0;
    // The steps hold a pointer to this, so it has to outlive the stroke that fills it.
    StrokeTimes times;
    StrokeSteps steps;
    steps.shown = [&](int moves) {
        EXPECT_TRUE(window.document()->session().strokeInProgress()) << moves;
        shown.push_back(moves);
    };
    // The view is shown after the release, when the session has closed the stroke; the calls above
    // come while it is still open.
    steps.viewShown = [&] {
        EXPECT_FALSE(window.document()->session().strokeInProgress());
        ++viewsShown;
    };
    steps.times = &times;
    ASSERT_TRUE(window.applyStroke(combPoints(5), QSize(800, 600), false, false, steps))
        << window.lastMessage().toStdString();
    // The press reports 0 moves, then each of the four moves reports its number.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(viewsShown, 1);
    // One time for each of the four dabs; the press has its own fields and is not among them.
    EXPECT_EQ(times.dabMs.size(), 4u);
    EXPECT_GE(times.viewMs, times.viewEvaluateMs) << "the view's time holds its evaluation";
    EXPECT_GE(times.pressMs, times.pressEvaluateMs);
}

// The readout's words, run by run.
QString readoutText(const MainWindow& window) {
    QStringList words;
    // The words may be split over several runs, so they are joined with single spaces before a
    // test compares the end of the line.
    for (const ShadowText::Run& run :
         window.views().overlay->findChild<ShadowText*>(QStringLiteral("brushReadout"))->runs())
        words << run.text;
    return words.join(QLatin1Char(' '));
}

// Until a stroke has made a dab the readout times the groom's evaluation and says so; a stroke
// dragged on the viewport makes it the dab's time.
TEST_F(MainWindowStroke, TheReadoutTimesADabOnlyOnceAStrokeMadeOne) {
    window.refresh(true);
    window.parts().readout.refresh();
    const double evaluated = window.refreshReadings().lastRefreshMs;
    ASSERT_GT(evaluated, 0.0);
    // Times below 10 ms have one decimal and longer ones none: 3.27 reads "3.3 ms" and 12.6 reads
    // "13 ms". The expected text follows the same rule because the time is not known beforehand.
    EXPECT_TRUE(readoutText(window).endsWith(
        QStringLiteral("%1 ms per evaluation").arg(evaluated, 0, 'f', evaluated < 10 ? 1 : 0)))
        << readoutText(window).toStdString();

    Viewport* viewport = window.views().viewport;
    // The default points are worked out for 800 x 600, so the viewport takes that size for the
    // mouse to land where they say.
    viewport->resize(800, 600);
    viewport->setToolMode(Viewport::ToolMode::Brush);
    const std::vector<QPointF> points = combPoints(5);
    // Mouse events go through the viewport's own input path instead of the scripted stroke. The
    // loop begins with the pressed point again, so the first real movement is to the second point.
    QTest::mousePress(viewport, Qt::LeftButton, {}, points.front().toPoint());
    for (const QPointF& point : points)
        QTest::mouseMove(viewport, point.toPoint());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, points.back().toPoint());
    const double dab = window.refreshReadings().lastDabRefreshMs;
    ASSERT_GT(dab, 0.0) << "the stroke's dabs were evaluated";
    window.parts().readout.refresh();
    EXPECT_TRUE(readoutText(window).endsWith(
        QStringLiteral("%1 ms per dab").arg(dab, 0, 'f', dab < 10 ? 1 : 0)))
        << readoutText(window).toStdString();
}

TEST(MainWindowStrokeRefusals, NoGroomOrNoPointsAreReported) {
    MainWindow window;
    // Each refusal is provoked alone, points without a groom here and a groom without points
    // below, so that the message names the one thing lacking.
    EXPECT_FALSE(window.applyStroke(combPoints(2), QSize(800, 600), false, false));
    EXPECT_EQ(window.lastMessage(), "No groom open to stroke");
    window.setDocument(windowtest::fixtureGroom());
    EXPECT_FALSE(window.applyStroke({}, QSize(800, 600), false, false));
    EXPECT_EQ(window.lastMessage(), "A stroke needs at least one point");
}

} // namespace
} // namespace velloran::app
