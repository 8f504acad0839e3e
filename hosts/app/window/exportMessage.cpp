#include "app/window/exportMessage.h"

#include "app/panels/exportTargets.h"

#include <QCoreApplication>

namespace velloran::app {
namespace {

QString exportCountText(const char* text, std::size_t count) {
    return QCoreApplication::translate("velloran::app::MainWindow", text, nullptr, int(count));
}

} // namespace

QString exportMessage(int target, const ExportResult& result, double seconds, const QString& path) {
    QString summary;
    if (target == mapsExportTarget)
        summary = exportCountText(QT_TR_NOOP("%n maps"), result.files.size());
    else if (target == cardsExportTarget)
        summary = exportCountText(QT_TR_NOOP("%n cards"), result.count);
    else
        summary = exportCountText(QT_TR_NOOP("%n frames"), result.frames) +
                  QCoreApplication::translate("velloran::app::MainWindow", ", %1 strands")
                      .arg(result.count);
    const QString form = result.stopped ? QCoreApplication::translate("velloran::app::MainWindow",
                                                                      "Stopped after %1 (%2 s): %3")
                                        : QCoreApplication::translate("velloran::app::MainWindow",
                                                                      "Wrote %1 in %2 s: %3");
    return form.arg(summary, QString::number(seconds, 'f', 2), path);
}

} // namespace velloran::app
