#pragma once

#include "guides/Guide.h"
#include "images/TexturePaint.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;

// A guide attribute spread to the query points by inverse distance from the guides' roots (at
// their rest positions when the scalp is given and the root lies on it); guides without points
// are left out, a guide without the attribute counts 0. Not clamped.
std::vector<float> guideAttributeAt(const std::vector<Guide>& guides, const std::string& name,
                                    const ScalpMesh* scalp, const std::vector<Vec3f>& points);

// The attribute at every scalp vertex's rest position; not clamped.
std::vector<float> guideLayerVertexMap(const std::vector<Guide>& guides, const std::string& name,
                                       const ScalpMesh& scalp);

// A one-channel texture map of the layer: covered texels take the value clamped to [0, 1] at
// their rest positions, the others 0. Throws as the gray TexturePaint constructor.
TexturePaint guideLayerTexture(const std::vector<Guide>& guides, const std::string& name,
                               const ScalpMesh& scalp, int32_t width, int32_t height);

} // namespace velloran
