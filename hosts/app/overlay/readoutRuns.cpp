/*
 * Builds the viewport readouts as lists of styled text runs, figures in the mono font and words in
 * the interface font. The strand count has one builder, strandRuns, which feeds both the brush
 * readout and its plain text form, so the two cannot drift apart in wording. The brush readout
 * appends the time and an optional tag to those runs; the refine readout is built separately.
 * Nothing is stored between calls.
 */
#include "app/overlay/readoutRuns.h"

#include "app/overlay/OverlayHost.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace velloran::app {
namespace {

// The gap is 0 for a readout's first run; later runs pass 5 or 6 within a phrase and 10 around a
// separator or before the tag.
ShadowText::Run readoutRun(const QString& text, const QFont& font, const QColor& color, int gap) {
    ShadowText::Run run;
    run.text = text;
    run.font = font;
    run.color = color;
    run.gap = gap;
    return run;
}

// The locale is fixed to English, so the grouping commas do not follow the user's settings.
QString grouped(std::uint64_t count) {
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(count));
}

// The strand count's runs, which strandsReadoutText joins.
std::vector<ShadowText::Run> strandRuns(std::uint64_t strands, std::uint64_t fullStrands,
                                        double budgetThousands) {
    const QFont mono = theme::monoFont(13, 500);
    const QFont ui = theme::uiFont(13, 500);
    std::vector<ShadowText::Run> runs;
    runs.push_back(readoutRun(grouped(strands), mono, theme::textSoft(), 0));
    // The dot belongs to the count's run, so it has to be set before another run is appended and
    // back() moves on.
    runs.back().dotColor = theme::emerald();
    // A fullStrands of 0 or one equal to strands ends here, and the budget is then left out even
    // when it is above 0.
    if (fullStrands <= strands) {
        runs.push_back(readoutRun(OverlayHost::tr("strands"), ui, theme::textSoft(), 5));
        return runs;
    }
    runs.push_back(readoutRun(OverlayHost::tr("of"), ui, theme::textSoft(), 5));
    runs.push_back(readoutRun(grouped(fullStrands), mono, theme::textSoft(), 5));
    runs.push_back(readoutRun(OverlayHost::tr("strands shown"), ui, theme::textSoft(), 5));
    if (budgetThousands > 0.0) {
        runs.push_back(readoutRun(QStringLiteral("\u00B7"), ui, theme::textMuted(), 10));
        runs.push_back(readoutRun(OverlayHost::tr("point budget"), ui, theme::textSoft(), 10));
        runs.push_back(readoutRun(pointBudgetWords(budgetThousands), mono, theme::textSoft(), 5));
    }
    return runs;
}

} // namespace

QString pointBudgetToolTip() {
    return OverlayHost::tr("Points the preview may hold (thousands); each Scatter thins to fit");
}

QString pointBudgetWords(double thousands) {
    // The limit is 999.5 because lround would turn anything from there up to 1000 into "1000k". So
    // 999.4 gives "999k" and 999.7 gives "1M"; the 'g' format keeps three significant digits and
    // drops trailing zeros, as in 1234 to "1.23M" and 2000 to "2M".
    return thousands < 999.5 ? QStringLiteral("%1k").arg(std::lround(thousands))
                             : QStringLiteral("%1M").arg(thousands / 1000.0, 0, 'g', 3);
}

QString strandsReadoutText(std::uint64_t strands, std::uint64_t fullStrands,
                           double budgetThousands) {
    QStringList words;
    for (const ShadowText::Run& run : strandRuns(strands, fullStrands, budgetThousands))
        words << run.text;
    // Only the texts survive the join: every gap becomes one space, and fonts, colours and the dot
    // are dropped.
    return words.join(QLatin1Char(' '));
}

std::vector<ShadowText::Run> brushReadoutRuns(std::uint64_t strands, double ms, ReadoutTime time,
                                              const QString& tag, const QColor& tagColor,
                                              std::uint64_t fullStrands, double budgetThousands) {
    const QFont mono = theme::monoFont(13, 500);
    const QFont ui = theme::uiFont(13, 500);
    std::vector<ShadowText::Run> runs = strandRuns(strands, fullStrands, budgetThousands);
    runs.push_back(readoutRun(QStringLiteral("\u00B7"), ui, theme::textMuted(), 10));
    // One decimal below 10 ms, none from there on: 4.26 gives "4.3 ms" and 12.4 gives "12 ms".
    runs.push_back(readoutRun(QString::number(ms, 'f', ms < 10 ? 1 : 0) + OverlayHost::tr(" ms"),
                              mono, theme::textSoft(), 10));
    runs.push_back(readoutRun(time == ReadoutTime::dab ? OverlayHost::tr("per dab")
                                                       : OverlayHost::tr("per evaluation"),
                              ui, theme::textSoft(), 5));
    if (!tag.isEmpty()) {
        // The text is a lighter shade of the tag's colour, so that it stands out from the pill,
        // which is the same colour at alpha 72 of 255, about 28 %.
        runs.push_back(readoutRun(tag, theme::uiFont(11, 700), tagColor.lighter(150), 10));
        QColor pill = tagColor;
        pill.setAlpha(72);
        runs.back().pillColor = pill;
    }
    return runs;
}

std::vector<ShadowText::Run> refineReadoutRuns(bool refining, int samples, int targetSamples,
                                               double frameMs) {
    std::vector<ShadowText::Run> runs;
    runs.push_back(
        readoutRun(refining ? OverlayHost::tr("Refining") : OverlayHost::tr("Interactive"),
                   theme::uiFont(13, 500), theme::textSoft(), 0));
    // Yellow marks a refinement still short of its target; reaching the target, or not refining,
    // shows emerald.
    runs.back().dotColor = refining && samples < targetSamples ? theme::yellow() : theme::emerald();
    const QString figures = refining ? QStringLiteral("%1 / %2").arg(samples).arg(targetSamples)
                                     : QStringLiteral("%1 ms").arg(frameMs, 0, 'f', 1);
    runs.push_back(readoutRun(figures, theme::monoFont(13, 500), theme::textSoft(), 6));
    return runs;
}

} // namespace velloran::app
