/*
 * Checks the status line, the two readouts and the start hint of an OverlayHost, together with the
 * free functions that work out their times, widths, colours and text runs. Several of those
 * functions are tested by value next to the widgets that show the same results, so a wrong number
 * can be traced to one or the other. The status line's place depends on the mode, the brush bar,
 * the readout and the host's size, and the tests change some of these while it is shown to see it
 * move. Another test checks that a readout of unchanged width causes no new layout.
 */
#include "overlayHostFixture.h"

#include "app/overlay/BrushBar.h"
#include "app/overlay/readoutRuns.h"
#include "app/overlay/statusLine.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ShadowText.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace velloran::app {
namespace {

using overlaytest::OverlayHostTest;

class overlayStatusLine : public OverlayHostTest {
protected:
    QWidget* panel() { return find<QWidget>("statusLine"); }
    QLabel* label() { return find<QLabel>("statusLabel"); }
    QTimer* timer() { return find<QTimer>("statusTimer"); }
    // bottom() of a QRect is its last row, one less than y plus height; adding 1 gives the edge
    // that the placing rules use.
    int panelBottom() { return panel()->geometry().bottom() + 1; }
};

TEST_F(overlayStatusLine, ShowsForATimeThatGrowsWithTheText) {
    EXPECT_FALSE(panel()->isVisible());
    struct Case {
        int length;
        bool error;
        int ms;
    };
    // Errors stay longer than notes of the same length: 300 characters give 4500 ms as a note and
    // 10000 ms as an error. An empty text is still shown, for 2500 ms.
    const Case cases[] = {
        {0, false, 2500},  {50, false, 3000},  {300, false, 4500},
        {100, true, 7000}, {300, true, 10000},
    };
    for (const Case& c : cases) {
        host.setStatusText(QString(c.length, QLatin1Char('x')), c.error);
        EXPECT_EQ(timer()->interval(), c.ms) << c.length << " " << c.error;
        EXPECT_TRUE(timer()->isActive());
        EXPECT_TRUE(timer()->isSingleShot());
        EXPECT_TRUE(panel()->isVisible());
        EXPECT_EQ(statusDisplayMs(c.length, c.error), c.ms);
    }
    // The long error's 10 s are dropped for the note's own time.
    host.setStatusText("saved", false);
    EXPECT_EQ(timer()->interval(), 2500);
    EXPECT_LT(timer()->remainingTime(), 4500) << "restarted, not left to the error's 10 s";
    EXPECT_TRUE(timer()->isActive());
    // Sends the timer's timeout by name, which hides the line without waiting 2.5 seconds for it.
    QMetaObject::invokeMethod(timer(), "timeout");
    EXPECT_FALSE(panel()->isVisible());
}

TEST_F(overlayStatusLine, LabelWidthFollowsTheTextUpToTheWidest) {
    const QString longText = QString("wrapped words ").repeated(20);
    host.resize(200, 720);
    host.setStatusText(longText, false);
    // A 200 wide host leaves the label 112, which is 88 less than its own width; on a 1000 wide
    // one the label stops at 512.
    EXPECT_EQ(label()->width(), 112);
    const int oneLine = QFontMetrics(label()->font()).height();
    EXPECT_GT(label()->height(), 2 * oneLine) << "a long text wraps";
    host.resize(1000, 720);
    host.setStatusText(longText, true);
    EXPECT_EQ(label()->width(), 512);

    host.setStatusText("Saved braids.groom", false);
    // Measured in the note's font, size 12 and weight 500; with the error's font the sum would not
    // match. The label adds 4 to the text's own width and does not go below 40, as the single x
    // shows.
    const int advance =
        QFontMetrics(theme::uiFont(12, 500)).horizontalAdvance("Saved braids.groom");
    EXPECT_EQ(label()->width(), advance + 4);
    host.setStatusText("x", false);
    EXPECT_EQ(label()->width(), 40);
    EXPECT_EQ(statusLabelWidth(1000, 1000), 512);
    EXPECT_EQ(statusLabelWidth(200, 1000), 112);
}

TEST_F(overlayStatusLine, SitsAboveTheBrushBarInGroomAndLowInOtherModes) {
    openGroom();
    host.setStatusText("Saved", false);
    EXPECT_EQ(panelBottom(), host.brushBar()->y() - 12);
    EXPECT_EQ(panel()->x(), (host.width() - panel()->width()) / 2);
    // Here the line's lower edge is measured from the host's bottom, 90 above it, and no longer
    // from the brush bar: 600 - 90 = 510 after the resize below.
    host.setMode(OverlayHost::Mode::Look);
    host.setStatusText("Rendered", false);
    EXPECT_EQ(panelBottom(), host.height() - 90);

    host.resize(900, 600);
    EXPECT_EQ(panelBottom(), 600 - 90) << "a resize places the visible line again";
    EXPECT_EQ(panel()->x(), (900 - panel()->width()) / 2);
}

TEST_F(overlayStatusLine, SitsAboveTheReadoutWhateverItsHeight) {
    openGroom();
    // A thinned preview's readout, the widest it gets.
    host.setBrushReadout(5299, 25.6, ReadoutTime::evaluation, {}, {}, 13080, 300);
    auto* readout = find<ShadowText>("brushReadout");
    const QString twoLines = "Cannot export: the folder is read-only. Pick another output folder "
                             "in the Export panel (renders/hair/a_long_folder_name/strokes.abc)";
    const QString tall = QString("wrapped words ").repeated(60);
    for (const QSize size : {QSize(1600, 900), QSize(1280, 720), QSize(1000, 650)}) {
        host.resize(size);
        for (const QString& text : {QString("Saved braids.groom"), twoLines, tall}) {
            host.setStatusText(text, true);
            const std::string where = std::to_string(size.width()) + " wide, " +
                                      std::to_string(label()->height()) + " px of text";
            EXPECT_FALSE(panel()->geometry().intersects(readout->geometry())) << where;
            // At most, not exactly: the readout may push the line higher than the 12 it keeps from
            // the brush bar.
            EXPECT_LE(panelBottom(), host.brushBar()->y() - 12) << where;
            EXPECT_GE(panel()->y(), 0) << where;
        }
    }

    // A readout that grows under a shown line moves it.
    host.resize(1280, 720);
    // Starts with a short readout so that the line is placed first; the wide one then has to move
    // a line already shown, without a new setStatusText.
    host.setBrushReadout(1, 1.0, ReadoutTime::dab, {}, {});
    host.setStatusText(twoLines, false);
    host.setBrushReadout(5299, 25.6, ReadoutTime::evaluation, {}, {}, 13080, 300);
    EXPECT_FALSE(panel()->geometry().intersects(readout->geometry()));
}

TEST_F(overlayStatusLine, NotesAndErrorsHaveTheirOwnStyle) {
    host.setStatusText("A note", false);
    EXPECT_EQ(label()->font().pixelSize(), 12);
    EXPECT_EQ(label()->font().weight(), 500);
    EXPECT_EQ(
        label()->styleSheet(),
        QString("color: %1; font-size: 12px; font-weight: 500;").arg(theme::textSoft().name()));
    EXPECT_EQ(find<QLabel>("statusDot")->styleSheet(),
              QString("background: %1; border-radius: 4px;").arg(theme::emerald().name()));
    host.setStatusText("An error", true);
    EXPECT_EQ(label()->font().pixelSize(), 13);
    EXPECT_EQ(label()->font().weight(), 600);
    EXPECT_EQ(label()->styleSheet(),
              QString("color: %1; font-size: 13px; font-weight: 600;").arg(theme::text().name()));
    EXPECT_EQ(find<QLabel>("statusDot")->styleSheet(),
              QString("background: %1; border-radius: 4px;").arg(theme::redLight().name()));

    // The fill goes 0.3 of the way from the first colour to the second: 31 + 0.3 * 199 = 90.7 for
    // red, 32 + 0.3 * 28 = 40.4 for green. Its alpha is at least 0.92: 219 / 255 is about 0.86 and
    // is raised, 250 / 255 is about 0.98 and is kept.
    const QColor fill = statusErrorFill(QColor(31, 32, 37, 219), QColor(230, 60, 60));
    EXPECT_NEAR(fill.redF(), (31 + 0.3 * (230 - 31)) / 255, 1e-4);
    EXPECT_NEAR(fill.greenF(), (32 + 0.3 * (60 - 32)) / 255, 1e-4);
    EXPECT_NEAR(fill.alphaF(), 0.92, 1e-4);
    EXPECT_NEAR(statusErrorFill(QColor(0, 0, 0, 250), QColor(255, 0, 0)).alphaF(), 250 / 255.0,
                1e-4);
}

std::vector<QString> readoutTexts(const std::vector<ShadowText::Run>& runs) {
    std::vector<QString> texts;
    for (const ShadowText::Run& run : runs)
        texts.push_back(run.text);
    return texts;
}

TEST(readoutRuns, BrushReadoutGroupsTheCountAndRoundsTheDabTime) {
    const auto runs = brushReadoutRuns(1234567, 8.26, ReadoutTime::dab, {}, {});
    EXPECT_EQ(readoutTexts(runs),
              (std::vector<QString>{"1,234,567", "strands", "\u00B7", "8.3 ms", "per dab"}));
    EXPECT_EQ(runs[0].dotColor, theme::emerald());
    EXPECT_EQ(runs[0].font, theme::monoFont(13, 500));
    EXPECT_EQ(runs[2].color, theme::textMuted());
    // The gap is the space before a run: 0 at the start, 5 between a number and its words, 10 on
    // both sides of the dot. The empty tag adds no run, so there are five.
    EXPECT_EQ((std::vector<int>{runs[0].gap, runs[1].gap, runs[2].gap, runs[3].gap, runs[4].gap}),
              (std::vector<int>{0, 5, 10, 10, 5}));
    EXPECT_EQ(brushReadoutRuns(12, 12.6, ReadoutTime::dab, {}, {})[3].text, "13 ms");
    // The number of decimals follows the value before rounding: 9.96 is below 10 and keeps one,
    // giving 10.0, whereas 12.6 becomes 13.
    EXPECT_EQ(brushReadoutRuns(12, 9.96, ReadoutTime::dab, {}, {})[3].text, "10.0 ms");
    // Before a stroke the time is the evaluation's, and says so.
    EXPECT_EQ(readoutTexts(brushReadoutRuns(12, 43.2, ReadoutTime::evaluation, {}, {})),
              (std::vector<QString>{"12", "strands", "\u00B7", "43 ms", "per evaluation"}));

    const QColor purple(140, 90, 230);
    const auto tagged = brushReadoutRuns(5, 1, ReadoutTime::dab, "GPU", purple);
    ASSERT_EQ(tagged.size(), 6u);
    EXPECT_EQ(tagged[5].text, "GPU");
    EXPECT_EQ(tagged[5].pillColor, QColor(140, 90, 230, 72));
    EXPECT_EQ(tagged[5].color, purple.lighter(150));
    EXPECT_EQ(tagged[5].font, theme::uiFont(11, 700));
    EXPECT_EQ(tagged[5].gap, 10);
}

TEST(readoutRuns, AThinnedPreviewSaysBothCountsAndTheBudget) {
    // A full count of 0, or one equal to the shown count, means that nothing was thinned and gives
    // the plain text. The budget is in thousands, so 300 reads 300k and 2500 reads 2.5M; 0 leaves
    // the budget out.
    const struct {
        uint64_t shown;
        uint64_t full;
        double budget;
        const char* text;
    } cases[] = {
        {17684, 0, 300, "17,684 strands"},
        {17684, 17684, 300, "17,684 strands"},
        {17684, 20008, 300, "17,684 of 20,008 strands shown \u00B7 point budget 300k"},
        {10004, 20008, 0, "10,004 of 20,008 strands shown"},
        {31250, 1000000, 2500, "31,250 of 1,000,000 strands shown \u00B7 point budget 2.5M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strandsReadoutText(c.shown, c.full, c.budget), QString::fromUtf8(c.text))
            << c.text;
    // The readout draws the same words, then the dab time.
    const auto runs = brushReadoutRuns(17684, 8.26, ReadoutTime::dab, {}, {}, 20008, 300);
    EXPECT_EQ(readoutTexts(runs),
              (std::vector<QString>{"17,684", "of", "20,008", "strands shown", "\u00B7",
                                    "point budget", "300k", "\u00B7", "8.3 ms", "per dab"}));
    EXPECT_EQ(runs[2].font, theme::monoFont(13, 500));
    EXPECT_EQ(runs[6].font, theme::monoFont(13, 500));
}

TEST(readoutRuns, RefineReadoutCountsSamplesOrShowsTheFrameTime) {
    struct Case {
        bool refining;
        int samples;
        int target;
        double ms;
        QString state;
        QString figures;
        QColor dot;
    };
    // While refining, the dot is yellow until the samples reach the target, and no frame time is
    // shown. Otherwise the 5 samples are left out and 16.66 becomes 16.7 ms, with a decimal even
    // above 10, unlike the dab time.
    const Case cases[] = {
        {true, 32, 32, 0, "Refining", "32 / 32", theme::emerald()},
        {true, 5, 32, 0, "Refining", "5 / 32", theme::yellow()},
        {false, 5, 32, 16.66, "Interactive", "16.7 ms", theme::emerald()},
    };
    for (const Case& c : cases) {
        const auto runs = refineReadoutRuns(c.refining, c.samples, c.target, c.ms);
        EXPECT_EQ(readoutTexts(runs), (std::vector<QString>{c.state, c.figures}));
        EXPECT_EQ(runs[0].dotColor, c.dot) << c.figures.toStdString();
        EXPECT_EQ(runs[1].gap, 6);
    }
}

class overlayReadouts : public OverlayHostTest {};

TEST_F(overlayReadouts, SteadyNumbersLayNothingOutAndAWiderReadoutDoes) {
    openGroom();
    auto* readout = find<ShadowText>("brushReadout");
    auto* graph = find<RoundButton>("graphButton");
    host.setBrushReadout(1234567, 8.2, ReadoutTime::dab, "GPU", theme::purple());
    EXPECT_EQ(readout->size(), readout->sizeHint());
    const QRect laidOut = graph->geometry();

    // A moved control shows whether the overlay was laid out again.
    graph->move(0, 0);
    // Digits have equal width in the readout's monospaced font, so 1234568 and 8.3 take the same
    // room as 1234567 and 8.2.
    host.setBrushReadout(1234567, 8.2, ReadoutTime::dab, "GPU", theme::purple());
    host.setBrushReadout(1234568, 8.3, ReadoutTime::dab, "GPU", theme::purple());
    EXPECT_EQ(graph->pos(), QPoint(0, 0)) << "same width, no relayout";
    // One more digit in the count and a longer tag change the width, so the host lays out again
    // and the graph button returns to its place.
    host.setBrushReadout(91234568, 18.3, ReadoutTime::dab, "LINES", theme::textMuted());
    EXPECT_EQ(graph->geometry(), laidOut);
    EXPECT_EQ(readout->size(), readout->sizeHint());

    // A thinned preview explains itself in a tool tip, for which the readout takes the mouse.
    host.setBrushReadout(300, 8.2, ReadoutTime::dab, "GPU", theme::purple(), 1200, 10);
    EXPECT_TRUE(readout->toolTip().contains(pointBudgetToolTip()))
        << readout->toolTip().toStdString();
    // A widget that lets mouse events through gets no tool tip, so the flag must be off while
    // there is a tip. It is on again once there is none, and the mouse then reaches what lies
    // below.
    EXPECT_FALSE(readout->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Still thinned, but with a budget of 0, so the tip speaks of the preview density instead.
    host.setBrushReadout(300, 8.2, ReadoutTime::dab, "GPU", theme::purple(), 1200, 0);
    EXPECT_TRUE(readout->toolTip().contains("preview density")) << readout->toolTip().toStdString();
    host.setBrushReadout(1200, 8.2, ReadoutTime::dab, "GPU", theme::purple(), 0, 10);
    EXPECT_EQ(readout->toolTip(), "");
    EXPECT_TRUE(readout->testAttribute(Qt::WA_TransparentForMouseEvents));

    host.setMode(OverlayHost::Mode::Look);
    auto* refine = find<ShadowText>("refineReadout");
    host.setRefinement(true, 5, 32, 0);
    EXPECT_EQ(refine->size(), refine->sizeHint());
    const QRect refineRect = refine->geometry();
    graph->move(0, 0);
    host.setRefinement(true, 6, 32, 0);
    EXPECT_EQ(graph->pos(), QPoint(0, 0));
    host.setRefinement(false, 0, 32, 1234.5);
    EXPECT_NE(graph->pos(), QPoint(0, 0));
    EXPECT_EQ(refine->size(), refine->sizeHint());
    EXPECT_NE(refine->geometry(), refineRect);
}

class overlayStartHint : public OverlayHostTest {
protected:
    QWidget* card() { return find<QWidget>("startHint"); }
};

TEST_F(overlayStartHint, ShowsOnlyWithAGroomAndCentredBelowTheTop) {
    host.showStartHint(true);
    EXPECT_FALSE(host.startHintShown());
    openGroom();
    host.showStartHint(true);
    ASSERT_TRUE(host.startHintShown());
    EXPECT_EQ(card()->pos(), QPoint((host.width() - card()->width()) / 2, 84));
    host.resize(1000, 700);
    EXPECT_EQ(card()->pos(), QPoint((1000 - card()->width()) / 2, 84));
    host.showStartHint(false);
    EXPECT_FALSE(host.startHintShown());
    // Shown again first: the card was hidden just above, and closing the groom would otherwise
    // have nothing to hide.
    host.showStartHint(true);
    host.setDocumentState({}, false);
    EXPECT_FALSE(host.startHintShown()) << "closing the groom hides it";
    // The hint is not remembered, so opening a groom again does not bring it back.
    openGroom();
    EXPECT_FALSE(host.startHintShown());
}

TEST_F(overlayStartHint, ButtonsHideTheCardBeforeTheirRequest) {
    openGroom();
    struct Case {
        const char* button;
        const char* signal;
    };
    const Case cases[] = {{"startHintPlace", "placeRequested"},
                          {"startHintPresets", "presetsRequested"},
                          {"startHintGotIt", nullptr}};
    // Whether the card was still up when a request went out.
    bool shownAtRequest = false;
    // The lambda runs inside the emit, so it sees the card as it is at the moment of the request.
    for (auto signal : {&OverlayHost::placeRequested, &OverlayHost::presetsRequested})
        QObject::connect(&host, signal, [&] { shownAtRequest = host.startHintShown(); });
    for (const Case& c : cases) {
        host.showStartHint(true);
        // Drops what was recorded so far, so that the counts below come from the click alone.
        takeSignals();
        // Starts as true, so the check below also fails if the request never reaches the lambda.
        shownAtRequest = true;
        auto* button = find<RoundButton>(c.button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_FALSE(host.startHintShown()) << c.button;
        if (c.signal) {
            EXPECT_EQ(takeSignals(), (overlaytest::SignalCounts{{c.signal, 1}}));
            EXPECT_FALSE(shownAtRequest) << c.button;
        } else {
            EXPECT_EQ(takeSignals(), overlaytest::SignalCounts{});
        }
    }
}

} // namespace
} // namespace velloran::app
