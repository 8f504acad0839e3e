/*
 * Judges the path without writing anything; "shot.PNG" matches once lowered, and a name with no
 * suffix fails.
 */
#include "app/window/imageSavePathUsable.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QString>

namespace velloran::app {

bool imageSavePathUsable(const QString& path) {
    const QFileInfo file(path);
    return QImageWriter::supportedImageFormats().contains(file.suffix().toLower().toLatin1()) &&
           file.absoluteDir().exists();
}

} // namespace velloran::app
