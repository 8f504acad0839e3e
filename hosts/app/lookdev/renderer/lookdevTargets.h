#pragma once

#include <QSize>

#include <array>

namespace velloran::app {

// The sizes of the look-dev render targets; LookdevRenderer::prepare, createTargets and
// releaseResources are defined beside them.

// Edges of the five deep opacity maps: the two last are drawn at half size.
inline constexpr std::array<int, 5> deepOpacityMapSizes{1024, 1024, 1024, 512, 512};
inline constexpr int shadowMapSize = 2048;

// The screen targets of a window: its pixel size times the scale clamped to [0.25, 2], each
// side rounded half away from zero and at least 1.
QSize screenTargetSize(QSize window, float resolutionScale);

} // namespace velloran::app
