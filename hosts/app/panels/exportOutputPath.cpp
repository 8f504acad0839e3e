/*
 * Builds output paths from the export target table and moves a path from one target to another by
 * stripping it to its base name and building it anew.
 */
#include "app/panels/exportOutputPath.h"

#include "app/panels/exportTargets.h"

#include <QFileInfo>

namespace velloran::app {

QString exportFileExtension(int target, bool binaryGlb) {
    if (target == cardsExportTarget && !binaryGlb)
        return QStringLiteral("gltf");
    return QString::fromLatin1(exportTargets()[target].extension);
}

QString exportOutputName(const QString& folder, const QString& base, int target, bool binaryGlb) {
    QString name = base;
    if (target != mapsExportTarget) {
        name += QLatin1Char('_') + QLatin1String(exportTargets()[target].key) + QLatin1Char('.') +
                exportFileExtension(target, binaryGlb);
    }
    if (folder.isEmpty() || folder == QLatin1String("."))
        return name;
    // A folder such as "/" already ends in a slash and must not get a second one.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString rewriteExportPath(const QString& path, int from, int to, bool binaryGlb) {
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    // A dot in a maps output is part of the groom's name: hair.v2 must not become hair.
    QString base = from == mapsExportTarget ? info.fileName() : info.completeBaseName();
    // Suffixes of all targets are tried, not just that of the old one. "hair.v2_alembic.abc"
    // arrives here as "hair.v2_alembic" and leaves as "hair.v2".
    for (const ExportTarget& target : exportTargets()) {
        const QString suffix = QLatin1Char('_') + QLatin1String(target.key);
        if (base.endsWith(suffix))
            base.chop(suffix.size());
    }
    // For a bare file name path() is ".", which exportOutputName() leaves out again.
    return exportOutputName(info.path(), base, to, binaryGlb);
}

} // namespace velloran::app
