/*
 * Turns a paint name into a colour source on the scalp and reads colours from it. The constructor
 * settles the kind of paint once and fills either the texture or the colour set name, or throws.
 * colorAt then needs only to test for a texture to know which of the two to read.
 */
#include "operators/interpolate/RegionMap.h"

#include "graph/GraphError.h"
#include "graph/MapCatalogEntry.h"
#include "graph/PathResolver.h"
#include "graph/findMap.h"
#include "images/TextureError.h"
#include "images/isTexturePath.h"
#include "images/loadTexture.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

RegionMap::RegionMap(const EvalContext& context, const std::string& name,
                     std::shared_ptr<const ScalpMesh> scalp)
    : scalp_(std::move(scalp)) {
    const auto fail = [&](const std::string& what) {
        return GraphError("Interpolate: regionMap '" + name + "': " + what);
    };
    if (!scalp_ || scalp_->triangles().empty())
        throw fail("regions are painted on the scalp: connect the scalp input");
    const MapCatalogEntry* entry = findMap(context, name);
    std::string kind = entry != nullptr ? entry->kind : std::string();
    // A catalogue entry without a kind is treated like no entry. The colour set is tried first, so
    // it wins over an image file of the same name.
    if (kind.empty()) {
        if (scalp_->hasColorSet(name))
            kind = "vertices";
        else if (isTexturePath(name))
            kind = "image";
    }
    if (kind == "texture" || kind == "image") {
        // Only a catalogue entry can give the kind "texture", so entry is not null where its file
        // is read; for "image" the name itself is the path.
        const std::string file = kind == "image" ? name : entry->texture;
        if (file.empty())
            throw fail("the texture map has no image file yet");
        if (scalp_->cornerUvs().empty())
            throw fail("an image needs a scalp with UVs");
        try {
            texture_ = loadTexture(resolvePath(file));
        } catch (const TextureError& error) {
            throw fail(error.what());
        }
        return;
    }
    if (kind == "vertices") {
        if (!scalp_->hasColorSet(name))
            throw fail("the vertex map does not fit this scalp (paint it again, or convert it)");
        colorSet_ = name;
        return;
    }
    if (kind == "guides")
        throw fail("a guide layer lies on the guides: paint the regions on the scalp (a vertex "
                   "or texture map)");
    throw fail("no map, color set or image of that name (Maps > Paint > New... makes a color map)");
}

bool RegionMap::colorAt(const StrandRoot& root, Vec3f& colour) const {
    // Roots without a triangle of this scalp end here, before either source is asked about the
    // face.
    if (root.face < 0 || std::size_t(root.face) >= scalp_->triangles().size())
        return false;
    if (texture_) {
        const auto uv = scalp_->uvAt(root);
        const auto rgba = texture_->sample(uv[0], uv[1]);
        colour = {rgba[0], rgba[1], rgba[2]};
    } else {
        const auto rgba = scalp_->colorAt(colorSet_, root);
        colour = {rgba[0], rgba[1], rgba[2]};
    }
    return true;
}

} // namespace velloran
