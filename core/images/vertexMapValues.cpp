/*
 * Reads maps at scalp locations given as a face and two barycentric coordinates. Vertex maps are
 * blended from the face's three corners, while textures are sampled at the location's UV. An
 * invalid location yields a default value instead of an exception, and the batch functions keep
 * result i matched to location i.
 */
#include "images/vertexMapValues.h"

#include "images/mapChannels.h"
#include "images/sampleMapColor.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

float vertexMapValueAt(const std::vector<float>& values, const ScalpMesh& scalp,
                       const StrandRoot& location) {
    // isValidRoot guards the triangle lookup and the length test guards the value lookups, so both
    // must pass before any indexing.
    if (!scalp.isValidRoot(location) || values.size() != scalp.points().size())
        return 0.0f;
    const auto& tri = scalp.triangles()[static_cast<std::size_t>(location.face)];
    // With u = 0.25 and v = 0.5, w0 is 0.25, so corner values 0, 1 and 0.5 blend to 0 + 0.25 +
    // 0.25 = 0.5.
    const float w0 = 1.0f - location.u - location.v;
    float sum = w0 * values[static_cast<std::size_t>(tri[0])];
    sum += location.u * values[static_cast<std::size_t>(tri[1])];
    sum += location.v * values[static_cast<std::size_t>(tri[2])];
    return sum;
}

std::array<float, 4> vertexMapColorAt(const std::vector<float>& values, int32_t channels,
                                      const ScalpMesh& scalp, const StrandRoot& location) {
    // The channel count is tested first so that a negative one is not cast to size_t in the length
    // test.
    if ((channels != 1 && channels != 4) || !scalp.isValidRoot(location) ||
        values.size() != static_cast<std::size_t>(channels) * scalp.points().size())
        return {0, 0, 0, 1};
    const auto& tri = scalp.triangles()[static_cast<std::size_t>(location.face)];
    const float w[3] = {1.0f - location.u - location.v, location.u, location.v};
    if (channels == 1) {
        const float g = vertexMapValueAt(values, scalp, location);
        // This alpha equals what the 4-channel path computes, in the same order of additions, when
        // the three corners have alpha 1.
        return {g, g, g, (w[0] + w[1]) + w[2]};
    }
    std::array<float, 4> rgba{};
    for (std::size_t k = 0; k < 4; ++k) {
        float sum = w[0] * values[4 * static_cast<std::size_t>(tri[0]) + k];
        sum += w[1] * values[4 * static_cast<std::size_t>(tri[1]) + k];
        sum += w[2] * values[4 * static_cast<std::size_t>(tri[2]) + k];
        rgba[k] = sum;
    }
    return rgba;
}

std::vector<float> vertexMapValuesAt(const std::vector<float>& values, const ScalpMesh& scalp,
                                     const std::vector<StrandRoot>& locations) {
    std::vector<float> result(locations.size());
    for (std::size_t i = 0; i < locations.size(); ++i)
        result[i] = vertexMapValueAt(values, scalp, locations[i]);
    return result;
}

std::vector<float> textureValuesAt(const Texture& texture, const ScalpMesh& scalp,
                                   const std::vector<StrandRoot>& locations) {
    checkSingleImage(texture);
    if (scalp.cornerUvs().empty())
        throw std::invalid_argument("the scalp has no UVs to read a texture map at");
    std::vector<float> result(locations.size(), 0.0f);
    for (std::size_t i = 0; i < locations.size(); ++i) {
        // Skipping keeps the 0 the vector was filled with and leaves later results at their own
        // index.
        if (!scalp.isValidRoot(locations[i]))
            continue;
        const ScalpMesh::Uv uv = scalp.uvAt(locations[i]);
        result[i] = std::clamp(sampleMapGray(texture, uv[0], uv[1]), 0.0f, 1.0f);
    }
    return result;
}

} // namespace velloran
