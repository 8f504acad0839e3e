/*
 * Averages the matrix with its own inverse transpose until it settles, which keeps the rotation
 * and drives the stretch to one: a scale of 2 goes to 1.25, then 1.025.
 */
#include "reference/nearestRotation.h"

#include <algorithm>
#include <cmath>

namespace velloran {

Mat3d nearestRotation(const Mat3d& m) {
    Mat3d x = m;
    for (int step = 0; step < 50; ++step) {
        const Mat3d inverseTransposed = transpose(inverse(x));
        Mat3d next{};
        double change = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                next[i][j] = (x[i][j] + inverseTransposed[i][j]) / 2.0;
                change = std::max(change, std::abs(next[i][j] - x[i][j]));
            }
        x = next;
        if (change < 1e-14)
            break;
    }
    return x;
}

} // namespace velloran
