#pragma once

#include "app/render/renderResources.h"

#include <QString>
#include <QtGui/private/qshader_p.h>

namespace velloran::app {

// The shader pack <root><name>.qsb, such as "strands.vert". A missing file gives the warning
// "Velloran: shader <name> is missing from the resources" and an invalid shader; bytes that are
// no pack give an invalid shader without a message. Tests point root at a copy of the packs.
QShader loadViewportShader(const QString& name,
                           const QString& root = QLatin1String(viewportShaderRoot));

} // namespace velloran::app
