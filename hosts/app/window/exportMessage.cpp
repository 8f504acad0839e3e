/*
 * Words the summary by target first, then places it in one of two sentences, depending on whether
 * the export was stopped.
 */
#include "app/window/exportMessage.h"

#include "app/panels/exportTargets.h"
#include "app/ui/countText.h"

#include <QCoreApplication>

namespace velloran::app {
namespace {

// Shares the main window's translation context with the two sentences below.
QString words(const char* text) {
    return QCoreApplication::translate("velloran::app::MainWindow", text);
}

} // namespace

QString exportMessage(int target, const ExportResult& result, double seconds, const QString& path) {
    QString summary;
    if (target == mapsExportTarget)
        summary = countText(result.files.size(), words("map"), words("maps"));
    else if (target == cardsExportTarget)
        summary = countText(result.count, words("card"), words("cards"));
    else
        summary = countText(result.frames, words("frame"), words("frames")) + QStringLiteral(", ") +
                  countText(result.count, words("strand"), words("strands"));
    // Each sentence is translated whole, so a translation may move the summary, time and path
    // around.
    const QString form = result.stopped ? QCoreApplication::translate("velloran::app::MainWindow",
                                                                      "Stopped after %1 (%2 s): %3")
                                        : QCoreApplication::translate("velloran::app::MainWindow",
                                                                      "Wrote %1 in %2 s: %3");
    // All three values go in with one call, so a path that itself contains "%1" is shown as it is.
    return form.arg(summary, QString::number(seconds, 'f', 2), path);
}

} // namespace velloran::app
