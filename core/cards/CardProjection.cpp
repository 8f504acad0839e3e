/*
 * Finds the place of a card's spine nearest to a point and expresses the point in the frame
 * blended there. projectOntoCard takes the lists from cardSpine, gets a segment and parameter from
 * nearestSegment, blends the frame and, on a folded card, has foldedFrame tilt it; distanceTo
 * reduces that projection to one length. The caller's segmentHint carries the segment from one
 * call to the next, so neighbouring points are found quickly when queried in sequence.
 */
#include "cards/CardProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr int kHintReach = 3;

// The blend of values l and l + 1, or 0 when l + 1 is past the list's end.
float blendedSlope(const std::vector<float>& slopes, int l, float w) {
    const auto next = static_cast<std::size_t>(l) + 1;
    if (next >= slopes.size())
        return 0.0f;
    return (1.0f - w) * slopes[next - 1] + w * slopes[next];
}

struct NearestSegment {
    float distanceSquared = std::numeric_limits<float>::max();
    int segment = 0;
    float t = 0.0f;
};

// Segments lo .. hi in order; a strictly nearer one replaces the best (ties keep the earlier).
void searchSegments(const std::vector<Vec3f>& points, const Vec3f& x, int lo, int hi,
                    NearestSegment& best) {
    const int last = static_cast<int>(points.size()) - 2;
    for (int j = lo; j <= hi; ++j) {
        const Vec3f& a = points[static_cast<std::size_t>(j)];
        const Vec3f d = points[static_cast<std::size_t>(j) + 1] - a;
        // The floor on the divisor keeps a zero-length segment from dividing by zero: d is 0, so t
        // is 0 and the distance is measured to a.
        float t = dot(x - a, d) / std::max(lengthSquared(d), 1e-20f);
        // The end segments reach ten of their lengths beyond the spine.
        const float lower = j == 0 ? -10.0f : 0.0f;
        // With a single segment j is both 0 and last, so t may run from -10 to 10.
        const float upper = j == last ? 10.0f : 1.0f;
        t = std::clamp(t, lower, upper);
        const float distanceSquared = lengthSquared(x - (a + d * t));
        if (distanceSquared < best.distanceSquared)
            best = {distanceSquared, j, t};
    }
}

NearestSegment nearestSegment(const std::vector<Vec3f>& points, const Vec3f& x, int hint) {
    const int last = static_cast<int>(points.size()) - 2;
    int lo = 0;
    int hi = last;
    if (hint >= 0) {
        lo = std::max(hint - kHintReach, 0);
        hi = hint >= last - kHintReach ? last : hint + kHintReach; // no overflow near INT_MAX
    }
    NearestSegment best;
    // Starting at lo matters for a stale hint: with last = 5 and hint = 20 the window is 17 .. 5,
    // the loop does nothing, and the segment still equal to lo triggers the full search below.
    best.segment = lo;
    searchSegments(points, x, lo, hi, best);
    // A best on the border may have a nearer neighbour just outside. The second search continues
    // from best, so at equal distance the window's segment stays, even against an earlier one.
    const bool onBorder = best.segment == lo || best.segment == hi;
    if (hint >= 0 && onBorder && (lo > 0 || hi < last))
        searchSegments(points, x, 0, last, best);
    // A window past the spine's end that found nothing (a point that is not finite).
    if (best.segment > last) {
        best.segment = last;
        best.t = 0.0f;
    }
    return best;
}

} // namespace

FoldedFrame foldedFrame(const CardSpine& spine, float foldOffset, float offset, int segment,
                        float weight, const Vec3f& side, const Vec3f& normal) {
    // Both slopes measure the rise from the fold toward an edge. On the negative half that rise
    // runs against side, hence the minus sign.
    const float slope = offset >= foldOffset
                            ? blendedSlope(spine.foldSlopesPositive, segment, weight)
                            : -blendedSlope(spine.foldSlopesNegative, segment, weight);
    return {normalized(side + normal * slope), normalized(normal - side * slope)};
}

CardProjection projectOntoCard(const CardMesh::Card& card, const Vec3f& point, int& segmentHint) {
    const CardSpine spine = cardSpine(card);
    const std::vector<Vec3f>& p = spine.points;
    if (p.size() < 2) {
        segmentHint = -1;
        return {};
    }
    const NearestSegment nearest = nearestSegment(p, point, segmentHint);
    const int l = nearest.segment;
    const auto a = static_cast<std::size_t>(l);
    const float t = nearest.t;
    segmentHint = l;
    // Beyond the ends the frame stays that of the end point.
    const float w = std::clamp(t, 0.0f, 1.0f);
    CardProjection r;
    r.side = normalized(spine.sides[a] * (1.0f - w) + spine.sides[a + 1] * w);
    r.normal = normalized(spine.normals[a] * (1.0f - w) + spine.normals[a + 1] * w);
    r.tangent = normalized(p[a + 1] - p[a]);
    r.width = std::max(1e-9f, (1.0f - w) * spine.widths[a] + w * spine.widths[a + 1]);
    r.cardWidth = cardWidth(card);
    // Uses the unclamped t, so past an end the foot point slides along the extended segment. With
    // 5 points, l = 3 and t = 2, v becomes 5 / 4 = 1.25.
    const Vec3f q = p[a] + (p[a + 1] - p[a]) * t;
    r.offset = dot(point - q, r.side);
    r.u = r.offset / r.cardWidth + 0.5f;
    r.depth = dot(point - q, r.normal);
    r.v = (static_cast<float>(l) + t) / static_cast<float>(p.size() - 1);
    if (card.folded) {
        const float k = card.foldOffset;
        const FoldedFrame half = foldedFrame(spine, k, r.offset, l, w, r.side, r.normal);
        // Measured from the fold line, which both halves share. It needs the flat side, so it
        // comes before r.side is replaced; u and offset stay flat measures.
        r.depth = dot(point - q - r.side * k, half.normal);
        r.side = half.side;
        r.normal = half.normal;
    }
    return r;
}

float distanceTo(const CardMesh::Card& card, float spineLength, const Vec3f& point,
                 int& segmentHint) {
    const CardProjection r = projectOntoCard(card, point, segmentHint);
    const float ratio = r.offset / r.width;
    const float lateral = std::max(std::fabs(ratio) - 0.5f, 0.0f) * r.width;
    const float beyond = r.v < 0.0f ? -r.v : (r.v > 1.0f ? r.v - 1.0f : 0.0f);
    const float along = beyond * spineLength;
    // The same parabola as the bowed row vertices: curvature times half the width at the spine,
    // falling to 0 at ratio -0.5 and 0.5.
    const float bow = std::fabs(ratio) <= 0.5f
                          ? (1.0f - 4.0f * ratio * ratio) * (card.curvature * 0.5f * r.width)
                          : 0.0f;
    const float above = r.depth - bow;
    return std::sqrt(along * along + lateral * lateral + above * above);
}

} // namespace velloran
