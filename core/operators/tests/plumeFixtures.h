#pragma once

#include "operators/plume/FeatherHeightGrid.h"
#include "operators/plume/PlumeFeather.h"
#include "strands/StrandSet.h"

#include <memory>
#include <vector>

// Flat synthetic feathers for the Plume tests: y is up, feathers lie in the plane y = 0.
namespace velloran::plumetest {

// A feather rooted at `root` pointing `angle` radians from +x towards +z, `length` long: a
// shaft of 9 points and `barbs` barbs of 3 points leaning to either side, each its own strand.
struct FlatFeather {
    Vec3f root;
    float length = 1.0f;
    float featherId = 0.0f;
    float angle = 0.0f;
    int barbs = 4;
};

// The feathers' strands with "featherId" and "isShaft" (1 on each shaft).
std::shared_ptr<StrandSet> flatFeathers(const std::vector<FlatFeather>& feathers);

// A feather record lying along +x from the origin, turning about z, with one strand.
PlumeFeather recordAlongX(float length);

// A grid over x, z in [-16, 16] x [-1, 1] with one top and bottom everywhere and the box given.
FeatherHeightGrid slabGrid(float top, float bottom, Vec3f boxMin = {-20.0f, -200.0f, -20.0f},
                           Vec3f boxMax = {20.0f, 200.0f, 20.0f});

} // namespace velloran::plumetest
