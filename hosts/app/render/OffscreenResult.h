#pragma once

#include <QImage>
#include <QString>

namespace velloran::app {

// What an offscreen run gives back. A default result has a null image, zero times, no back-end
// name and 0 frames.
struct OffscreenResult {
    QImage image;            // the last frame, row 0 at the top; null when none was read back
    double msPerFrame = 0.0; // wall clock, CPU preparation to GPU idle
    double firstFrameMs = 0.0;
    double gpuMsPerFrame = 0.0; // 0 when the back end reports no GPU time
    QString backend;            // the QRhi's back-end name; empty without a QRhi
    int frames = 0;             // frames drawn successfully
};

} // namespace velloran::app
