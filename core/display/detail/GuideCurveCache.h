#pragma once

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
    // Starts a build of `guides` guides, curves of segmentsPerSpan samples per span and
    // dotCandidates candidates per guide (0: none). The last build's curves are reused only
    // when both are the same.
    void begin(std::size_t guides, int segmentsPerSpan, std::size_t dotCandidates);
    // Appends guide `index`'s curve to lines, as lines.addSmoothedPolyline(points,
    // segmentsPerSpan) does, and returns its point count. Each index at most once a build.
    std::size_t addCurve(std::size_t index, const std::vector<Vec3f>& points,
                         DisplayGeometry& lines);
    // After addCurve of the same index: the curve resampled evenly into dotCandidates points
    // (resamplePolylineInto), valid until the next call.
    const Vec3f* dotCandidates(std::size_t index, const DisplayGeometry& lines);
    // Ends the build: `lines` (those addCurve wrote, now shared) serve the next one.
    void finish(std::shared_ptr<const DisplayGeometry> lines);

private:
    // Where one guide's data lie; vertexCount 0: not drawn.
    struct Entry {
        uint64_t pointsBegin = 0;
        uint64_t pointCount = 0;
        uint64_t firstVertex = 0;
        uint64_t vertexCount = 0;
        uint64_t candidatesBegin = 0;
        bool reused = false;
        bool hasCandidates = false;
    };

    // The last build's, read while the next is written beside them.
    struct Build {
        std::vector<Entry> entries;
        std::vector<Vec3f> points;
        std::vector<Vec3f> candidates;
    };

    bool reusable(std::size_t index, const std::vector<Vec3f>& points) const;

    Build last_;
    Build next_;
    std::shared_ptr<const DisplayGeometry> lastLines_;
    int segmentsPerSpan_ = 0;
    std::size_t dotCandidates_ = 0;
    bool lastMatches_ = false;
    std::vector<Vec3f> curve_;
};

} // namespace detail
} // namespace velloran
