/*
 * Carries points between world space and pixels with a matrix and its inverse. Only the
 * constructor ties the two together, so writing to the public matrix later leaves the inverse as
 * it was. Both directions divide by w, and each guards that division first.
 */
#include "brush/ViewProjection.h"

#include "brush/detail/invertMatrix.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {
namespace {

struct Clip {
    double x, y, z, w;
};

Clip transform(const std::array<double, 16>& m, double x, double y, double z, double w) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
            m[2] * x + m[6] * y + m[10] * z + m[14] * w,
            m[3] * x + m[7] * y + m[11] * z + m[15] * w};
}

// A w of practically zero means a point at infinity; the output is then left untouched.
bool homogeneousPoint(const Clip& c, Vec3f* out) {
    if (std::fabs(c.w) < 1e-300)
        return false;
    *out = {static_cast<float>(c.x / c.w), static_cast<float>(c.y / c.w),
            static_cast<float>(c.z / c.w)};
    return true;
}

} // namespace

ViewProjection::ViewProjection(const std::array<double, 16>& m, double w, double h)
    : matrix(m), width(w), height(h), hasSize(w > 0.0 && h > 0.0) {
    invertible = detail::invertMatrix(matrix, inverse);
}

bool ViewProjection::unproject(float x, float y, Vec3f* nearPoint, Vec3f* farPoint) const {
    if (!hasSize || !invertible)
        return false;
    // Maps pixels to -1..1: in a view 800 wide, x = 200 gives 200 / 800 * 2 - 1 = -0.5. Clip
    // depths -1 and 1 below are the near and far planes.
    const double ndcX = double(x) / width * 2.0 - 1.0;
    const double ndcY = double(y) / height * 2.0 - 1.0;
    return homogeneousPoint(transform(inverse, ndcX, ndcY, -1.0, 1.0), nearPoint) &&
           homogeneousPoint(transform(inverse, ndcX, ndcY, 1.0, 1.0), farPoint);
}

bool ViewProjection::projectPixel(const Vec3f& p, int32_t* x, int32_t* y) const {
    const Clip c = transform(matrix, p.x, p.y, p.z, 1.0);
    // The w test comes first so the bounds compare against a positive number. The edges count as
    // inside: 800 pixels wide, x runs from 0 to 800 inclusive.
    if (c.w <= 1e-9 || std::fabs(c.x) > c.w || std::fabs(c.y) > c.w || std::fabs(c.z) > c.w)
        return false;
    *x = static_cast<int32_t>((c.x / c.w * 0.5 + 0.5) * width);
    *y = static_cast<int32_t>((c.y / c.w * 0.5 + 0.5) * height);
    return true;
}

bool projectBox(const ViewProjection& view, const Vec3f& a, const Vec3f& b, ScreenRect* rect) {
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks a or b for one axis: i = 5 (binary 101) gives (b.x, a.y, b.z). The
        // two corners need not be sorted.
        const Vec3f corner{(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z};
        float x = 0.0f;
        float y = 0.0f;
        if (!view.project(corner, &x, &y))
            return false;
        // The first corner seeds the rectangle, so whatever the caller had in it does not widen
        // the result.
        if (i == 0) {
            *rect = {x, y, x, y};
            continue;
        }
        rect->minX = std::min(rect->minX, x);
        rect->minY = std::min(rect->minY, y);
        rect->maxX = std::max(rect->maxX, x);
        rect->maxY = std::max(rect->maxY, y);
    }
    return true;
}

// The inverse and both flags follow from the matrix and size at construction, so they are not
// hashed.
uint64_t viewKey(const ViewProjection& view) {
    uint64_t h = 0x8c20114765279cf1;
    for (const double entry : view.matrix)
        h = hashCombine(h, entry);
    h = hashCombine(h, view.width);
    return hashCombine(h, view.height);
}

} // namespace velloran
