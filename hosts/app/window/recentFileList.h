#pragma once

#include <QStringList>

namespace velloran::app {

// The path as the Recent list holds it: the file's canonical path (links and "." and ".."
// resolved), or for a file that is not there its absolute path, cleaned.
QString recentFilePath(const QString& path);

// The list as shown and stored: each entry as recentFilePath, one entry a file (at its first,
// most recent place), at most `kept` entries.
QStringList recentFileList(const QStringList& paths, int kept);

// The stored Recent list, most recent first: at most 8 entries, one a file.
QStringList storedRecentFiles();

// Puts the file first in the stored Recent list.
void rememberRecentFile(const QString& path);

} // namespace velloran::app
