/*
 * Turns the orbit camera into the matrix that brushes work with, using the identity as projection
 * base.
 */
#include "app/render/CameraToolView.h"

#include "app/render/OrbitCamera.h"

#include <array>

namespace velloran::app {

ToolView viewProjection(const OrbitCamera& camera, int width, int height) {
    if (width <= 0 || height <= 0)
        return ToolView();
    const QMatrix4x4 m =
        camera.projection(static_cast<float>(width) / static_cast<float>(height), QMatrix4x4()) *
        camera.view();
    std::array<double, 16> matrix{};
    const float* columnMajor = m.constData();
    // Qt stores columns one after another, so element 4 is row 0 of column 1; that order is kept.
    for (int i = 0; i < 16; ++i)
        matrix[i] = columnMajor[i];
    return ToolView(matrix, width, height);
}

} // namespace velloran::app
