/*
 * Computes how far each mesh point, seen through a pinhole camera, lands from its image position,
 * two points per step and an odd last one alone. The constructor copies the pairs into columns,
 * rotate fills the turned columns from them, and project moves these by the translation, divides
 * by depth and subtracts the image positions. project uses whatever the last rotate left, so
 * rotate must come first and again after each change of rotation. When only translation or focal
 * length changes, project alone is enough.
 */
#include "reference/detail/ResidualKernel.h"

#include "reference/detail/Double2.h"

namespace velloran::detail {
namespace {

// A point must lie deeper than this to be projected. Any other, also one with a NaN depth, gets
// the penalty for both residuals.
constexpr double inFrontDepth = 1e-12;

} // namespace

ResidualKernel::ResidualKernel(const ResectionProblem& problem)
    : centerX_(problem.centerX), centerY_(problem.centerY), penalty_(problem.behindPenalty) {
    const std::size_t n = problem.pairs.size();
    // The turned columns get their size here too, because rotate writes them by index and never
    // resizes.
    for (std::vector<double>* column :
         {&x_, &y_, &z_, &imageX_, &imageY_, &turnedX_, &turnedY_, &turnedZ_})
        column->resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PointPair& pair = problem.pairs[i];
        x_[i] = pair.meshPoint.x;
        y_[i] = pair.meshPoint.y;
        z_[i] = pair.meshPoint.z;
        imageX_[i] = pair.imageX;
        imageY_[i] = pair.imageY;
    }
}

// Both loops read everything through locals: the stores go through double pointers, which the
// compiler must otherwise assume to change the members and the arguments.
void ResidualKernel::rotate(const Mat3d& r) {
    const std::size_t n = x_.size();
    const double* x = x_.data();
    const double* y = y_.data();
    const double* z = z_.data();
    double* turned[3] = {turnedX_.data(), turnedY_.data(), turnedZ_.data()};
    for (int row = 0; row < 3; ++row) {
        const double r0 = r[row][0];
        const double r1 = r[row][1];
        const double r2 = r[row][2];
        const Double2 c0 = broadcast2(r0);
        const Double2 c1 = broadcast2(r1);
        const Double2 c2 = broadcast2(r2);
        double* out = turned[row];
        std::size_t i = 0;
        // Written as i + 1 < n because n - 1 would wrap for an empty problem. With five points the
        // pairs start at 0 and 2, and the loop below takes the fifth.
        for (; i + 1 < n; i += 2)
            store2(out + i, c0 * load2(x + i) + c1 * load2(y + i) + c2 * load2(z + i));
        for (; i < n; ++i)
            out[i] = r0 * x[i] + r1 * y[i] + r2 * z[i];
    }
}

// `residuals` needs room for residualCount() values; its size is not checked.
void ResidualKernel::project(const Vec3d& t, double f, std::span<double> residuals) const {
    const std::size_t n = x_.size();
    const double* turnedX = turnedX_.data();
    const double* turnedY = turnedY_.data();
    const double* turnedZ = turnedZ_.data();
    const double* imageX = imageX_.data();
    const double* imageY = imageY_.data();
    double* out = residuals.data();
    const double tx = t.x;
    const double ty = t.y;
    const double tz = t.z;
    const double centerX = centerX_;
    const double centerY = centerY_;
    const double penalty = penalty_;
    const Double2 focal2 = broadcast2(f);
    const Double2 penalty2 = broadcast2(penalty);
    const Double2 tx2 = broadcast2(tx);
    const Double2 ty2 = broadcast2(ty);
    const Double2 tz2 = broadcast2(tz);
    const Double2 centerX2 = broadcast2(centerX);
    const Double2 centerY2 = broadcast2(centerY);
    const Double2 depth2 = broadcast2(inFrontDepth);
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const Double2 cx = load2(turnedX + i) + tx2;
        const Double2 cy = load2(turnedY + i) + ty2;
        const Double2 cz = load2(turnedZ + i) + tz2;
        const Mask2 inFront = cz > depth2;
        // Both outcomes are computed for both lanes and the mask then picks, so the quotient of a
        // point behind the camera is computed but dropped.
        const Double2 rx =
            select(inFront, focal2 * cx / cz + centerX2 - load2(imageX + i), penalty2);
        const Double2 ry =
            select(inFront, focal2 * cy / cz + centerY2 - load2(imageY + i), penalty2);
        // Regroups the lanes from x0 x1 and y0 y1 to x0 y0 x1 y1, the layout the scalar loop
        // writes.
        store2(out + 2 * i, lowLanes(rx, ry));
        store2(out + 2 * i + 2, highLanes(rx, ry));
    }
    for (; i < n; ++i) {
        const double cx = turnedX[i] + tx;
        const double cy = turnedY[i] + ty;
        const double cz = turnedZ[i] + tz;
        const bool inFront = cz > inFrontDepth;
        // The product comes before the division, as in the paired loop. f * (cx / cz) could round
        // differently and make a point's residual depend on which loop handles it.
        out[2 * i] = inFront ? f * cx / cz + centerX - imageX[i] : penalty;
        out[2 * i + 1] = inFront ? f * cy / cz + centerY - imageY[i] : penalty;
    }
}

void ResidualKernel::residuals(const PinholeCamera& camera, std::span<double> out) {
    rotate(camera.rotation);
    project(camera.translation, camera.focalPx, out);
}

} // namespace velloran::detail
