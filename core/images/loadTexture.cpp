/*
 * Serves textures from a shared cache checked by a file hash, and loads on a miss. A UDIM set is
 * keyed by its pattern and a single image by its path. The peek and store functions deal with
 * single images alone under that same key, so a texture stored with the file's current hash is one
 * the loader can find.
 */
#include "images/loadTexture.h"

#include "images/TextureCache.h"
#include "images/TextureError.h"
#include "images/decodeImage.h"
#include "images/textureHash.h"
#include "images/udimTiles.h"

namespace velloran {

std::shared_ptr<const Texture> loadTexture(const std::string& path) {
    const std::string pattern = udimPattern(path);
    const std::string& key = pattern.empty() ? path : pattern;
    const uint64_t h = textureHash(path);
    // Hash 0 stands for nothing readable, so it is refused before it could be used as a cache
    // stamp.
    if (h == 0)
        throw TextureError("cannot read '" + path + "': file not found");
    TextureCache& cache = textureCache();
    if (std::shared_ptr<const Texture> cached = cache.find(key, h))
        return cached;
    std::shared_ptr<const Texture> texture;
    if (!pattern.empty()) {
        texture = std::make_shared<const Texture>(pattern);
    } else {
        std::unique_ptr<Texture::Image> image = decodeImage(path);
        texture = std::make_shared<const Texture>(image->width, image->height,
                                                  std::move(image->pixels), image->bits);
    }
    // Reached only when the load succeeded; a decoder that throws skips the insert.
    cache.insert(key, h, texture);
    return texture;
}

std::shared_ptr<const Texture> peekCachedTexture(const std::string& path) {
    if (!udimPattern(path).empty())
        return nullptr;
    const uint64_t h = textureHash(path);
    return h != 0 ? textureCache().find(path, h) : nullptr;
}

bool storeCachedTexture(const std::string& path, uint64_t hash,
                        std::shared_ptr<const Texture> texture) {
    if (!texture || !texture->image() || hash == 0 || !udimPattern(path).empty())
        return false;
    textureCache().insert(path, hash, std::move(texture));
    return true;
}

} // namespace velloran
