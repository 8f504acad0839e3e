#pragma once

#include "fields/ScalpMaps.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;

// The scalp carrying every vertex map as a colour set of its name, the preview map (when
// previewValues is not null) standing in for the stored map of its name and added last. A map
// painted while the scalp held only its first pieces is padded with zeros (alpha 1); one that
// fits neither is left off with a message appended to `messages` (may be null). The same
// object comes back without vertex maps and preview; an empty scalp comes back empty.
std::shared_ptr<const ScalpMesh>
scalpWithVertexMaps(std::shared_ptr<const ScalpMesh> scalp, const ScalpMaps& maps,
                    const std::string& previewName, const std::vector<float>* previewValues,
                    std::vector<std::string>* messages, int32_t previewChannels);

} // namespace velloran
