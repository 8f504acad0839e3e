#pragma once

#include "images/TexturePaint.h"
#include "mesh/BoundsFit.h"

#include <cstdint>

namespace velloran {

class ScalpMesh;
class ScalpTransfer;
class Texture;

// The texture map laid over the transfer's new scalp's UVs: every covered texel samples the old
// image where the transfer locates it on the old scalp (between rest poses when both have
// them); the rest keep 0 (or (0, 0, 0, 1)). A size not above 0 is the texture's. Throws
// std::invalid_argument for a UDIM set, a bad channel count or a scalp without UVs.
TexturePaint projectTexture(const Texture& texture, int32_t channels, const ScalpTransfer& transfer,
                            int32_t width, int32_t height);
TexturePaint projectTexture(const Texture& texture, int32_t channels, const ScalpMesh& oldScalp,
                            const ScalpMesh& newScalp, const BoundsFit& transform, int32_t width,
                            int32_t height);

} // namespace velloran
