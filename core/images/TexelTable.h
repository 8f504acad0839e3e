#pragma once

#include "images/SurfaceTopology.h"
#include "images/TexelRect.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;

// Where one texel centre lies on the scalp: a triangle (-1 for none) and the barycentric
// weights of its corners 1 and 2.
struct TexelSample {
    int32_t triangle = -1;
    float b1 = 0.0f;
    float b2 = 0.0f;
};

// Every texel of a width x height map over the scalp's UV square: its triangle and 3D point, a
// grid of the covered points for brush dabs, the eight neighbours of texels on a UV border found
// across the surface, and an 8-ring gutter around the islands. Texel index = row * width +
// column, row 0 at the top (v = 1). Built once, shared read-only.
struct TexelTable {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<TexelSample> samples;
    std::vector<uint8_t> coverage; // 0 uncovered, 1 covered, 2 covered edge texel
    std::vector<Vec3f> positions;  // (0, 0, 0) for uncovered texels
    uint64_t coveredCount = 0;

    Vec3f gridOrigin;
    float cellSize = 1.0f;
    std::array<int32_t, 3> gridDims{0, 0, 0};
    std::vector<uint32_t> cellStart;  // cells + 1 offsets into cellTexels
    std::vector<uint32_t> cellTexels; // ascending within a cell

    std::shared_ptr<const SurfaceTopology> topology;
    std::vector<uint32_t> edgeTexels;    // ascending
    std::vector<int32_t> edgeNeighbors;  // 8 per edge texel, -1 for none
    std::vector<uint32_t> gutterTexels;  // ascending
    std::vector<uint32_t> gutterSources; // the covered texel each gutter texel shows

    // Builds the whole table; the scalp must have one UV per triangle corner.
    static std::shared_ptr<TexelTable> build(const ScalpMesh& scalp, int32_t width, int32_t height);

    // The eight neighbours in the order (-1, -1), (0, -1), (1, -1), (-1, 0), (1, 0), (-1, 1),
    // (0, 1), (1, 1): the image's for inner texels, the stored ones for edge texels, all -1 for
    // uncovered texels and indices outside the image.
    std::array<int32_t, 8> neighbors(uint64_t texel) const;
    // The texel itself when covered, its gutter source, or -1.
    int64_t sourceTexel(uint64_t texel) const;
    // The texel one step away in direction (dx, dy) found by walking across UV borders on the
    // surface; -1 when none. Needs the scalp's corner UVs.
    int32_t seamNeighbor(const ScalpMesh& scalp, uint64_t texel, int32_t dx, int32_t dy) const;

    // The 8-bit values (channels per texel) of the rectangle's texels from a float image of
    // the table's size: each texel shows its source texel's bytes, 0 bytes without one.
    void toBytes(const std::vector<float>& values, int32_t channels, const TexelRect& rect,
                 std::vector<uint8_t>& out) const;

    uint64_t byteSize() const;
};

// The table of the scalp's geometry at this size from a process-wide cache, built on a miss.
// Throws std::invalid_argument "TexturePaint: the image needs a positive size" or "the scalp
// has no UVs to paint a texture map on". Any thread; the same table at any thread count.
std::shared_ptr<const TexelTable> sharedTexelTable(const ScalpMesh& scalp, int32_t width,
                                                   int32_t height);

} // namespace velloran
