#pragma once

#include "images/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {

// The texture a path names, from the process-wide cache while the file's textureHash holds:
// a UDIM set (any tile's name or the pattern itself gives the same one, no tile read yet) or
// a decoded single image. Throws TextureError "cannot read '<path>': file not found" when
// nothing readable exists, or the decoder's error (nothing is cached then).
std::shared_ptr<const Texture> loadTexture(const std::string& path);

// The cached texture of a path that is not a UDIM set, if current; never loads.
std::shared_ptr<const Texture> peekCachedTexture(const std::string& path);

// Caches a single-image texture under a path that is not a UDIM set and a non-zero hash;
// false, storing nothing, otherwise.
bool storeCachedTexture(const std::string& path, uint64_t hash,
                        std::shared_ptr<const Texture> texture);

} // namespace velloran
