/*
 * Turns a map name into a scalp layer with a source, values or a texture, and a hash built from
 * its inputs. scalpMapLayer looks among the stored maps first and hands an unknown name to
 * guideLayer, which spreads a guide attribute over the scalp's rest points. Both keep computed
 * values in one shared slot, layerValues_ with layerValuesKey_, so a layer with another key
 * displaces the last. Painted values bypass that slot.
 */
#include "session/GroomSession.h"

#include "graph/PathResolver.h"
#include "guides/GuideHierarchy.h"
#include "images/textureHash.h"
#include "mesh/ScalpMesh.h"
#include "mesh/inverseDistanceValues.h"
#include "mesh/scalpRestPoints.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

// Separate seeds keep the layer kinds apart; vertex maps and guide layers depend on this because
// both compare their keys with layerValuesKey_.
constexpr uint64_t kVertexMapSeed = 0x2bcf85a093fa75e2ull;
constexpr uint64_t kGuideLayerSeed = 0xc272263b5d9825f6ull;
constexpr uint64_t kTextureSeed = 0xf4c4af924af6d9f6ull;
constexpr uint64_t kChannelSeed = 0x2149acd4e3c45d3aull;

// Any other text, such as an empty string or an upper-case R, selects rgb.
std::string channelOf(const std::string& text) {
    return text == "r" || text == "g" || text == "b" || text == "a" ? text : "rgb";
}

} // namespace

ScalpMapLayer GroomSession::scalpMapLayer(const ScalpMapLayer& request,
                                          const std::string& channel) {
    ScalpMapLayer layer;
    layer.name = request.name;
    layer.channel = channelOf(channel);
    if (layer.name.empty() || !graphScalp_)
        return layer;
    const ScalpMesh& scalp = *graphScalp_;
    const bool painted = layer.name == paintedMapName_;
    const auto entry = scalpMaps_.find(layer.name);
    if (entry == scalpMaps_.end())
        return guideLayer(std::move(layer));

    const ScalpMap& map = entry->second;
    layer.source = map.kind;
    layer.channels = map.channels == 4 ? 4 : 1;
    // The channel counts only for a four-channel map, so switching it on a one-channel map leaves
    // the hash unchanged.
    const uint64_t c = hashString(kChannelSeed, layer.channels == 4 ? layer.channel : "");
    if (map.kind == "vertices") {
        const uint64_t revision = painted && paintedValues_ ? paintRevision_ : 0;
        const uint64_t e = hashCombine(
            hashCombine(hashString(kVertexMapSeed, layer.name), scalpMapsHash_), revision);
        const ScalpMesh& cage = groomScalpMesh_ ? *groomScalpMesh_ : scalp;
        // One value per cage point and channel: 100 points with four channels need 400 values. A
        // stored map of another size leaves the layer without values and with an empty source.
        const std::size_t wanted = cage.points().size() * static_cast<std::size_t>(layer.channels);
        const int level = scalp.refinedLevel();
        if (painted && paintedValues_ && paintedValues_->size() == wanted) {
            layer.values = refineLayerValues(level, cage, paintedValues_, layer.channels);
        } else if (map.values.size() == wanted) {
            // The cache key takes the topology hash while layer.hash takes the content key, so a
            // change in the content key alone gives a new layer hash without refining the values
            // again.
            const uint64_t f = hashCombine(e, scalp.topologyHash());
            if (f != layerValuesKey_ || !layerValues_) {
                layerValues_ = refineLayerValues(
                    level, cage, std::make_shared<const std::vector<float>>(map.values),
                    layer.channels);
                layerValuesKey_ = f;
            }
            layer.values = layerValues_;
        } else {
            layer.source.clear();
        }
        layer.hash = hashCombine(hashCombine(e, scalp.contentKey()), c);
        return layer;
    }

    {
        const ScopedPathResolver scope(pathResolver());
        layer.path = resolvePath(map.texture);
    }
    uint64_t revision = 0;
    if (painted && paintedTexture_) {
        layer.texture = paintedTexture_;
        revision = paintRevision_;
    }
    layer.hash = hashCombine(
        hashCombine(hashCombine(hashString(kTextureSeed, layer.path), textureHash(layer.path)),
                    hashCombine(revision, scalp.contentKey())),
        c);
    return layer;
}

ScalpMapLayer GroomSession::guideLayer(ScalpMapLayer layer) {
    const ScalpMesh& scalp = *graphScalp_;
    const GuideHierarchy* hierarchy = activeHierarchyValue_.get();
    if (!hierarchy)
        return layer;
    const std::vector<std::string> names = hierarchy->attributeNames();
    // The binary search relies on attributeNames being sorted.
    if (!std::binary_search(names.begin(), names.end(), layer.name))
        return layer;
    layer.source = "guides";
    const int deepest = hierarchy->maxLevel();
    uint64_t k = hashCombine(hashString(kGuideLayerSeed, layer.name), scalp.contentKey());
    std::vector<Vec3f> roots;
    std::vector<float> values;
    const auto triangles = static_cast<int64_t>(scalp.triangles().size());
    for (const HierarchyGuide& guide : hierarchy->guides) {
        if (guide.points.size() <= 1 || hierarchy->groupLevel(guide.group) != deepest)
            continue;
        const Vec3f& first = guide.points.front();
        const bool onScalp = guide.root.face >= 0 && guide.root.face < triangles;
        // A root whose face is not on this scalp falls back to the guide's first point.
        const Vec3f root = onScalp ? scalp.restPositionAt(guide.root, first) : first;
        float value = 0.0f;
        // A guide without the attribute still takes part as a sample of 0.
        if (!hierarchy->inheritedAttribute(&guide, layer.name, value))
            value = 0.0f;
        roots.push_back(root);
        values.push_back(value);
        // Each root and value enters the key, so moving a guide or changing its value recomputes
        // the layer.
        for (float x : {root.x, root.y, root.z, value})
            k = hashCombine(k, x);
    }
    k = hashCombine(k, static_cast<uint64_t>(roots.size()));
    if (k != layerValuesKey_ || !layerValues_) {
        layerValues_ = std::make_shared<const std::vector<float>>(
            inverseDistanceValues(roots, values, scalpRestPoints(scalp)));
        layerValuesKey_ = k;
    }
    layer.values = layerValues_;
    layer.hash = k;
    return layer;
}

} // namespace velloran
