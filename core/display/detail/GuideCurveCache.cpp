#include "display/detail/GuideCurveCache.h"

#include "display/DisplayGeometry.h"
#include "strands/Polyline.h"

#include <cstring>
#include <utility>

namespace velloran::detail {

void GuideCurveCache::begin(std::size_t guides, int segmentsPerSpan, std::size_t dotCandidates) {
    lastMatches_ =
        lastLines_ && segmentsPerSpan == segmentsPerSpan_ && dotCandidates == dotCandidates_;
    segmentsPerSpan_ = segmentsPerSpan;
    dotCandidates_ = dotCandidates;
    next_.entries.assign(guides, Entry{});
    next_.points.clear();
    next_.candidates.clear();
    // Reserved whole, so a pointer dotCandidates returns stays put while the build appends.
    next_.candidates.reserve(guides * dotCandidates);
}

bool GuideCurveCache::reusable(std::size_t index, const std::vector<Vec3f>& points) const {
    if (!lastMatches_ || index >= last_.entries.size())
        return false;
    const Entry& e = last_.entries[index];
    return e.vertexCount != 0 && e.pointCount == points.size() &&
           std::memcmp(last_.points.data() + e.pointsBegin, points.data(),
                       points.size() * sizeof(Vec3f)) == 0;
}

std::size_t GuideCurveCache::addCurve(std::size_t index, const std::vector<Vec3f>& points,
                                      DisplayGeometry& lines) {
    Entry& e = next_.entries[index];
    e.pointsBegin = next_.points.size();
    e.pointCount = points.size();
    e.firstVertex = lines.vertexCount();
    next_.points.insert(next_.points.end(), points.begin(), points.end());
    if (reusable(index, points)) {
        const Entry& was = last_.entries[index];
        static_assert(sizeof(Vec3f) == 3 * sizeof(float));
        const auto* curve =
            reinterpret_cast<const Vec3f*>(lastLines_->positions.data() + 3 * was.firstVertex);
        lines.addPolyline(curve, was.vertexCount);
        e.vertexCount = was.vertexCount;
        e.reused = true;
        return e.vertexCount;
    }
    e.vertexCount = lines.addSmoothedPolyline(points, segmentsPerSpan_);
    return e.vertexCount;
}

const Vec3f* GuideCurveCache::dotCandidates(std::size_t index, const DisplayGeometry& lines) {
    Entry& e = next_.entries[index];
    e.candidatesBegin = next_.candidates.size();
    e.hasCandidates = true;
    const Entry* was = e.reused ? &last_.entries[index] : nullptr;
    if (was && was->hasCandidates) {
        const Vec3f* from = last_.candidates.data() + was->candidatesBegin;
        next_.candidates.insert(next_.candidates.end(), from, from + dotCandidates_);
        return next_.candidates.data() + e.candidatesBegin;
    }
    curve_.resize(e.vertexCount);
    const float* p = lines.positions.data() + 3 * e.firstVertex;
    for (uint64_t i = 0; i < e.vertexCount; ++i)
        curve_[i] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
    next_.candidates.resize(e.candidatesBegin + dotCandidates_);
    Vec3f* out = next_.candidates.data() + e.candidatesBegin;
    resamplePolylineInto(curve_.data(), curve_.size(), out, dotCandidates_, 1.0f);
    return out;
}

void GuideCurveCache::finish(std::shared_ptr<const DisplayGeometry> lines) {
    std::swap(last_, next_);
    lastLines_ = std::move(lines);
}

} // namespace velloran::detail
