#pragma once

#include <cstddef>

namespace velloran {
struct CorrectiveLayer;
} // namespace velloran

namespace velloran::app {

// The weight in percent as the layer tree shows it: the weight times 100 in single precision,
// halves away from zero (0.125 gives 13).
long weightPercent(float weight);

// What a layer's Frames cell tells: its key count when it has a weight curve, else whether it
// holds over every frame, else the frame it is full at and the frames its longer fade spans.
struct CorrectiveSpan {
    std::size_t keys = 0;
    bool allFrames = false;
    long frame = 0;
    long fadeFrames = 0;
};

CorrectiveSpan correctiveSpan(const CorrectiveLayer& layer, double fps);

} // namespace velloran::app
