/*
 * Spreads one named attribute of the guides over a scalp, as values per vertex or as a texture.
 * Both gather query points at rest positions and hand them to the same interpolation, which takes
 * one sample from each guide that has points. The texture path first packs the covered texels into
 * a dense list and scatters the results back by index afterwards.
 */
#include "images/guideLayerMaps.h"

#include "mesh/ScalpMesh.h"
#include "mesh/inverseDistanceValues.h"
#include "mesh/scalpRestPoints.h"

#include <algorithm>

namespace velloran {

std::vector<float> guideAttributeAt(const std::vector<Guide>& guides, const std::string& name,
                                    const ScalpMesh* scalp, const std::vector<Vec3f>& points) {
    std::vector<Vec3f> samplePoints;
    std::vector<float> sampleValues;
    for (const Guide& guide : guides) {
        if (guide.points.empty())
            continue;
        // Samples and queries have to lie in the same pose for their distances to mean anything; a
        // root off the scalp falls back to the guide's first point, which is why guides without
        // points were skipped.
        samplePoints.push_back(scalp && scalp->isValidRoot(guide.root)
                                   ? scalp->restPositionAt(guide.root, guide.points.front())
                                   : guide.points.front());
        const auto it = guide.attributes.find(name);
        sampleValues.push_back(it == guide.attributes.end() ? 0.0f : it->second);
    }
    return inverseDistanceValues(samplePoints, sampleValues, points);
}

std::vector<float> guideLayerVertexMap(const std::vector<Guide>& guides, const std::string& name,
                                       const ScalpMesh& scalp) {
    return guideAttributeAt(guides, name, &scalp, scalpRestPoints(scalp));
}

TexturePaint guideLayerTexture(const std::vector<Guide>& guides, const std::string& name,
                               const ScalpMesh& scalp, int32_t width, int32_t height) {
    TexturePaint paint(scalp, width, height, 0.0f);
    const TexelTable& table = paint.texels();
    // texels[i] is the pixel index of points[i]; the two lists grow together, so values[i] can be
    // put back at its own pixel.
    std::vector<uint32_t> texels;
    std::vector<Vec3f> points;
    for (std::size_t t = 0; t < table.coverage.size(); ++t) {
        if (!table.coverage[t])
            continue;
        const TexelSample& s = table.samples[t];
        texels.push_back(static_cast<uint32_t>(t));
        points.push_back(scalp.restPositionAt({s.triangle, s.b1, s.b2}, table.positions[t]));
    }
    const std::vector<float> values = guideAttributeAt(guides, name, &scalp, points);
    std::vector<float>& pixels = paint.mutablePixels();
    for (std::size_t i = 0; i < texels.size(); ++i)
        pixels[texels[i]] = std::clamp(values[i], 0.0f, 1.0f);
    return paint;
}

} // namespace velloran
