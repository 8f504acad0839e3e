/*
 * Turns a layer's weight and its times in seconds into the whole numbers its row shows.
 */
#include "app/panels/correctiveRowValues.h"

#include "app/panels/nearestFrame.h"
#include "guides/Correctives.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {

long weightPercent(float weight) { return std::lround(weight * 100.0f); }

CorrectiveSpan correctiveSpan(const CorrectiveLayer& layer, double fps) {
    CorrectiveSpan span;
    span.keys = layer.weightCurve.size();
    span.allFrames = layer.holdBefore && layer.holdAfter;
    span.frame = nearestFrame(layer.time, fps);
    // Fades of 0.25 s and 0.5 s at 24 fps count as 12 frames.
    span.fadeFrames = nearestFrame(std::max(layer.fadeIn, layer.fadeOut), fps);
    return span;
}

} // namespace velloran::app
