#include "app/overlay/readoutRuns.h"

#include "app/overlay/OverlayHost.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QLocale>

namespace velloran::app {
namespace {

ShadowText::Run readoutRun(const QString& text, const QFont& font, const QColor& color, int gap) {
    ShadowText::Run run;
    run.text = text;
    run.font = font;
    run.color = color;
    run.gap = gap;
    return run;
}

} // namespace

std::vector<ShadowText::Run> brushReadoutRuns(std::uint64_t strands, double dabMs,
                                              const QString& tag, const QColor& tagColor) {
    const QFont mono = theme::monoFont(13, 500);
    const QFont ui = theme::uiFont(13, 500);
    std::vector<ShadowText::Run> runs;
    runs.push_back(readoutRun(QLocale(QLocale::English).toString(static_cast<qulonglong>(strands)),
                              mono, theme::textSoft(), 0));
    runs.back().dotColor = theme::emerald();
    runs.push_back(readoutRun(OverlayHost::tr("strands"), ui, theme::textSoft(), 5));
    runs.push_back(readoutRun(QStringLiteral("\u00B7"), ui, theme::textMuted(), 10));
    runs.push_back(
        readoutRun(QString::number(dabMs, 'f', dabMs < 10 ? 1 : 0) + OverlayHost::tr(" ms"), mono,
                   theme::textSoft(), 10));
    runs.push_back(readoutRun(OverlayHost::tr("per dab"), ui, theme::textSoft(), 5));
    if (!tag.isEmpty()) {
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
    runs.back().dotColor = refining && samples < targetSamples ? theme::yellow() : theme::emerald();
    const QString figures = refining ? QStringLiteral("%1 / %2").arg(samples).arg(targetSamples)
                                     : QStringLiteral("%1 ms").arg(frameMs, 0, 'f', 1);
    runs.push_back(readoutRun(figures, theme::monoFont(13, 500), theme::textSoft(), 6));
    return runs;
}

} // namespace velloran::app
