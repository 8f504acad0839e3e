#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

// A conservative depth picture of opaque surfaces under one perspective view, for knowing that a
// line is hidden behind them before it is drawn. Triangles are rasterised at the view's pixels,
// their depth the clip w (the distance along the view); a pixel counts only where it and its
// eight neighbours are covered, so the rasteriser's own rounding at a silhouette cannot uncover
// what is judged hidden, and each block of blockPixels square keeps the farthest depth of its
// pixels, or none where one is not counted. The same for any thread count: a pixel keeps the
// nearest of its triangles whatever their order.
class SurfaceDepth {
public:
    static constexpr int blockPixels = 8;

    // viewProjection column-major, as the shaders take it, over a viewport of width x height
    // pixels; nothing is hidden until triangles are added and finished.
    SurfaceDepth(const std::array<float, 16>& viewProjection, int width, int height);

    // Triangles of xyz positions, three indices each; an index past the positions is skipped,
    // as is a triangle reaching the eye's plane.
    void addTriangles(const std::vector<float>& positions, const std::vector<uint32_t>& indices);
    // Rasterises the triangles on the pool, in bands of rows, and builds the blocks; only the
    // blocks are kept.
    void finish();

    // Whether every fragment of the line a-b (one pixel wide) lies behind the surfaces by a
    // thousandth of its distance at least. Thread-safe once finished.
    bool hides(const Vec3f& a, const Vec3f& b) const;

private:
    // A point's pixel position and clip w.
    struct Projected {
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
    };
    Projected project(const Vec3f& p) const;
    // Twice the signed screen area: its sign is the winding.
    static float signedArea(const std::array<Projected, 3>& triangle);
    void rasterise(const std::array<Projected, 3>& triangle, int firstRow, int endRow,
                   std::vector<float>& pixels) const;

    std::array<float, 16> matrix_;
    int width_ = 0;
    int height_ = 0;
    int blocksWide_ = 0;
    int blocksHigh_ = 0;
    std::vector<std::array<Projected, 3>> triangles_; // until finished
    std::vector<float> blocks_; // farthest counted depth, +infinity where any pixel is not
};

} // namespace velloran
