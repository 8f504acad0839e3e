/*
 * Makes a paint from an image file or as a blank, and keeps it in the caller's record until
 * something it was made from changes. After a save, the record's hash must be refreshed, or the
 * next lookup would rebuild the paint.
 */
#include "images/TexturePaintSource.h"

#include "images/loadTexture.h"
#include "images/textureHash.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

std::shared_ptr<TexturePaint> makeTexturePaint(const ScalpMesh& scalp, const std::string& path,
                                               int32_t channels, int32_t size) {
    if (scalp.cornerUvs().empty())
        throw std::runtime_error("the scalp has no UVs to paint a texture map on");
    // A hash of 0 is taken to mean that there is no image at the path.
    if (textureHash(path) != 0)
        return std::make_shared<TexturePaint>(scalp, *loadTexture(path), channels);
    // A size of 1 gives side 4, and 20000 gives 16384.
    const int32_t side = std::clamp(size, 4, 16384);
    if (channels == 4)
        return std::make_shared<TexturePaint>(scalp, side, side, std::array<float, 4>{0, 0, 0, 1});
    return std::make_shared<TexturePaint>(scalp, side, side, 0.0f);
}

std::shared_ptr<TexturePaint> cachedTexturePaint(TexturePaintSource& source, const ScalpMesh& scalp,
                                                 const std::string& path, int32_t channels,
                                                 int32_t size) {
    const uint64_t hash = textureHash(path);
    // The null check comes first because channels() is called last. The size is not compared, so
    // asking for another size alone keeps the current paint.
    const bool valid = source.paint && source.path == path && source.imageHash == hash &&
                       source.scalpKey == scalp.surfaceKey() &&
                       source.paint->channels() == channels;
    if (!valid) {
        source.imageHash = hash;
        source.paint = makeTexturePaint(scalp, path, channels, size);
        source.path = path;
        source.scalpKey = scalp.surfaceKey();
    }
    return source.paint;
}

void refreshMapSourceHash(TexturePaintSource& source) {
    source.imageHash = textureHash(source.path);
}

} // namespace velloran
