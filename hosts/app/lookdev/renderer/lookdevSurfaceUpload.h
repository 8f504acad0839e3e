#pragma once

#include "app/lookdev/SceneBounds.h"
#include "app/lookdev/renderer/LookdevResources.h"

#include <QtGui/private/qrhi_p.h>

#include <string>

namespace velloran::app {

// The environment, lookup-texture and surface steps of LookdevRenderer::prepare are defined
// beside these helpers.

// The smallest box holding both; either alone when the other is not valid.
SceneBounds unitedBounds(const SceneBounds& a, const SceneBounds& b);

// The cache key of a map file: the path, then "|" with the file's modification time in
// milliseconds since the epoch and "|" with its size in bytes (0 and 0 for a missing file), so
// that a rewritten file is read again.
std::string surfaceTextureKey(const std::string& path);

// Makes the BRDF and skin tables, the skin detail normals and the 1 x 1 default albedo and
// normal when the set has no BRDF table. The tables' data are computed once per process.
void uploadLookupTextures(QRhi& rhi, QRhiResourceUpdateBatch& batch, LookdevResources& set);

} // namespace velloran::app
