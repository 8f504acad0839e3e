/*
 * Shortens a bake folder's path for display when it lies below the groom file's folder.
 */
#include "app/panels/bakeFolderText.h"

#include <QDir>
#include <QFileInfo>

namespace velloran::app {

QString bakeFolderText(const QString& bakeFolder, const QString& groomPath) {
    const QString folder = QDir::cleanPath(QFileInfo(bakeFolder).absoluteFilePath());
    if (!groomPath.isEmpty()) {
        const QDir groomFolder(QFileInfo(groomPath).absolutePath());
        const QString relative = groomFolder.relativeFilePath(folder);
        // Beside /work/hero.groom, /work/hero_cards shows as "hero_cards"; /other, the groom's own
        // folder and another Windows drive show in full.
        if (!relative.isEmpty() && relative != QStringLiteral(".") &&
            !relative.startsWith(QStringLiteral("..")) && QDir::isRelativePath(relative))
            return QDir::toNativeSeparators(relative);
    }
    return QDir::toNativeSeparators(folder);
}

} // namespace velloran::app
