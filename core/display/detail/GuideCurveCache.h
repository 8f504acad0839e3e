#pragma once

#include "display/detail/GeometryRecycler.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

struct DisplayGeometry;

namespace detail {

// The guide curves and dot candidates of the last guide build, so that the next one subdivides
// and resamples only the guides whose points changed: a stroke moves a few guides of thousands
// (10,000 guides of 16 points with 4 segments per span: the subdivision was half the build).
// A guide is matched by its index and the bytes of its points, so its curve has the same bits.
class GuideCurveCache {
public:
    // Where one drawn curve lies in the lines.
    struct Placement {
        uint64_t firstVertex = 0;
        uint64_t vertexCount = 0;
    };

    // Starts a build of `guides` guides, curves of segmentsPerSpan samples per span and
    // dotCandidates candidates per guide (0: none). The last build's curves are reused only
    // when both are the same.
    void begin(std::size_t guides, int segmentsPerSpan, std::size_t dotCandidates);
    // Places guide `index`'s curve (that of DisplayGeometry::addSmoothedPolyline, points.size()
    // >= 2) after those placed before. Each index at most once a build; the points are read
    // again by write().
    Placement place(std::size_t index, const std::vector<Vec3f>& points);
    // Writes every placed curve into lines, which hold no vertices yet (positions and line
    // indices as addPolyline appends them), and works out the dot candidates, in parallel over
    // the guides in fixed chunks. Sizes lines.colors to 4 floats per vertex, to be filled.
    void write(DisplayGeometry& lines);
    // After write(): guide index's curve resampled evenly into dotCandidates points
    // (resamplePolylineInto).
    const Vec3f* dotCandidates(std::size_t index) const;
    // Ends the build: shares `lines` (those write() filled, or empty ones) and keeps them for
    // the next build's unchanged curves.
    std::shared_ptr<const DisplayGeometry> finish(DisplayGeometry lines);

private:
    // Where one guide's data lie; vertexCount 0: not drawn.
    struct Entry {
        const std::vector<Vec3f>* source = nullptr;
        uint64_t pointsBegin = 0;
        uint64_t pointCount = 0;
        uint64_t firstVertex = 0;
        uint64_t vertexCount = 0;
        uint64_t firstIndex = 0;
        uint64_t candidatesBegin = 0;
    };

    // The last build's, read while the next is written beside them.
    struct Build {
        std::vector<Entry> entries;
        std::vector<Vec3f> points;
        std::vector<Vec3f> candidates;
    };

    bool reusable(std::size_t index, const std::vector<Vec3f>& points) const;
    void writeCurve(std::size_t index, float* positions, uint32_t* indices, Vec3f* points,
                    Vec3f* candidates) const;

    Build last_;
    Build next_;
    std::vector<std::size_t> placed_; // guide indices in drawing order
    uint64_t points_ = 0;
    uint64_t vertices_ = 0;
    uint64_t lineIndices_ = 0;
    // The lines, whose last ones hold the curves reused.
    GeometryRecycler lines_;
    int segmentsPerSpan_ = 0;
    std::size_t dotCandidates_ = 0;
    bool lastMatches_ = false;
};

} // namespace detail
} // namespace velloran
