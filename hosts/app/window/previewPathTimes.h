#pragma once

namespace velloran::app {

// What the window timed, on the device at hand, of the two paths a dragged value takes to the
// screen: a frame the GPU preview's kernels drew, and the CPU's evaluation of the same change
// when the drag's value was committed, with a frame drawn without the preview.
struct PreviewPathTimes {
    // A CPU rasteriser runs the preview's kernels on the cores the CPU path evaluates on.
    bool softwareRasteriser = false;
    double previewFrameMs = 0.0; // the last frame the preview drew; 0 before one
    double cpuEvaluateMs = 0.0;  // the commit after it, evaluated on the CPU; 0 before one
    double plainFrameMs = 0.0;   // the last frame drawn without the preview
};

// Whether the GPU preview is slower than the CPU path here: as timed once both paths ran (the
// preview's frame against the CPU's evaluation and a plain frame), else on a CPU rasteriser.
bool previewSlowerThanCpu(const PreviewPathTimes& times);

} // namespace velloran::app
