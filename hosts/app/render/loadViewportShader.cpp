/*
 * Reads a whole shader pack and deserialises it; with the default root, "strands.vert" comes from
 * ":/velloran/shaders/strands.vert.qsb".
 */
#include "app/render/loadViewportShader.h"

#include <QDebug>
#include <QFile>

namespace velloran::app {

QShader loadViewportShader(const QString& name, const QString& root) {
    QFile file(root + name + QStringLiteral(".qsb"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Velloran: shader %s is missing from the resources",
                 name.toLocal8Bit().constData());
        return QShader();
    }
    return QShader::fromSerialized(file.readAll());
}

} // namespace velloran::app
