/*
 * Finds the image file behind a texture map of the scalp, opens it for painting and writes it
 * back. paintTexture fills the texturePaints entry that saveTexture later reads, so a map has to
 * be opened before a save does anything.
 */
#include "app/document/GroomDocument.h"

#include "images/checkPaintablePng.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <filesystem>
#include <stdexcept>

namespace velloran::app {

std::string GroomDocument::textureMapPath(const std::string& name) const {
    const ScalpMaps& maps = session().scalpMaps();
    auto map = maps.find(name);
    if (map == maps.end() || map->second.kind != "texture")
        return {};
    return resolvePath(map->second.texture);
}

std::shared_ptr<TexturePaint> GroomDocument::paintTexture(const std::string& name, int32_t channels,
                                                          int32_t size) {
    const std::string path = textureMapPath(name);
    if (path.empty())
        throw std::runtime_error("this groom has no texture map named " + name);
    // The scalp brushes paint on (not the subdivided one), so texels lie where dabs land.
    std::shared_ptr<const ScalpMesh> scalp = session().groomScalp();
    if (!scalp)
        throw std::runtime_error("the scalp has no UVs to paint a texture map on");
    // Checked on each call, before the cache is asked.
    checkPaintablePng(path);
    // Indexing makes the entry even if opening the paint then throws, so saveTexture has to test
    // for a null paint as well.
    return cachedTexturePaint(texturePaints[name], *scalp, path, channels, size);
}

void GroomDocument::saveTexture(const std::string& name) {
    auto entry = texturePaints.find(name);
    if (entry == texturePaints.end() || !entry->second.paint)
        return;
    TexturePaintSource& source = entry->second;
    const std::filesystem::path folder = std::filesystem::path(source.path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    source.paint->savePng(source.path, 8);
    // After savePng, since the file's content has just changed.
    refreshMapSourceHash(source);
}

} // namespace velloran::app
