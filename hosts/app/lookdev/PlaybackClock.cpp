/*
 * Derives the frame from the clock time and the values fixed by start, without stepping a counter,
 * so skipped or repeated calls cause no drift.
 */
#include "app/lookdev/PlaybackClock.h"

#include <cmath>

namespace velloran::app {

void PlaybackClock::start(const PlaybackSettings& settings, double frame, double time) {
    first = settings.first;
    last = settings.last < settings.first ? settings.first : settings.last;
    fps = settings.fps > 0.0 ? settings.fps : 24.0;
    loop = settings.loop;
    startFrame = frame < first ? first : (frame > last ? last : frame);
    startTime = time;
    running = true;
}

double PlaybackClock::frameAt(double time, bool* ended) const {
    if (ended != nullptr)
        *ended = false;
    // A time before startTime counts as zero elapsed.
    const double elapsed = time - startTime > 0.0 ? time - startTime : 0.0;
    const double frame = std::floor(elapsed * fps) + startFrame;
    if (!(frame > last))
        return frame;
    // The + 1.0 counts both ends: in the range 1 to 10, frame 11 gives fmod(10, 10) + 1 = 1.
    if (loop)
        return std::fmod(frame - first, last - first + 1.0) + first;
    if (ended != nullptr)
        *ended = true;
    return last;
}

} // namespace velloran::app
