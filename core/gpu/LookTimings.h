#pragma once

namespace velloran::gpu {

// The GPU time of the last run in milliseconds, per node kind and pass. `valid` is false when
// no timings are available (no run, timestamps not ready, or too many timed commands).
struct LookTimings {
    bool valid = false;
    double interpolate = 0.0;    // category 0
    double clearance = 0.0;      // -5
    double length = 0.0;         // 1
    double clump = 0.0;          // 2
    double noise = 0.0;          // 3
    double curl = 0.0;           // 4
    double width = 0.0;          // 5
    double part = 0.0;           // 6
    double gravity = 0.0;        // 7
    double flyaway = 0.0;        // 8
    double collide = 0.0;        // 9
    double wind = 0.0;           // 10
    double blend = 0.0;          // 11
    double selfCollide = 0.0;    // 12
    double staticGrid = 0.0;     // 13
    double tie = 0.0;            // 14
    double bend = 0.0;           // 15
    double direction = 0.0;      // 16
    double transform = 0.0;      // 17
    double displace = 0.0;       // 18
    double twist = 0.0;          // 19
    double smooth = 0.0;         // 20
    double restoreLength = 0.0;  // 21
    double blendNeighbors = 0.0; // 22
    double tangle = 0.0;         // 23
    double flow = 0.0;           // 24
    double jiggle = 0.0;         // 25
    double meshCut = 0.0;        // 26
    double lines = 0.0;          // -1
    double finalPass = 0.0;      // -2: Gather, UvWidths and the end of the run
    double pointTexture = 0.0;   // -4
    double total = 0.0;
};

// The member a timing category adds to; null for a category that has none (-3, -6, others).
double* timingOf(LookTimings& timings, int category);

} // namespace velloran::gpu
