#include "app/document/GroomDocument.h"

#include "app/document/sampleAtVertices.h"
#include "images/loadTexture.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "session/TexturePreview.h"
#include "strands/hash.h"

namespace velloran::app {

ScalpMapLayer GroomDocument::scalpDisplayMap(const ScalpMapLayer& request,
                                             const std::string& channel) {
    GroomSession& groom = session();
    // First: it brings the scalp the layer is made for up to date.
    const std::shared_ptr<const ScalpMesh> scalp = groom.scalp();
    ScalpMapLayer layer = groom.scalpMapLayer(request, channel);
    if (layer.source != "texture")
        return layer;
    if (!scalp || scalp->cornerUvs().empty()) {
        layer.source.clear();
        return layer;
    }
    // The layer's hash folds the image's path, its file, the paint revision and the scalp's
    // content; the surface and the channel count complete what the values depend on.
    const uint64_t key = hashCombine(hashCombine(layer.hash, scalp->surfaceKey()),
                                     static_cast<uint64_t>(static_cast<int64_t>(layer.channels)));
    if (key != displayMapKey_ || !displayMapValues_) {
        // A new pose or image keeps the corners: the table is made again only for new
        // triangles or UVs.
        const uint64_t uvsKey = hashCombine(hashCombine(scalp->triangleHash(), scalp->uvHash()),
                                            static_cast<uint64_t>(scalp->points().size()));
        if (uvsKey != displayUvsKey_ || displayUvs_.size() != scalp->points().size()) {
            displayUvs_ = firstCornerUvs(*scalp);
            displayUvsKey_ = uvsKey;
        }
        std::vector<float> values;
        if (layer.texture) {
            values = sampleAtVertices(displayUvs_, *layer.texture, layer.channels);
        } else {
            std::shared_ptr<const Texture> texture;
            try {
                texture = loadTexture(layer.path);
            } catch (const std::exception&) {
                // An image that cannot be read shows nothing.
            }
            if (!texture) {
                layer.source.clear();
                return layer;
            }
            values = sampleAtVertices(displayUvs_, *texture, layer.channels);
        }
        displayMapValues_ = std::make_shared<const std::vector<float>>(std::move(values));
        displayMapKey_ = key;
    }
    layer.source = "vertices";
    layer.values = displayMapValues_;
    layer.path.clear();
    layer.texture.reset();
    return layer;
}

} // namespace velloran::app
