/*
 * Turns a view's drawn arrows and its painted direction image into one list of points with unit
 * directions on the width x height grid. Arrows are scaled to that grid and cut into steps of
 * about a pixel; a painted image is resized to it when needed and read through the local shape and
 * brightness of its strokes. Arrow samples come first in the list.
 */
#include "reference/flowArrowSamples.h"

#include "reference/ReferenceView.h"
#include "reference/resizeImage.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

void addArrowSamples(const FlowArrow& arrow, float scale, std::vector<FlowArrowSample>& out) {
    for (std::size_t i = 1; i < arrow.points.size(); ++i) {
        const float ax = arrow.points[i - 1].x * scale, ay = arrow.points[i - 1].y * scale;
        const float ex = arrow.points[i].x * scale - ax, ey = arrow.points[i].y * scale - ay;
        const float g = std::sqrt(ex * ex + ey * ey);
        // Repeated points have no direction and would divide by zero below.
        if (g < 1e-6f)
            continue;
        // Samples sit at the middle of equal steps no longer than a pixel: a length of 2.5 gives 3
        // samples, at t = 1/6, 1/2 and 5/6.
        const int n = std::max(1, static_cast<int>(std::ceil(g)));
        for (int j = 0; j < n; ++j) {
            const float t = (static_cast<float>(j) + 0.5f) / static_cast<float>(n);
            out.push_back({ax + t * ex, ay + t * ey, ex / g, ey / g,
                           static_cast<uint8_t>(arrow.directed ? 1 : 0)});
        }
    }
}

float colourMean(const RefImage& image, int x, int y) {
    return (image.at(x, y, 0) + image.at(x, y, 1) + image.at(x, y, 2)) / 3.0f;
}

void addPaintedSamples(const RefImage& painted, std::vector<FlowArrowSample>& out) {
    const int width = painted.width, height = painted.height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (painted.at(x, y, 3) < 0.5f)
                continue;
            const float centre = colourMean(painted, x, y);
            // a, b and c are second moments of the painted offsets around the pixel; gx and gy sum
            // the offsets weighted by brightness difference, and s is the largest size that sum
            // could reach along any axis.
            float a = 0.0f, b = 0.0f, c = 0.0f, gx = 0.0f, gy = 0.0f, s = 0.0f;
            float lowest = 0.0f, highest = 0.0f;
            int count = 0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (dx * dx + dy * dy > 16 || nx < 0 || ny < 0 || nx >= width || ny >= height ||
                        painted.at(nx, ny, 3) < 0.5f)
                        continue;
                    const float l = colourMean(painted, nx, ny);
                    const float w = l - centre;
                    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
                    a += fx * fx;
                    b += fy * fy;
                    c += fx * fy;
                    gx += fx * w;
                    gy += fy * w;
                    s += std::sqrt(fx * fx + fy * fy) * std::fabs(w);
                    lowest = count == 0 ? l : std::min(lowest, l);
                    highest = count == 0 ? l : std::max(highest, l);
                    ++count;
                }
            // The pixel itself is counted, so at least three painted neighbours are needed.
            if (count <= 3)
                continue;
            // Main axis of the painted neighbourhood. A horizontal row has b = c = 0, giving theta
            // 0 and (1, 0); a vertical one gives theta pi and, after halving, (0, 1). The sign is
            // still arbitrary here.
            const float theta = std::atan2(2.0f * c, a - b);
            float ux = std::cos(theta / 2.0f), uy = std::sin(theta / 2.0f);
            uint8_t directed = 0;
            // Brightness settles the sign: the stroke points towards its brighter end when the
            // change along the axis exceeds 30% of s. Otherwise the sample stays an undirected
            // axis.
            if (highest - lowest > 0.05f && s > 1e-9f) {
                const float q = ux * gx + uy * gy;
                if (std::fabs(q) > 0.3f * s) {
                    directed = 1;
                    if (q < 0.0f) {
                        ux = -ux;
                        uy = -uy;
                    }
                }
            }
            out.push_back(
                {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, ux, uy, directed});
        }
}

} // namespace

std::vector<FlowArrowSample> flowArrowSamples(const ReferenceView& view, float scale, int width,
                                              int height) {
    std::vector<FlowArrowSample> out;
    for (const FlowArrow& arrow : view.flowArrows)
        addArrowSamples(arrow, scale, out);
    const RefImage& painted = view.directionImage;
    // Four channels are required because the fourth decides which pixels count as painted.
    if (!painted.empty() && painted.channels == 4) {
        if (painted.width == width && painted.height == height)
            addPaintedSamples(painted, out);
        else
            addPaintedSamples(resizeImage(painted, width, height), out);
    }
    return out;
}

} // namespace velloran
