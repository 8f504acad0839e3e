#pragma once

#include "images/TexturePaint.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {

class ScalpMesh;

// The caller's record of one texture map's paint and what it was made from.
struct TexturePaintSource {
    std::shared_ptr<TexturePaint> paint;
    std::string path;
    // ScalpMesh::surfaceKey when the paint was made: a paint depends on geometry and UVs only,
    // so painting a vertex map (a colour set) never discards unsaved texture strokes.
    uint64_t scalpKey = 0;
    uint64_t imageHash = 0; // textureHash(path) when the paint was made
};

// The paint of the image at `path`, or a blank square paint of side clamp(size, 4, 16384)
// (black opaque colour, or gray 0) when there is no image. Throws std::runtime_error "the scalp
// has no UVs to paint a texture map on", and the errors of loading and of the paint's checks.
std::shared_ptr<TexturePaint> makeTexturePaint(const ScalpMesh& scalp, const std::string& path,
                                               int32_t channels, int32_t size);

// The source's paint while its path, image hash, scalp geometry and channel count still hold;
// otherwise a new one from makeTexturePaint replaces it (and its unsaved changes).
std::shared_ptr<TexturePaint> cachedTexturePaint(TexturePaintSource& source, const ScalpMesh& scalp,
                                                 const std::string& path, int32_t channels,
                                                 int32_t size);

// Takes the image hash of the file just saved, so the source does not look stale.
void refreshMapSourceHash(TexturePaintSource& source);

} // namespace velloran
