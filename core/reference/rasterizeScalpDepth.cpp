/*
 * Draws projected triangles into a depth buffer, keeping the nearest surface, with rows split into
 * bands that run in parallel. Each band goes through all triangles but writes only its own rows,
 * so the threads share both buffers without locks. The depth buffer must be filled beforehand, as
 * new depths are only compared with what it holds.
 */
#include "reference/rasterizeScalpDepth.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

void drawBand(const ProjectedVertices& v, const std::vector<std::array<int32_t, 3>>& triangles,
              int width, int r0, int r1, std::vector<float>& depth,
              std::vector<uint8_t>* coverage) {
    for (const auto& t : triangles) {
        const std::size_t a = static_cast<std::size_t>(t[0]), b = static_cast<std::size_t>(t[1]),
                          c = static_cast<std::size_t>(t[2]);
        // A triangle with any unprojected corner is dropped whole, not clipped.
        if (!v.valid[a] || !v.valid[b] || !v.valid[c])
            continue;
        const float minY = std::min({v.y[a], v.y[b], v.y[c]});
        const float maxY = std::max({v.y[a], v.y[b], v.y[c]});
        const float minX = std::min({v.x[a], v.x[b], v.x[c]});
        const float maxX = std::max({v.x[a], v.x[b], v.x[c]});
        if (maxY < static_cast<float>(r0) - 0.5f || minY > static_cast<float>(r1) + 0.5f ||
            maxX < 0.0f || minX > static_cast<float>(width))
            continue;
        // Twice the signed area. Dividing the edge values by it makes the weights positive inside
        // for either winding, so both faces are drawn; near-zero areas are skipped because of that
        // division.
        const double area = (static_cast<double>(v.x[b]) - v.x[a]) * (v.y[c] - v.y[a]) -
                            (static_cast<double>(v.x[c]) - v.x[a]) * (v.y[b] - v.y[a]);
        if (std::fabs(area) < 1e-12)
            continue;
        const int y0 = std::max(r0, static_cast<int>(std::floor(minY)));
        // Stopping at r1 - 1 keeps neighbouring bands from writing the same row.
        const int y1 = std::min(static_cast<int>(std::ceil(maxY)), r1 - 1);
        const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
        const int x1 = std::min(static_cast<int>(std::ceil(maxX)), width - 1);
        const auto edge = [&](std::size_t p, std::size_t q, double px, double py) {
            return ((static_cast<double>(v.x[q]) - v.x[p]) * (py - v.y[p]) -
                    (static_cast<double>(v.y[q]) - v.y[p]) * (px - v.x[p])) /
                   area;
        };
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double wa = edge(b, c, px, py), wb = edge(c, a, px, py),
                             wc = edge(a, b, px, py);
                // The small tolerance lets triangles that share an edge overlap slightly, so
                // rounding leaves no pixel gaps between them.
                if (wa < -1e-4 || wb < -1e-4 || wc < -1e-4)
                    continue;
                // The inverse of depth, not depth itself, varies linearly across the image:
                // halfway between depths 1 and 3 the result is 1.5, not 2.
                const double inverse = wa / v.depth[a] + wb / v.depth[b] + wc / v.depth[c];
                const float z = static_cast<float>(1.0 / inverse);
                const std::size_t pixel =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x);
                depth[pixel] = std::min(depth[pixel], z);
                if (coverage)
                    (*coverage)[pixel] = 1;
            }
    }
}

} // namespace

void rasterizeScalpDepth(const ProjectedVertices& vertices,
                         const std::vector<std::array<int32_t, 3>>& triangles, int width,
                         int height, std::vector<float>& depth, std::vector<uint8_t>* coverage,
                         int bandHeight, int grain) {
    if (width < 1 || height < 1)
        return;
    const int band = std::max(1, bandHeight);
    // Rounds up so the last rows get a band: height 100 with band 32 gives 4 bands, the last
    // covering rows 96 to 99.
    const std::size_t bands = static_cast<std::size_t>((height + band - 1) / band);
    parallelFor(
        0, bands,
        [&](std::size_t i) {
            const int r0 = static_cast<int>(i) * band;
            drawBand(vertices, triangles, width, r0, std::min(height, r0 + band), depth, coverage);
        },
        static_cast<std::size_t>(std::max(grain, 1)));
}

} // namespace velloran
