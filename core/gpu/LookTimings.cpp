/*
 * Picks the LookTimings member that collects a category's time, so that a caller can add to it
 * through one pointer. Categories 0 to 26 equal the LookKind numbers, while negative ones stand
 * for passes outside that numbering.
 */
#include "gpu/LookTimings.h"

namespace velloran::gpu {

// The result points into t and is valid only as long as t is. No category leads to the total, so
// it has to be summed separately.
double* timingOf(LookTimings& t, int category) {
    switch (category) {
    case 0:
        return &t.interpolate;
    case -5:
        return &t.clearance;
    case 1:
        return &t.length;
    case 2:
        return &t.clump;
    case 3:
        return &t.noise;
    case 4:
        return &t.curl;
    case 5:
        return &t.width;
    case 6:
        return &t.part;
    case 7:
        return &t.gravity;
    case 8:
        return &t.flyaway;
    case 9:
        return &t.collide;
    case 10:
        return &t.wind;
    case 11:
        return &t.blend;
    case 12:
        return &t.selfCollide;
    case 13:
        return &t.staticGrid;
    case 14:
        return &t.tie;
    case 15:
        return &t.bend;
    case 16:
        return &t.direction;
    case 17:
        return &t.transform;
    case 18:
        return &t.displace;
    case 19:
        return &t.twist;
    case 20:
        return &t.smooth;
    case 21:
        return &t.restoreLength;
    case 22:
        return &t.blendNeighbors;
    case 23:
        return &t.tangle;
    case 24:
        return &t.flow;
    case 25:
        return &t.jiggle;
    case 26:
        return &t.meshCut;
    case -1:
        return &t.lines;
    case -2:
        return &t.finalPass;
    case -4:
        return &t.pointTexture;
    // Merge, kind 27, also ends here, so callers must test for null before adding.
    default:
        return nullptr;
    }
}

} // namespace velloran::gpu
