/*
 * Triangles are projected to pixels as they are added and held until finish(), which rasterises
 * them in bands of two block rows and reduces the pixels to one farthest depth per block. hides()
 * projects a line with the same matrix and compares its nearer end with the blocks under its
 * bounding box. Cover that is missing or uncertain leaves a block uncounted, and a line over such
 * a block is not hidden. Calls go addTriangles(), finish(), then hides().
 */
#include "display/SurfaceDepth.h"

#include "display/detail/strandChunks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velloran {
namespace {

// Marks an uncovered pixel and an uncounted block alike: infinity loses to any depth in a pixel's
// min, wins a block's max and fails the comparison in hides().
constexpr float none = std::numeric_limits<float>::infinity();
// Behind by this share of the line's distance: far above the depth buffer's steps and the
// difference between this arithmetic and the rasteriser's.
constexpr float behindShare = 1e-3f;

} // namespace

SurfaceDepth::SurfaceDepth(const std::array<float, 16>& viewProjection, int width, int height)
    : matrix_(viewProjection), width_(std::max(width, 0)), height_(std::max(height, 0)) {
    // Rounds up, so a partial block at the right or bottom has a slot: 20 pixels give (20 + 7) / 8
    // = 3 blocks.
    blocksWide_ = (width_ + blockPixels - 1) / blockPixels;
    blocksHigh_ = (height_ + blockPixels - 1) / blockPixels;
}

SurfaceDepth::Projected SurfaceDepth::project(const Vec3f& p) const {
    // The matrix row for clip z is left out, since depth here is cw. y is flipped so that row 0 is
    // the top. A cw of 0 gives infinite or NaN positions, which callers must reject.
    const std::array<float, 16>& m = matrix_;
    const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return {(cx / cw * 0.5f + 0.5f) * float(width_), (0.5f - cy / cw * 0.5f) * float(height_), cw};
}

float SurfaceDepth::signedArea(const std::array<Projected, 3>& v) {
    return (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
}

void SurfaceDepth::addTriangles(const std::vector<float>& positions,
                                const std::vector<uint32_t>& indices) {
    const std::size_t points = positions.size() / 3;
    std::vector<Projected> projected(points);
    for (std::size_t k = 0; k < points; ++k)
        projected[k] = project({positions[3 * k], positions[3 * k + 1], positions[3 * k + 2]});
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] >= points || indices[t + 1] >= points || indices[t + 2] >= points)
            continue;
        const std::array<Projected, 3> v = {projected[indices[t]], projected[indices[t + 1]],
                                            projected[indices[t + 2]]};
        // A triangle with a corner at or behind the eye is dropped whole, not clipped: that can
        // lose cover but not invent it. A zero area would make rasterise() divide by zero.
        const bool ahead = v[0].w > 0.0f && v[1].w > 0.0f && v[2].w > 0.0f;
        const float area = signedArea(v);
        if (ahead && std::isfinite(area) && area != 0.0f)
            triangles_.push_back(v);
    }
}

void SurfaceDepth::rasterise(const std::array<Projected, 3>& v, int firstRow, int endRow,
                             std::vector<float>& pixels) const {
    // Clamping comes before the cast because converting a float outside int's range is undefined.
    const auto clampTo = [](float value, int low, int high) {
        return int(std::clamp(value, float(low), float(high)));
    };
    const int y0 = clampTo(std::floor(std::min({v[0].y, v[1].y, v[2].y})), firstRow, endRow);
    const int y1 = clampTo(std::ceil(std::max({v[0].y, v[1].y, v[2].y})), firstRow, endRow);
    if (y0 >= y1)
        return;
    const int x0 = clampTo(std::floor(std::min({v[0].x, v[1].x, v[2].x})), 0, width_);
    const int x1 = clampTo(std::ceil(std::max({v[0].x, v[1].x, v[2].x})), 0, width_);
    // Dividing by the signed area makes the three weights positive inside for either winding, and
    // they sum to 1.
    const float inverseArea = 1.0f / signedArea(v);
    // 1 / w is linear over the screen: the depth at a pixel centre is the inverse of its blend.
    const float inverseW[3] = {1.0f / v[0].w, 1.0f / v[1].w, 1.0f / v[2].w};
    // Each edge's own function: two triangles sharing an edge get it exactly negated, so a
    // centre on that edge falls in one of them at least.
    const auto edge = [](const Projected& a, const Projected& b, float cx, float cy) {
        return (a.x - cx) * (b.y - cy) - (b.x - cx) * (a.y - cy);
    };
    for (int py = y0; py < y1; ++py) {
        const float cy = float(py) + 0.5f;
        float* row = pixels.data() + std::size_t(py - firstRow) * std::size_t(width_);
        for (int px = x0; px < x1; ++px) {
            const float cx = float(px) + 0.5f;
            const float b0 = edge(v[1], v[2], cx, cy) * inverseArea;
            const float b1 = edge(v[2], v[0], cx, cy) * inverseArea;
            const float b2 = edge(v[0], v[1], cx, cy) * inverseArea;
            if (b0 < 0.0f || b1 < 0.0f || b2 < 0.0f)
                continue;
            // Midway between corners at w 1 and 3 this gives 1 / (0.5 + 0.1667) = 1.5, where
            // blending w itself would give 2.
            const float w = 1.0f / (b0 * inverseW[0] + b1 * inverseW[1] + b2 * inverseW[2]);
            if (w > 0.0f)
                row[px] = std::min(row[px], w);
        }
    }
}

void SurfaceDepth::finish() {
    blocks_.assign(std::size_t(blocksWide_) * std::size_t(blocksHigh_), none);
    if (triangles_.empty() || width_ == 0 || height_ == 0)
        return;
    // A block's farthest depth over its pixels and the ring around them, so that each pixel
    // counts with its eight neighbours: a band of block rows rasterises those rows and one more
    // either side.
    const int bands = (blocksHigh_ + 1) / 2;
    const auto rowsOf = [&](int band) {
        const int firstBlockRow = band * 2;
        return std::pair{std::max(0, firstBlockRow * blockPixels - 1),
                         std::min(height_, (firstBlockRow + 2) * blockPixels + 1)};
    };
    // Each band's triangles, by a counting sort on the bands their rows reach.
    const auto bandRange = [&](const std::array<Projected, 3>& v) {
        // Band b rasterises rows 16b - 1 to 16b + 16; a row to spare either way.
        const float top = std::min({v[0].y, v[1].y, v[2].y}) - 2.0f;
        const float bottom = std::max({v[0].y, v[1].y, v[2].y}) + 2.0f;
        const float rows = float(2 * blockPixels);
        // A triangle spanning y 10 to 15.5 touches row 15, which band 1 also needs: top gives
        // floor(8 / 16) = 0 and bottom floor(17.5 / 16) + 1 = 2, so it goes to bands 0 and 1.
        return std::pair{int(std::clamp(std::floor(top / rows), 0.0f, float(bands))),
                         int(std::clamp(std::floor(bottom / rows) + 1.0f, 0.0f, float(bands)))};
    };
    // Counts go in one slot late, so that after the running sum starts[b] to starts[b + 1] bounds
    // band b's part of inBand.
    std::vector<uint32_t> starts(std::size_t(bands) + 1, 0);
    for (const std::array<Projected, 3>& triangle : triangles_) {
        const auto [first, end] = bandRange(triangle);
        for (int band = first; band < end; ++band)
            ++starts[std::size_t(band) + 1];
    }
    for (int band = 0; band < bands; ++band)
        starts[std::size_t(band) + 1] += starts[std::size_t(band)];
    std::vector<uint32_t> inBand(starts.back());
    std::vector<uint32_t> cursor(starts.begin(), starts.end() - 1);
    for (uint32_t t = 0; t < triangles_.size(); ++t) {
        const auto [first, end] = bandRange(triangles_[t]);
        for (int band = first; band < end; ++band)
            inBand[cursor[std::size_t(band)]++] = t;
    }
    detail::forStrandChunks(
        0, uint64_t(bands),
        [&](uint64_t b, uint64_t e) {
            // One buffer serves all bands of a chunk; assign() resets it to none, which the min in
            // rasterise() relies on. Bands write different blocks.
            std::vector<float> pixels;
            for (uint64_t band = b; band < e; ++band) {
                const int firstBlockRow = int(band) * 2;
                const int endBlockRow = std::min(blocksHigh_, firstBlockRow + 2);
                const auto [firstRow, endRow] = rowsOf(int(band));
                pixels.assign(std::size_t(endRow - firstRow) * std::size_t(width_), none);
                for (uint32_t k = starts[band]; k < starts[band + 1]; ++k)
                    rasterise(triangles_[inBand[k]], firstRow, endRow, pixels);
                for (int by = firstBlockRow; by < endBlockRow; ++by)
                    for (int bx = 0; bx < blocksWide_; ++bx) {
                        const int xs = bx * blockPixels - 1, xe = (bx + 1) * blockPixels + 1;
                        const int ys = by * blockPixels - 1, ye = (by + 1) * blockPixels + 1;
                        // The ring would leave the viewport, so blocks along its border keep none
                        // even when covered.
                        if (xs < 0 || ys < 0 || xe > width_ || ye > height_)
                            continue;
                        // Stored depths are above 0, so 0 is a neutral start; one uncovered pixel
                        // makes the maximum infinite and ends the scan after its row.
                        float farthest = 0.0f;
                        for (int y = ys; y < ye && farthest != none; ++y) {
                            const float* row =
                                pixels.data() + std::size_t(y - firstRow) * std::size_t(width_);
                            for (int x = xs; x < xe; ++x)
                                farthest = std::max(farthest, row[x]);
                        }
                        blocks_[std::size_t(by) * std::size_t(blocksWide_) + std::size_t(bx)] =
                            farthest;
                    }
            }
        },
        1);
    // A second finish() would start from the triangles added since this one, not from the earlier
    // blocks.
    triangles_.clear();
    triangles_.shrink_to_fit();
}

bool SurfaceDepth::hides(const Vec3f& a, const Vec3f& b) const {
    if (blocks_.empty())
        return false;
    const Projected pa = project(a);
    const Projected pb = project(b);
    // Along the line w lies between its ends'.
    const float nearest = std::min(pa.w, pb.w);
    // The sum turns non-finite as soon as one coordinate is, so a single test covers all four.
    if (!(nearest > 0.0f) || !std::isfinite(pa.x + pa.y + pb.x + pb.y))
        return false;
    // A pixel's reach either side of the line.
    const float left = std::min(pa.x, pb.x) - 1.0f, right = std::max(pa.x, pb.x) + 1.0f;
    const float top = std::min(pa.y, pb.y) - 1.0f, bottom = std::max(pa.y, pb.y) + 1.0f;
    // Also keeps the block indices below in range, as int(right) is at most width_ - 1.
    if (left < 0.0f || top < 0.0f || right >= float(width_) || bottom >= float(height_))
        return false;
    const int bx0 = int(left) / blockPixels, bx1 = int(right) / blockPixels;
    const int by0 = int(top) / blockPixels, by1 = int(bottom) / blockPixels;
    // With the nearer end at w 10.01 the limit is 10: each block's farthest depth must be 10 or
    // less.
    const float limit = nearest / (1.0f + behindShare);
    // The whole bounding box is tested, so a diagonal line can count as visible because of blocks
    // it does not cross.
    for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx)
            if (!(blocks_[std::size_t(by) * std::size_t(blocksWide_) + std::size_t(bx)] <= limit))
                return false;
    return true;
}

} // namespace velloran
