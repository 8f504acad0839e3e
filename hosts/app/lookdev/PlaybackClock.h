#pragma once

namespace velloran::app {

// What the timeline plays: the frame range, its rate and whether it wraps around.
struct PlaybackSettings {
    double first = 0.0;
    double last = 0.0;
    double fps = 24.0;
    bool loop = false;
};

// Maps clock time to the animation frames of a playback.
struct PlaybackClock {
    double first = 0.0;
    double last = 0.0; // never below first once started
    double fps = 24.0;
    bool loop = false;
    double startFrame = 0.0; // shown at startTime
    double startTime = 0.0;  // seconds
    bool running = false;

    // Starts playing the settings from `frame` (clamped into the range) at `time` seconds. A
    // last frame below the first is raised to it; a rate that is not positive becomes 24.
    void start(const PlaybackSettings& settings, double frame, double time);

    // The frame to show at `time` seconds: a whole number of frames past startFrame, wrapped
    // into the range when looping. `ended` (may be null) is set only when a playback that does
    // not loop has run past the last frame, which it then shows.
    double frameAt(double time, bool* ended = nullptr) const;
};

} // namespace velloran::app
