/*
 * Walks the URLs in order and returns the first path whose suffix is accepted, judging by the name
 * alone without opening the file.
 */
#include "app/overlay/droppedFile.h"

#include <QFileInfo>

namespace velloran::app {

QString firstOpenableFile(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        const QString name = QFileInfo(path).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        // "hair.v2.ABC" gives "abc" here; "hair." gives an empty suffix and is passed over.
        const QString suffix = name.mid(dot + 1).toLower();
        if (suffix == QLatin1String("groom") || suffix == QLatin1String("obj") ||
            suffix == QLatin1String("abc"))
            return path;
    }
    return {};
}

} // namespace velloran::app
