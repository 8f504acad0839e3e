#pragma once

#include "cards/StrandSample.h"
#include "cards/strandGroupSpine.h"
#include "strands/StrandFrames.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The working buffers of buildCardStrips. A task that builds many strips keeps one and passes
// it to every call, so that after the first calls nothing is allocated per strand.
struct CardStripScratch {
    SpineScratch spineScratch;
    std::vector<uint64_t> group; // the group as finally used
    std::vector<Vec3f> spine;
    std::vector<StrandFrame> frames;
    std::vector<Vec3f> sampled; // the group's strands resampled to 16 points each
    std::vector<StrandSample> samples;
    std::vector<float> values;  // one value per sample or per strand
    std::vector<float> reaches; // per strand: its farthest sample from the spine
    std::vector<float> spread;  // per station, the half spreads of the samples near it
    // Within one call: the spine whose scalp clearance was worked out last, and per station
    // its push and direction.
    std::vector<Vec3f> clearedSpine;
    std::vector<float> pushes;
    std::vector<Vec3f> pushDirections;
};

} // namespace velloran
