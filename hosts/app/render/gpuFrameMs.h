#pragma once

class QRhi;

namespace velloran::app {

// Keeps the GPU time QRhi reports for the frames of `rhi` from now on; once per QRhi, until it is
// destroyed.
void watchGpuFrameTime(QRhi* rhi);

// The GPU milliseconds of rhi's last frame that reported one; 0 when none did (Qt 6.4's OpenGL
// back end reports none) or rhi is not watched. Never a guess.
double gpuFrameMs(const QRhi* rhi);

} // namespace velloran::app
