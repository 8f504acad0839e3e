#pragma once

#include <QString>
#include <QtGui/private/qshader_p.h>

namespace velloran::app {

// The look-dev shader packs: <root><shader name>.qsb, baked from shaders/ at build time.
inline constexpr char lookdevShaderRoot[] = ":/velloran/shaders/";

// The look-dev shader pack <root><name>.qsb, such as "hair.vert". A missing file gives the
// warning "Velloran: shader <name> is missing from the resources" and an invalid shader. Tests
// point root at a copy of the packs.
QShader loadLookdevShader(const QString& name,
                          const QString& root = QLatin1String(lookdevShaderRoot));

} // namespace velloran::app
