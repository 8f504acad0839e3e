/*
 * Copies a path one character at a time, reserving an eighth more room for the breaks it adds.
 */
#include "app/panels/wrappablePath.h"

namespace velloran::app {

QString wrappablePath(const QString& path) {
    QString out;
    out.reserve(path.size() + path.size() / 8);
    for (const QChar c : path) {
        out += c;
        if (c == u'/' || c == u'\\')
            out += QChar(0x200B);
    }
    return out;
}

} // namespace velloran::app
