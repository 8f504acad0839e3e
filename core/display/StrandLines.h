#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class StrandSet;
class ScalpMesh;
struct StrandColors;

// Entries per hashed block of the offsets, ids and widths of StrandLines.
inline constexpr uint64_t strandKeyBlock = 65536;

// Evaluated strands drawn in place: the set is shared, never copied, and its vertex streams are
// written straight into the renderer's buffers. Immutable once built.
//
// Every writer fills a caller-sized array and is a no-op without strands; a range form takes
// the strands [first, end) (end at most the strand count) and writes at the start of the
// destination exactly the slice the full form writes for those strands.
class StrandLines {
public:
    // Computes the keys (blocks hashed in parallel). Any pointer may be null.
    StrandLines(std::shared_ptr<const StrandSet> strands, std::shared_ptr<const ScalpMesh> scalp,
                bool lit, std::shared_ptr<const StrandColors> colors);

    // xyz per point: 3 floats per point.
    void writePositions(float* dst) const;
    void writePositions(float* dst, uint64_t first, uint64_t end) const;
    // Line pairs (v, v + 1) of global point indices, one per segment: indexCount entries.
    void writeIndices(uint32_t* dst) const;
    void writeIndices(uint32_t* dst, uint64_t first, uint64_t end) const;
    // Per point a shading normal and tangent, 3 floats each (a one-point strand: the root
    // normal as tangent); either destination may be null.
    void writeFrames(float* normals, float* tangents) const;
    void writeFrames(float* normals, float* tangents, uint64_t first, uint64_t end) const;
    // max(valuesPerPoint, 1) floats per point: t along the strand (plus an even per-strand
    // number in [0, 2046] when two or more), the width (-1 without widths), then 0.5.
    void writeUv(float* dst, int valuesPerPoint) const;
    void writeUv(float* dst, int valuesPerPoint, uint64_t first, uint64_t end) const;

    // Where the strand's first line index lies in writeIndices' output (strand up to the
    // strand count).
    uint64_t indexOffset(uint64_t strand) const;

    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const ScalpMesh> scalp;
    bool lit = false; // the lines carry shading frames
    std::shared_ptr<const StrandColors> colors;
    // 2 per segment; a strand of n >= 2 points has n - 1.
    uint64_t indexCount = 0;
    // Over the offsets and the point count; 0 without strands.
    uint64_t topologyKey = 0;
    // Over the widths, point count and ids, odd; 0 without widths.
    uint64_t widthKey = 0;

private:
    // Segments before every 64th strand, and the total last.
    std::vector<uint64_t> strideSegments_;
};

// Whether the set's widths count: one per point and at least one point.
bool hasStrandWidths(const StrandSet& strands);

} // namespace velloran
