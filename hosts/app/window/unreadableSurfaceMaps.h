#pragma once

#include <QString>

namespace velloran::app {

struct SurfaceMaterial;

// "albedo map: " and the decoder's message for each map the material names that the program's
// decoder cannot read, joined by "; "; maps named as in `before` are not read again. Empty when
// every map reads.
QString unreadableSurfaceMaps(const SurfaceMaterial& material,
                              const SurfaceMaterial* before = nullptr);

} // namespace velloran::app
