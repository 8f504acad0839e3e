/*
 * Keeps the stored list of recent files free of duplicates and within its length. Reading and
 * writing both go through the same filter, so an older stored list is put right on the next read.
 */
#include "app/window/recentFileList.h"

#include "app/window/windowSettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace velloran::app {

QString recentFilePath(const QString& path) {
    // Qt gives an empty canonical path for a file that does not exist, hence the second form.
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}

QStringList recentFileList(const QStringList& paths, int kept) {
    QStringList list;
    for (const QString& path : paths) {
        // Checked before each path, so skipped empty paths and duplicates do not use up places.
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

QStringList storedRecentFiles() {
    // A list stored before the entries were canonical may name one file twice.
    return recentFileList(QSettings().value(recentFilesSettingsKey).toStringList(),
                          recentFilesKept);
}

// The new path goes in front and the filter drops its older entry: remembering a when the list is
// b, a stores a, b. In a full list the last entry falls off.
void rememberRecentFile(const QString& path) {
    QSettings().setValue(recentFilesSettingsKey,
                         recentFileList(QStringList{path} + storedRecentFiles(), recentFilesKept));
}

} // namespace velloran::app
