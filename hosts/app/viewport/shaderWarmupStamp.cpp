/*
 * Writes and compares the text as UTF-8 bytes without newline translation, so a stamp matches only
 * byte for byte.
 */
#include "app/viewport/shaderWarmupStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velloran::app {

bool shaderStampMatches(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == text.toUtf8();
}

bool writeShaderStamp(const QString& path, const QString& text) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write: commit then returns false and the old file stays.
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace velloran::app
