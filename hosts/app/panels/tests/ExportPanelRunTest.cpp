/*
 * Plays the part of the window around an export panel: syncs a document, clicks the panel's
 * buttons, feeds it progress, and checks the button text, bar, status line and emitted signals.
 * The panel only signals that an export or a cancel is wanted. The code handling those signals
 * switches busy on and off and reports progress, so the tests do the same. Busy decides what a
 * click on the export button means and whether progress rewrites the status. The last tests leave
 * the panel out and check the progress arithmetic and the pixels of the bar it feeds.
 */
#include "exportPanelFixtures.h"

#include "app/document/ExportOptions.h"
#include "app/panels/ProgressBar.h"
#include "app/panels/progressFraction.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace velloran::app::paneltest {
namespace {

class ExportPanelRun : public ExportPanelTest {
protected:
    QLabel* status() const { return child<QLabel>("status"); }
    ProgressBar* bar() const { return child<ProgressBar>("progress"); }
    // isVisibleTo() tells whether the bar would show if the panel were shown, so the answer
    // doesn't depend on a window being open; isVisible() would be false under a hidden panel.
    bool barShown() const { return bar()->isVisibleTo(panel.get()); }
};

TEST_F(ExportPanelRun, ASyncWithoutAGroomDisablesExportAndTheRangeAndKeepsTheOutput) {
    auto* range = child<QCheckBox>("frameRange");
    panel->syncDocument(true, 1, true, 1, 24, "grooms/hair.groom");
    // The range has to be on before the groom goes away, or the unchecked state below would prove
    // nothing.
    range->setChecked(true);
    // A path typed by hand, unlike one derived from the groom's path, so a sync that rewrote the
    // line would be noticed.
    child<QLineEdit>("output")->setText("mine/out.abc");
    panel->syncDocument(false, 1, false, 1, 1, "");
    EXPECT_FALSE(child<RoundButton>("export")->isEnabled());
    EXPECT_FALSE(range->isEnabled());
    EXPECT_FALSE(range->isChecked());
    EXPECT_EQ(child<QLineEdit>("output")->text(), "mine/out.abc");
}

TEST_F(ExportPanelRun, AnAnimatedGroomOffersTheRangeUncheckedAndAStaticOneTakesItBack) {
    auto* range = child<QCheckBox>("frameRange");
    // The span has fractions but the boxes hold whole frames: 1.5 becomes 2 and 24.4 becomes 24,
    // both still inside the span.
    panel->syncDocument(true, 1, true, 1.5, 24.4, "grooms/hair.groom");
    EXPECT_TRUE(range->isEnabled());
    EXPECT_FALSE(range->isChecked());
    EXPECT_TRUE(child<RoundButton>("export")->isEnabled());
    EXPECT_EQ(child<QSpinBox>("firstFrame")->value(), 2);
    EXPECT_EQ(child<QSpinBox>("lastFrame")->value(), 24);
    // The frame boxes follow the check box, so it is checked here to let the static sync below
    // switch them off again.
    range->setChecked(true);
    EXPECT_TRUE(child<QSpinBox>("firstFrame")->isEnabled());
    panel->syncDocument(true, 1, false, 1, 1, "grooms/hair.groom");
    EXPECT_FALSE(range->isEnabled());
    EXPECT_FALSE(range->isChecked());
    EXPECT_FALSE(child<QSpinBox>("firstFrame")->isEnabled());
}

TEST_F(ExportPanelRun, ExportTurnsIntoCancelWhileBusy) {
    syncGroom("grooms/hair.groom");
    QSignalSpy exportSpy(panel.get(), &ExportPanel::exportRequested);
    QSignalSpy cancelSpy(panel.get(), &ExportPanel::cancelRequested);
    // Only the spy listens to this request, so the panel stays idle after the click until the test
    // itself calls setBusy(true).
    click("export");
    EXPECT_EQ(exportSpy.count(), 1);
    EXPECT_EQ(cancelSpy.count(), 0);

    // Progress of one half is left over before the run starts, so that the zero fraction below can
    // only come from setBusy(true) resetting the bar.
    panel->setProgress(5, 10);
    panel->setBusy(true);
    EXPECT_TRUE(panel->busy());
    EXPECT_EQ(child<RoundButton>("export")->text(), "Cancel");
    EXPECT_TRUE(barShown());
    EXPECT_EQ(bar()->fraction(), 0.0) << "the bar starts from 0";
    // No target can be picked during a run, so the format can't be switched by a click under a
    // running export.
    for (const char* target : {"target_alembic", "target_usd", "target_unreal", "target_cards",
                               "target_unity", "target_maps"})
        EXPECT_FALSE(child<RoundButton>(target)->isEnabled()) << target;
    // The same button now asks for a cancel. The click alone doesn't end the busy state; that
    // takes the setBusy(false) below.
    click("export");
    EXPECT_EQ(exportSpy.count(), 1);
    EXPECT_EQ(cancelSpy.count(), 1);

    panel->setBusy(false);
    EXPECT_EQ(child<RoundButton>("export")->text(), "Export");
    EXPECT_FALSE(barShown());
    EXPECT_TRUE(child<RoundButton>("target_usd")->isEnabled());
    click("export");
    EXPECT_EQ(exportSpy.count(), 2);
    EXPECT_EQ(cancelSpy.count(), 1);
}

// The window's export: busy, one progress a frame with the events processed after it (where a
// click reaches the panel), a sync of the frame shown, then idle with the outcome.
TEST_F(ExportPanelRun, ACancelClickBetweenFramesStopsTheRunItIsPartOf) {
    panel->syncDocument(true, 1, true, 1, 10, "grooms/hair.groom");
    child<QCheckBox>("frameRange")->setChecked(true);
    auto* exportButton = child<RoundButton>("export");
    // The slots capture these locals by reference. That holds because the whole run, the queued
    // click included, takes place within the click on the export button further down.
    bool cancelled = false;
    int runs = 0;
    uint64_t framesWritten = 0;
    ExportOptions gathered;
    QString path;
    QObject::connect(panel.get(), &ExportPanel::cancelRequested, [&] { cancelled = true; });
    QObject::connect(panel.get(), &ExportPanel::exportRequested, [&] {
        ++runs;
        // Options and path are gathered once, before the first sync of the loop, so the run works
        // from what the panel held when the button was clicked.
        gathered = panel->options();
        path = panel->outputPath();
        panel->setBusy(true);
        // The cancel flag is looked at between frames only. The click arrives while frame 3 is
        // being handled, that frame is still counted, and the test for frame 4 ends the loop,
        // which leaves framesWritten at 3.
        for (uint64_t frame = 1; frame <= 10 && !cancelled; ++frame) {
            panel->setProgress(frame, 10);
            if (frame == 3) {
                // The user's click, delivered by the events processed below.
                QTimer::singleShot(0, [&] { QTest::mouseClick(exportButton, Qt::LeftButton); });
            }
            // Without this the queued click would wait until the loop was over and could no longer
            // cancel it. The slot for the cancel runs inside this call, nested in the slot for the
            // export.
            QCoreApplication::processEvents();
            // The current frame moves with each pass while the span and the groom stay the same.
            // Such a sync must not uncheck the range or rewrite the path, which is checked after
            // the run.
            panel->syncDocument(true, double(frame), true, 1, 10, "grooms/hair.groom");
            framesWritten = frame;
        }
        panel->setBusy(false);
        panel->setStatus(cancelled ? "Cancelled" : "Exported", false);
    });
    click("export");
    EXPECT_EQ(runs, 1) << "a click while busy starts no second run";
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(framesWritten, 3u);
    EXPECT_EQ(gathered.frameStart, 1.0);
    EXPECT_EQ(gathered.frameEnd, 10.0);
    // Derived from the groom's path: "grooms/hair.groom" loses its extension and gains the
    // target's suffix and file type.
    EXPECT_EQ(path, "grooms/hair_alembic.abc");
    EXPECT_EQ(panel->outputPath(), path) << "the syncs between frames keep the path";
    EXPECT_TRUE(child<QCheckBox>("frameRange")->isChecked()) << "and the range";
    EXPECT_EQ(status()->text(), "Cancelled");
    EXPECT_EQ(exportButton->text(), "Export");
    EXPECT_FALSE(barShown()) << "idle again";
}

TEST_F(ExportPanelRun, TheOtherButtonsSignal) {
    QSignalSpy browse(panel.get(), &ExportPanel::browseRequested);
    QSignalSpy save(panel.get(), &ExportPanel::saveRequested);
    QSignalSpy saveAs(panel.get(), &ExportPanel::saveAsRequested);
    // No document is synced first, so these three buttons have to work on a new panel as well.
    click("browse");
    click("save");
    click("saveAs");
    EXPECT_EQ(browse.count(), 1);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(saveAs.count(), 1);
}

TEST_F(ExportPanelRun, ProgressFillsTheBarAndNamesTheFrameOrTheBakesShare) {
    // One progress report and its result: the target is the index given to setFormat(), the
    // fraction is what the bar holds, and the text is the status line.
    struct Row {
        int target;
        uint64_t done, total;
        double fraction;
        const char* text;
    };
    // Targets 3 and 5 show a percentage, the others a frame count. Only the bar is clamped: 7 of 4
    // fills it to 1.0 while the text keeps both numbers. A total of 0 gives 0.0 instead of a
    // division by zero. The percentage is cut, not rounded, so 2 of 3 reads 66% though the bar is
    // at two thirds.
    const Row rows[] = {
        {0, 3, 0, 0.0, "Frame 3 of 0..."},          {0, 7, 4, 1.0, "Frame 7 of 4..."},
        {1, 1, 4, 0.25, "Frame 1 of 4..."},         {2, 2, 8, 0.25, "Frame 2 of 8..."},
        {4, 0, 5, 0.0, "Frame 0 of 5..."},          {3, 42, 100, 0.42, "Baking maps... 42%"},
        {5, 2, 3, 2.0 / 3.0, "Baking maps... 66%"}, {5, 3, 0, 0.0, "Baking maps... 0%"},
    };
    // Progress writes the status only while busy, so without this the texts below would not
    // appear.
    panel->setBusy(true);
    for (const Row& row : rows) {
        panel->setFormat(row.target);
        panel->setProgress(row.done, row.total);
        EXPECT_DOUBLE_EQ(bar()->fraction(), row.fraction) << row.text;
        EXPECT_EQ(status()->text(), row.text);
        EXPECT_TRUE(barShown());
    }
}

TEST_F(ExportPanelRun, IdleProgressShowsTheBarOnlyPastZeroAndLeavesTheStatus) {
    panel->setStatus("Exported", false);
    // No run is on, yet 2 of 4 is past zero, so the bar appears; the status keeps the earlier
    // outcome because idle progress doesn't touch it.
    panel->setProgress(2, 4);
    EXPECT_TRUE(barShown());
    EXPECT_EQ(status()->text(), "Exported");
    panel->setProgress(0, 4);
    EXPECT_FALSE(barShown());
}

TEST_F(ExportPanelRun, AnErrorStatusKeepsItsColourThroughLaterProgress) {
    // The style sheet is compared as text, so the colour has to be spelled as "#rrggbb" here too.
    const QString error = theme::errorColor().name(QColor::HexRgb);
    const QString dim = theme::textDim().name(QColor::HexRgb);
    panel->setBusy(true);
    panel->setStatus("Cannot write", true);
    EXPECT_EQ(status()->styleSheet(), QStringLiteral("color: %1;").arg(error));
    // Progress replaces the words but not the style, so the error colour stays until the next
    // setStatus() that is no error.
    panel->setProgress(1, 2);
    EXPECT_EQ(status()->text(), "Frame 1 of 2...");
    EXPECT_EQ(status()->styleSheet(), QStringLiteral("color: %1;").arg(error));
    panel->setStatus("Exported", false);
    EXPECT_EQ(status()->styleSheet(), QStringLiteral("color: %1;").arg(dim));
}

TEST_F(ExportPanelRun, AMessageGoesWhenTheTargetOrThePathChangesOrAnExportStarts) {
    // Gives the output line a path, so the Backspace below has a character to remove.
    syncGroom("grooms/hair.groom");
    const QString dim = theme::textDim().name(QColor::HexRgb);
    auto* output = child<QLineEdit>("output");
    // A failure, and what an export wrote: each belongs to the target and path it was made for.
    const struct {
        const char* kind;
        QString text;
        bool error;
    } messages[] = {
        {"a failure", "Export failed: cannot create 'gone/hair.abc'", true},
        {"what was written", "Wrote 1 frame (0.2 s): grooms/hair_alembic.abc", false},
    };
    for (const auto& message : messages) {
        SCOPED_TRACE(message.kind);
        // Each pass ends on the USD target, so the next one has to come back to Alembic before a
        // message is set for it.
        click("target_alembic");
        panel->setStatus(message.text, message.error);
        click("target_alembic");
        EXPECT_EQ(status()->text(), message.text) << "the same target again changes nothing";
        click("target_usd");
        EXPECT_EQ(status()->text(), "");
        EXPECT_EQ(status()->styleSheet(), QStringLiteral("color: %1;").arg(dim));

        panel->setStatus(message.text, message.error);
        output->setFocus();
        // Moves the cursor to the end without selecting, so Backspace removes one character and
        // not the whole path.
        output->end(false);
        // A key press counts as an edit by the user, which setText() doesn't: QLineEdit emits
        // textEdited for the first only.
        QTest::keyClick(output, Qt::Key_Backspace);
        EXPECT_EQ(status()->text(), "") << "another path";

        panel->setStatus(message.text, message.error);
        panel->setBusy(true);
        EXPECT_EQ(status()->text(), "");
        // The targets are disabled while busy, so the click that opens the next pass needs the
        // panel idle.
        panel->setBusy(false);
    }
}

TEST(progressFraction, ClampsAndGuardsAZeroTotal) {
    // With a total of 0 there is no ratio to form; the result is 0 even though 3 are done.
    EXPECT_EQ(progressFraction(3, 0), 0.0);
    EXPECT_EQ(progressFraction(7, 4), 1.0);
    EXPECT_EQ(progressFraction(1, 4), 0.25);
    EXPECT_EQ(progressPercent(42, 100), 42u);
    EXPECT_EQ(progressPercent(2, 3), 66u);
    EXPECT_EQ(progressPercent(5, 0), 0u);
    // 100 times 2^62 is 25 times 2^64, which wraps to 0 in 64 bits, so multiplying before dividing
    // would report 0 instead of 100.
    const uint64_t huge = uint64_t(1) << 62;
    EXPECT_EQ(progressPercent(huge, huge), 100u) << "no overflow of 100 x done";
}

// The bar alone drawn into a 300 x 8 image over transparency.
QImage renderedBar(double fraction) {
    ProgressBar bar;
    bar.resize(300, 8);
    bar.setFraction(fraction);
    QImage image(300, 8, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn over it.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves out the window's background, which would
    // otherwise cover the transparency.
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How far a pixel is from a colour, over red, green, blue and alpha.
int barPixelDistance(const QColor& a, const QColor& b) {
    // The sum of the four channel differences: 0 for equal colours, 4 x 255 = 1020 at most.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha());
}

TEST(ProgressBar, FillsAtLeastEightPixelsAndAtMostTheWidth) {
    const QColor emerald = theme::emerald();
    const QColor track = theme::trackColor();
    // 0.001 of 300 px is 0.3 px, so what is seen here is the least width of 8 px: x 0 to 7 are
    // filled and x 9 is track again. Row 4 is the middle of the 8 px height, away from the rounded
    // corners.
    const QImage tiny = renderedBar(0.001);
    // x 7 is under the fill's antialiased end.
    EXPECT_LE(barPixelDistance(tiny.pixelColor(7, 4), emerald), 40)
        << tiny.pixelColor(7, 4).name(QColor::HexArgb).toStdString();
    EXPECT_LE(barPixelDistance(tiny.pixelColor(4, 4), emerald), 8);
    EXPECT_LE(barPixelDistance(tiny.pixelColor(9, 4), track), 8)
        << tiny.pixelColor(9, 4).name(QColor::HexArgb).toStdString();
    EXPECT_LE(barPixelDistance(tiny.pixelColor(150, 4), track), 8);

    const QImage full = renderedBar(1.0);
    for (int x : {4, 150, 295})
        EXPECT_LE(barPixelDistance(full.pixelColor(x, 4), emerald), 8) << x;

    // The least width applies only above zero: at exactly 0 even x 4 shows the bare track.
    const QImage empty = renderedBar(0.0);
    EXPECT_LE(barPixelDistance(empty.pixelColor(4, 4), track), 8);
}

} // namespace
} // namespace velloran::app::paneltest
