/*
 * Lays out guide curves serially, then fills them in parallel, copying from the previous build
 * what has not changed. A build runs begin(), place() per drawn guide, write(), dotCandidates()
 * and finish(), in that order. place() only hands out offsets from running totals, which write()
 * uses to size the arrays once. finish() turns the new tables and lines into the ones the next
 * build compares against.
 */
#include "display/detail/GuideCurveCache.h"

#include "display/DisplayGeometry.h"
#include "strands/Polyline.h"
#include "strands/parallelFor.h"

#include <cstring>
#include <utility>

namespace velloran::detail {

namespace {

// Guides per task of write(): 64 curves of 61 points are about 35 us of subdivision.
constexpr std::size_t guidesPerTask = 64;

// Points are copied as raw bytes to and from float arrays, and positions are read back as Vec3f,
// so the type must have no padding.
static_assert(sizeof(Vec3f) == 3 * sizeof(float));

} // namespace

void GuideCurveCache::begin(std::size_t guides, int segmentsPerSpan, std::size_t dotCandidates) {
    // Compared before the new settings overwrite the old ones; on the first build there are no
    // last lines, so nothing is reused.
    lastMatches_ =
        lines_.last() && segmentsPerSpan == segmentsPerSpan_ && dotCandidates == dotCandidates_;
    segmentsPerSpan_ = segmentsPerSpan;
    dotCandidates_ = dotCandidates;
    // The points and candidates keep their old values until write() sizes and overwrites them.
    next_.entries.assign(guides, Entry{});
    placed_.clear();
    points_ = 0;
    vertices_ = 0;
    lineIndices_ = 0;
}

bool GuideCurveCache::reusable(std::size_t index, const std::vector<Vec3f>& points) const {
    if (!lastMatches_ || index >= last_.entries.size())
        return false;
    const Entry& e = last_.entries[index];
    // A zero vertexCount marks a guide the last build did not draw. The comparison is bitwise, so
    // 0 and -0 count as a change.
    return e.vertexCount != 0 && e.pointCount == points.size() &&
           std::memcmp(last_.points.data() + e.pointsBegin, points.data(),
                       points.size() * sizeof(Vec3f)) == 0;
}

GuideCurveCache::Placement GuideCurveCache::place(std::size_t index,
                                                  const std::vector<Vec3f>& points) {
    Entry& e = next_.entries[index];
    const uint64_t n = points.size();
    const auto k = static_cast<uint64_t>(segmentsPerSpan_);
    // Only the address is kept: the caller's vector must stay alive and unchanged until write()
    // returns.
    e.source = &points;
    e.pointsBegin = points_;
    e.pointCount = n;
    e.firstVertex = vertices_;
    // subdividePolyline's point count.
    e.vertexCount = k >= 2 && n >= 3 ? k * (n - 1) + 1 : n;
    e.firstIndex = lineIndices_;
    // Candidates are packed in placing order, not by guide index: with 8 per guide, the fourth
    // guide placed starts at 24.
    e.candidatesBegin = placed_.size() * dotCandidates_;
    placed_.push_back(index);
    points_ += n;
    vertices_ += e.vertexCount;
    // Two indices per segment: 16 points at 4 segments per span give 61 vertices and 120 indices.
    // An empty curve would wrap this unsigned subtraction, hence the minimum of two points.
    lineIndices_ += 2 * (e.vertexCount - 1);
    return {e.firstVertex, e.vertexCount};
}

// Runs concurrently for different guides: it writes only the ranges place() reserved for this one
// and only reads the last build.
void GuideCurveCache::writeCurve(std::size_t index, float* positions, uint32_t* indices,
                                 Vec3f* points, Vec3f* candidates) const {
    const Entry& e = next_.entries[index];
    const std::vector<Vec3f>& source = *e.source;
    std::memcpy(points + e.pointsBegin, source.data(), source.size() * sizeof(Vec3f));
    float* xyz = positions + 3 * e.firstVertex;
    const bool reused = reusable(index, source);
    if (reused) {
        const float* from = lines_.last()->positions.data() + 3 * last_.entries[index].firstVertex;
        std::memcpy(xyz, from, e.vertexCount * sizeof(Vec3f));
    } else if (e.vertexCount == source.size()) {
        std::memcpy(xyz, source.data(), e.vertexCount * sizeof(Vec3f));
    } else {
        const std::vector<Vec3f> curve =
            subdividePolyline(source.data(), source.size(), segmentsPerSpan_);
        std::memcpy(xyz, curve.data(), e.vertexCount * sizeof(Vec3f));
    }
    uint32_t* pair = indices + e.firstIndex;
    const auto first = static_cast<uint32_t>(e.firstVertex);
    for (uint64_t i = 0; i + 1 < e.vertexCount; ++i) {
        pair[2 * i] = first + static_cast<uint32_t>(i);
        pair[2 * i + 1] = first + static_cast<uint32_t>(i + 1);
    }
    if (dotCandidates_ == 0)
        return;
    Vec3f* out = candidates + e.candidatesBegin;
    if (reused) {
        const Vec3f* from = last_.candidates.data() + last_.entries[index].candidatesBegin;
        std::memcpy(out, from, dotCandidates_ * sizeof(Vec3f));
        return;
    }
    // Reads the curve just written to xyz, so it must come after the copies above.
    resamplePolylineInto(reinterpret_cast<const Vec3f*>(xyz), e.vertexCount, out, dotCandidates_,
                         1.0f);
}

void GuideCurveCache::write(DisplayGeometry& lines) {
    // Taken with their old values, which are all overwritten: a resize to the same size then
    // writes nothing (22 MB were faulted in and zeroed at every build).
    DisplayGeometry taken = lines_.take();
    // take() gives out the arrays of the build before the last, so the last lines stay intact for
    // writeCurve() to copy from.
    lines.positions = std::move(taken.positions);
    lines.indices = std::move(taken.indices);
    lines.colors = std::move(taken.colors);
    next_.points.resize(points_);
    next_.candidates.resize(placed_.size() * dotCandidates_);
    lines.positions.resize(3 * vertices_);
    lines.indices.resize(lineIndices_);
    lines.colors.resize(4 * vertices_);
    parallelFor(
        0, placed_.size(),
        [&](std::size_t k) {
            writeCurve(placed_[k], lines.positions.data(), lines.indices.data(),
                       next_.points.data(), next_.candidates.data());
        },
        guidesPerTask);
}

// Valid only for a guide placed in this build, and only until finish() swaps next_ away.
const Vec3f* GuideCurveCache::dotCandidates(std::size_t index) const {
    return next_.candidates.data() + next_.entries[index].candidatesBegin;
}

std::shared_ptr<const DisplayGeometry> GuideCurveCache::finish(DisplayGeometry lines) {
    // Keeps the tables in step with the lines shared below, whose offsets they hold; next_ gets
    // the older vectors, whose capacity the next build reuses.
    std::swap(last_, next_);
    for (Entry& e : last_.entries)
        e.source = nullptr;
    return lines_.share(std::move(lines));
}

} // namespace velloran::detail
