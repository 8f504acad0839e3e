/*
 * Adds a path to a message unless it is empty or already there, matched case-sensitively.
 */
#include "app/window/withPathNamed.h"

namespace velloran::app {

QString withPathNamed(const QString& message, const QString& path) {
    if (path.isEmpty() || message.contains(path))
        return message;
    return QStringLiteral("%1 (%2)").arg(message, path);
}

} // namespace velloran::app
