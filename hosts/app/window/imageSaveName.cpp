/*
 * Only the last suffix is dropped, so "wolf.v2.groom" suggests "wolf.v2.png".
 */
#include "app/window/imageSaveName.h"

#include <QFileInfo>

namespace velloran::app {

QString imageSaveName(const QString& groomPath) {
    const QString base =
        groomPath.isEmpty() ? QStringLiteral("groom") : QFileInfo(groomPath).completeBaseName();
    return base + QStringLiteral(".png");
}

} // namespace velloran::app
