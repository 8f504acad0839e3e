/*
 * Builds a hash from a region map's name and the content found for it, taking a catalogue texture
 * first and the scalp's colour set otherwise.
 */
#include "operators/interpolate/regionMapHash.h"

#include "graph/EvalContext.h"
#include "graph/MapCatalogEntry.h"
#include "graph/PathResolver.h"
#include "graph/detail/outsideHashes.h"
#include "graph/findMap.h"
#include "images/isTexturePath.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

namespace velloran {

uint64_t regionMapHash(const EvalContext& context, const std::string& name) {
    if (name.empty())
        return 0;
    const MapCatalogEntry* entry = findMap(context, name);
    // A texture entry returns here, so the scalp's colours do not enter its hash.
    if (entry != nullptr && entry->kind == "texture") {
        const uint64_t seed =
            entry->texture.empty() ? 1 : detail::textureHash(resolvePath(entry->texture));
        return hashString(seed, name);
    }
    const ScalpMesh* scalp = context.scalp();
    uint64_t h = hashString(scalp != nullptr ? scalp->colorSetHash(name) : 0, name);
    // Only a name absent from the catalogue is tried as an image path.
    if (entry == nullptr && isTexturePath(name))
        h = hashCombine(h, detail::textureHash(resolvePath(name)));
    return h;
}

} // namespace velloran
