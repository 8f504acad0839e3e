#include "app/viewport/LinesSlices.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// Below this a step's time is mostly the pass's and the wait's own.
constexpr uint64_t timedStepSegments = 8192;
// The translucent pass's first step: its pipeline's compile and a token of its segments.
constexpr uint64_t freshTranslucentStepSegments = 1024;

} // namespace

uint64_t linesStepSegments(double msPerSegment, double stepMs) {
    if (!(stepMs > 0.0) || !(msPerSegment > 0.0))
        return 0;
    return std::max<uint64_t>(1, uint64_t(stepMs / msPerSegment));
}

uint64_t linesFrameStepSegments(uint64_t total, double msPerSegment, double stepMs) {
    if (!(double(total) * msPerSegment > 1.5 * stepMs))
        return 0;
    return linesStepSegments(msPerSegment, stepMs);
}

double nextMsPerSegment(double msPerSegment, uint64_t segments, double ms) {
    if (segments < timedStepSegments || !std::isfinite(ms) || !(ms > 0.0))
        return msPerSegment;
    return 0.5 * (msPerSegment + ms / double(segments));
}

uint64_t linesStepEnd(uint64_t from, uint64_t perStep, uint64_t total, uint64_t opaqueEnd,
                      bool translucentFresh) {
    const uint64_t end = std::min(total, from + perStep);
    if (!translucentFresh || opaqueEnd >= total)
        return end;
    if (from < opaqueEnd)
        return std::min(end, opaqueEnd);
    return std::min(end, from + freshTranslucentStepSegments);
}

void LinesSlices::noteStep(double ms, double stepMs) {
    msPerSegment = nextMsPerSegment(msPerSegment, lastStep, ms);
    // The rest of an open frame goes on in steps, however little of it is left. The paint that
    // shows the frame waits for the last step's end, in a turn of its own.
    if (!open)
        return;
    perStep = std::max<uint64_t>(linesStepSegments(msPerSegment, stepMs), 1);
}

} // namespace velloran::app
