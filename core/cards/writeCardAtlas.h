#pragma once

#include "cards/CardBake.h"

#include <string>

namespace velloran {

// Writes an in-memory bake under a prefix: the six TGA maps (Color with the coverage as alpha),
// Atlas.json and, when asked, Preview.png. Every file is first written to a temporary beside it;
// only when all are written is the old Atlas.json removed and the files moved into place, maps
// and preview first, Atlas.json last, so an interrupted write reads as no bake. Returns the
// cards signature: name:hash of each Cards node, ','-separated. Throws std::runtime_error "the
// cards prefix '<prefix>' holds ';' or '='" before writing anything, "can't write
// <prefix>Atlas.json", or a writer's error, with no staged file left and the previous bake
// untouched.
std::string writeCardAtlas(const CardBake& bake, const std::string& prefix, bool writePreview);

} // namespace velloran
