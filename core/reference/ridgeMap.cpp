/*
 * Measures curvature at each interior pixel with finite differences and turns the eigenvalues of
 * that 2 x 2 Hessian into a line strength. The eigenvector of the larger curvature points across
 * the line; a quarter turn from it gives the stored angle. Candidates are then checked against the
 * raster on both sides. The angle is written even where the strength ends up 0.
 */
#include "reference/ridgeMap.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

RidgeMap ridgeMap(const std::vector<float>& image, int width, int height) {
    RidgeMap map;
    map.strength.assign(image.size(), 0.0f);
    map.angle.assign(image.size(), 0.0f);
    // Without an interior pixel there is no full 3 x 3 neighbourhood, so both maps stay zero.
    if (width < 3 || height < 3)
        return map;
    const auto at = [&](int x, int y) {
        return image[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)];
    };
    // Each row writes only its own pixels of the maps, so rows need no locking.
    parallelFor(
        1, static_cast<std::size_t>(height - 1),
        [&](std::size_t row) {
            const int y = static_cast<int>(row);
            for (int x = 1; x < width - 1; ++x) {
                const float c = at(x, y);
                const float ixx = at(x - 1, y) - 2.0f * c + at(x + 1, y);
                const float iyy = at(x, y - 1) - 2.0f * c + at(x, y + 1);
                const float ixy =
                    (at(x + 1, y + 1) - at(x - 1, y + 1) - at(x + 1, y - 1) + at(x - 1, y - 1)) /
                    4.0f;
                const float m = 0.5f * (ixx + iyy);
                const float half = 0.5f * (ixx - iyy);
                const float l = std::sqrt(half * half + ixy * ixy);
                // The eigenvalues are m + l and m - l; the larger in magnitude is the curvature
                // across the line.
                const float l1 = m + l, l2 = m - l;
                const bool firstBig = std::fabs(l1) >= std::fabs(l2);
                const float big = firstBig ? l1 : l2;
                const float small = firstBig ? l2 : l1;
                // A round spot curves both ways and drops out: curvatures -4 and -3 give 4 - 6,
                // clamped to 0.
                float strength = std::max(0.0f, std::fabs(big) - 2.0f * std::fabs(small));
                float nx = ixy, ny = big - ixx;
                // With ixy = 0 and big = ixx, as on a vertical line, the first row of the matrix
                // gives no vector, so the second row is used.
                if (std::fabs(big - ixx) + std::fabs(ixy) < 1e-9f) {
                    nx = big - iyy;
                    ny = ixy;
                }
                const std::size_t p =
                    row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
                map.angle[p] = std::atan2(ny, nx) + 0.5f * std::numbers::pi_v<float>;
                const float n = std::sqrt(nx * nx + ny * ny);
                if (strength > 0.0f && n > 1e-9f) {
                    const float ux = nx / n, uy = ny / n;
                    const auto side = [&](float s) {
                        const int sx = std::clamp(static_cast<int>(std::round(x + s * 2.0f * ux)),
                                                  0, width - 1);
                        const int sy = std::clamp(static_cast<int>(std::round(y + s * 2.0f * uy)),
                                                  0, height - 1);
                        return at(sx, sy) - c;
                    };
                    const float d1 = side(1.0f), d2 = side(-1.0f);
                    const float lo = std::min(std::fabs(d1), std::fabs(d2));
                    const float hi = std::max(std::fabs(d1), std::fabs(d2));
                    // Both sides must differ from the centre with the same sign, which rejects
                    // step edges, and by similar amounts: 10 and 4 pass, 10 and 3 do not.
                    if (!(d1 * d2 > 0.0f && lo >= 0.35f * hi))
                        strength = 0.0f;
                }
                map.strength[p] = strength;
            }
        },
        16);
    return map;
}

} // namespace velloran
