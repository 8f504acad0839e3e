/*
 * Turns layers of sampled tubes into one polygon mesh and computes points on the same tube
 * surfaces. A first pass counts what the tubes will emit so that the arrays are reserved once, and
 * a second pass appends the tubes; both apply the same skip rules and ring sizes, so they have to
 * change together. Three or more sides give a closed ring with a cap at the tip, fewer give a flat
 * ribbon. The surface queries place ring vertices by the same formulas as the mesh, so their
 * points agree with it.
 */
#include "strands/StrandMeshBuffers.h"

#include "strands/detail/wholeToInt64.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

constexpr float kTwoPi = 6.2831855f;
// Each layer's tube ids start in a fresh block of this size above the previous layer's.
constexpr int64_t kIdBlock = 4194304;

// A layer rejected here adds no tubes and does not move the id base either.
bool isMeshed(const std::shared_ptr<const FeatherLayer>& layer) {
    return layer != nullptr && !layer->rachisSamples.empty();
}

// Zero, negative and one-sided settings all become the two-vertex ribbon.
int32_t ringSides(int32_t sides) { return std::max(sides, 2); }

// The samples of tube t, or an empty range when it has fewer than two or its offsets do not
// fit the layer.
struct TubeRange {
    std::size_t begin = 0;
    std::size_t count = 0;
};

TubeRange tubeRange(const FeatherLayer& layer, std::size_t t) {
    if (t + 1 >= layer.featherOffsets.size())
        return {};
    const uint64_t begin = layer.featherOffsets[t];
    const uint64_t end = layer.featherOffsets[t + 1];
    // The order test has to come before the subtraction, which is unsigned and would wrap for end
    // < begin. Offsets 5 and 6 hold a single sample, too few for a tube, so the range is empty.
    if (end < begin || end > layer.rachisSamples.size() || end - begin < 2)
        return {};
    return {static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)};
}

// Array sizes for reserving. Vertices and UVs are counted apart because a polygon ring repeats its
// seam in UV space but not in space.
struct MeshCounts {
    std::size_t vertices = 0;
    std::size_t uvs = 0;
    std::size_t faces = 0;
    std::size_t corners = 0;
};

MeshCounts countMesh(const std::vector<std::shared_ptr<const FeatherLayer>>& layers) {
    MeshCounts counts;
    for (const auto& layer : layers) {
        if (!isMeshed(layer))
            continue;
        const auto s = static_cast<std::size_t>(ringSides(layer->shaftSides));
        const bool polygon = s != 2;
        const std::size_t ringUvs = polygon ? s + 1 : 2;
        const std::size_t quadsPerRing = polygon ? s : 1;
        for (std::size_t t = 0; t < layer->featherIds.size(); ++t) {
            const std::size_t n = tubeRange(*layer, t).count;
            if (n < 2)
                continue;
            // Six sides and three samples give 6 * 3 + 1 = 19 vertices, 7 * 3 + 1 = 22 UVs, 2 * 6
            // + 6 = 18 faces and 4 * 12 + 3 * 6 = 66 corners. The terms added for polygons are the
            // tip cap's centre and its triangles.
            counts.vertices += s * n + (polygon ? 1 : 0);
            counts.uvs += ringUvs * n + (polygon ? 1 : 0);
            counts.faces += (n - 1) * quadsPerRing + (polygon ? s : 0);
            counts.corners += 4 * (n - 1) * quadsPerRing + (polygon ? 3 * s : 0);
        }
    }
    return counts;
}

Vec3f lerp(const Vec3f& x, const Vec3f& y, float w) { return x * (1.0f - w) + y * w; }

float cosOf(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }
float sinOf(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }

float ringAngle(int32_t index, int32_t sides) {
    return static_cast<float>(index) * kTwoPi / static_cast<float>(sides);
}

// The binormal lies in the vane plane and the normal stands on it: a ribbon lies in the vane,
// and a polygon's vertex 0 sits on +binormal, a quarter turn on +normal.
Vec3f ribbonVertex(const RachisSample& sample, int32_t index) {
    const Vec3f offset = sample.binormal * sample.radius;
    return (index & 1) == 0 ? sample.position + offset : sample.position - offset;
}

Vec3f polygonVertex(const RachisSample& sample, float c, float s) {
    return sample.position + (sample.binormal * c + sample.normal * s) * sample.radius;
}

// Appends tubes to a mesh held by reference, which must outlive the writer. The private helpers
// push to parallel arrays together, so that these stay equal in length.
class MeshWriter {
public:
    explicit MeshWriter(StrandMeshBuffers& mesh) : mesh_(mesh) {}

    void addTube(const FeatherLayer& layer, const TubeRange& range, int32_t sides,
                 const RingTable& table, int32_t id) {
        const bool polygon = sides != 2;
        const int32_t ringUvs = polygon ? sides + 1 : 2;
        const int32_t quadsPerRing = polygon ? sides : 1;
        // Read before anything is appended: face corners index the whole mesh, so a tube's indices
        // start after what earlier tubes left.
        const auto firstVertex = static_cast<int32_t>(mesh_.positions.size());
        const auto firstUv = static_cast<int32_t>(mesh_.uvU.size());
        const auto layerId = static_cast<float>(layer.groupId);
        const auto rings = static_cast<int32_t>(range.count);
        for (int32_t k = 0; k < rings; ++k) {
            const RachisSample& sample = layer.rachisSamples[range.begin + k];
            for (int32_t i = 0; i < sides; ++i)
                addVertex(ringVertexFromTable(sample, i, sides, table), id, layerId);
            for (int32_t i = 0; i < ringUvs; ++i)
                addUv(polygon ? static_cast<float>(i) / static_cast<float>(sides)
                              : static_cast<float>(i),
                      sample.u);
        }
        // Corner `sides` wraps to vertex 0, while the UV lookup below does not wrap and reaches
        // the extra seam entry with u = 1. With six sides, corner 6 of ring 1 is vertex
        // firstVertex + 6 but UV firstUv + 13.
        const auto vertex = [&](int32_t ring, int32_t c) {
            return firstVertex + sides * ring + c % sides;
        };
        const auto uv = [&](int32_t ring, int32_t c) { return firstUv + ringUvs * ring + c; };
        for (int32_t k = 1; k < rings; ++k)
            for (int32_t j = 0; j < quadsPerRing; ++j) {
                // The edge on the farther ring runs from j to j + 1 here and from j + 1 to j in
                // the cap triangles, which gives neighbouring faces one consistent orientation.
                const int32_t corners[4][2] = {{k - 1, j}, {k, j}, {k, j + 1}, {k - 1, j + 1}};
                for (const auto& c : corners) {
                    mesh_.faceIndices.push_back(vertex(c[0], c[1]));
                    mesh_.uvIndices.push_back(uv(c[0], c[1]));
                }
                addFace(4, id);
            }
        // A ribbon has no hollow end to close. For a polygon just the tip gets a cap; the root end
        // stays open.
        if (!polygon)
            return;
        const RachisSample& tip = layer.rachisSamples[range.begin + range.count - 1];
        // Taken before addVertex and addUv below, so these are the indices the centre is about to
        // receive.
        const auto centre = static_cast<int32_t>(mesh_.positions.size());
        const auto centreUv = static_cast<int32_t>(mesh_.uvU.size());
        addVertex(tip.position, id, layerId);
        addUv(0.5f, tip.u);
        const int32_t last = rings - 1;
        for (int32_t j = 0; j < sides; ++j) {
            mesh_.faceIndices.insert(mesh_.faceIndices.end(),
                                     {vertex(last, j), centre, vertex(last, j + 1)});
            mesh_.uvIndices.insert(mesh_.uvIndices.end(), {uv(last, j), centreUv, uv(last, j + 1)});
            addFace(3, id);
        }
    }

private:
    void addVertex(const Vec3f& p, int32_t id, float layerId) {
        mesh_.positions.push_back(p);
        mesh_.vertexIds.push_back(static_cast<float>(id));
        mesh_.vertexLayerIds.push_back(layerId);
    }
    void addUv(float u, float v) {
        mesh_.uvU.push_back(u);
        mesh_.uvV.push_back(v);
    }
    void addFace(int32_t corners, int32_t id) {
        mesh_.faceCounts.push_back(corners);
        mesh_.faceIds.push_back(id);
    }

    StrandMeshBuffers& mesh_;
};

} // namespace

uint64_t StrandMeshBuffers::triangleCount() const {
    // A polygon of n corners splits into n - 2 triangles: a quad counts 2, a cap triangle 1. The
    // test keeps smaller counts from going negative and wrapping in the unsigned sum.
    uint64_t triangles = 0;
    for (const int32_t n : faceCounts)
        if (n >= 3)
            triangles += static_cast<uint64_t>(n - 2);
    return triangles;
}

StrandMeshBuffers
strandMeshBuffers(const std::vector<std::shared_ptr<const FeatherLayer>>& layers) {
    StrandMeshBuffers mesh;
    const MeshCounts counts = countMesh(layers);
    mesh.positions.reserve(counts.vertices);
    mesh.vertexIds.reserve(counts.vertices);
    mesh.vertexLayerIds.reserve(counts.vertices);
    mesh.uvU.reserve(counts.uvs);
    mesh.uvV.reserve(counts.uvs);
    mesh.faceCounts.reserve(counts.faces);
    mesh.faceIds.reserve(counts.faces);
    mesh.faceIndices.reserve(counts.corners);
    mesh.uvIndices.reserve(counts.corners);
    MeshWriter writer(mesh);
    int64_t base = 0;
    for (const auto& layer : layers) {
        if (!isMeshed(layer))
            continue;
        const int32_t sides = ringSides(layer->shaftSides);
        // The side count is fixed within a layer, so one table serves all its rings and no sine or
        // cosine is computed per vertex.
        const RingTable table = ringTable(sides);
        // Stays -1 when the layer emits no tube or just negative ids, and the base then stays
        // where it is.
        int64_t maxId = -1;
        for (std::size_t t = 0; t < layer->featherIds.size(); ++t) {
            const TubeRange range = tubeRange(*layer, t);
            if (range.count < 2)
                continue;
            // Ids of zero or below all map to `base`, the first id of the layer's block.
            const int32_t tubeId = layer->featherIds[t];
            ++mesh.tubeCount;
            // Ids are stored as 32-bit values: the conversion wraps rather than overflows.
            const auto id = static_cast<int32_t>(tubeId > 0 ? base + tubeId : base);
            maxId = std::max<int64_t>(maxId, tubeId);
            writer.addTube(*layer, range, sides, table, id);
        }
        // Moves on to the first whole block past the largest id: a largest id of 5 advances by
        // 4194304, one of 4194304 by 8388608.
        if (maxId >= 0)
            base += (maxId / kIdBlock + 1) * kIdBlock;
    }
    return mesh;
}

RingTable ringTable(int32_t sides) {
    RingTable table;
    if (sides < 3)
        return table;
    // The extra entry is the full turn, so that index `sides` can be looked up without wrapping.
    const auto entries = static_cast<std::size_t>(sides) + 1;
    table.cos.reserve(entries);
    table.sin.reserve(entries);
    for (int32_t i = 0; i <= sides; ++i) {
        const float angle = ringAngle(i, sides);
        table.cos.push_back(cosOf(angle));
        table.sin.push_back(sinOf(angle));
    }
    return table;
}

void ringSegment(float angle, int32_t sides, int32_t& segment, float& fraction) {
    if (sides < 3) {
        segment = 0;
        // Runs from 0 at angle 0 (vertex 0, +binormal) through 0.5 at a quarter turn to 1 at a
        // half turn, the angle's projection onto the ribbon's width.
        fraction = (1.0f - cosOf(angle)) / 2.0f;
        return;
    }
    // fmod keeps the sign of the angle, so negative results are shifted up by one turn.
    float b = std::fmod(angle, kTwoPi);
    if (b < 0.0f)
        b += kTwoPi;
    const float c = kTwoPi / static_cast<float>(sides);
    const int64_t whole = detail::floorToInt64(b / c);
    // Rounding can bring b / c up to `sides`, for instance when a tiny negative angle plus a full
    // turn rounds to the full turn; the clamp keeps that in the last segment.
    segment = static_cast<int32_t>(std::clamp<int64_t>(whole, 0, sides - 1));
    const float phi = b - static_cast<float>(segment) * c;
    // Sine rule in the triangle of centre and edge: the ray cuts the straight edge, so the
    // fraction is not phi / c. With four sides and phi at 30 degrees it is 0.5 / (0.5 + 0.866) =
    // 0.366, not 1/3.
    const float sinPhi = sinOf(phi);
    const float sum = sinPhi + sinOf(c - phi);
    fraction = sum > 0.0f ? sinPhi / sum : 0.0f;
}

Vec3f ringVertex(const RachisSample& sample, int32_t index, int32_t sides) {
    if (sides <= 2)
        return ribbonVertex(sample, index);
    // The same angle and trigonometry helpers fill the ring table, so both routes place a vertex
    // identically.
    const float angle = ringAngle(index, sides);
    return polygonVertex(sample, cosOf(angle), sinOf(angle));
}

Vec3f ringVertexFromTable(const RachisSample& sample, int32_t index, int32_t sides,
                          const RingTable& table) {
    if (sides <= 2)
        return ribbonVertex(sample, index);
    const auto i = static_cast<std::size_t>(index);
    return polygonVertex(sample, table.cos[i], table.sin[i]);
}

Vec3f tubeSurfacePoint(const RachisSample& a, const RachisSample& b, float t, float angle,
                       int32_t sides) {
    const int32_t s = sides < 3 ? 2 : sides;
    int32_t g = 0;
    float f = 0.0f;
    ringSegment(angle, s, g, f);
    // Interpolates along the crossed edge on each ring first, then between the rings. Vertex g + 1
    // may equal s; its angle is then a full turn, which is vertex 0 up to rounding.
    return lerp(lerp(ringVertex(a, g, s), ringVertex(a, g + 1, s), f),
                lerp(ringVertex(b, g, s), ringVertex(b, g + 1, s), f), t);
}

} // namespace velloran
