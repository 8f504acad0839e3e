#include "app/window/recentFileList.h"

#include <QDir>
#include <QFileInfo>

namespace velloran::app {

QString recentFilePath(const QString& path) {
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}

QStringList recentFileList(const QStringList& paths, int kept) {
    QStringList list;
    for (const QString& path : paths) {
        if (list.size() >= kept)
            break;
        if (path.isEmpty())
            continue;
        const QString entry = recentFilePath(path);
        if (!list.contains(entry))
            list << entry;
    }
    return list;
}

} // namespace velloran::app
