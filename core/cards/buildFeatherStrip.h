#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct FeatherGroup;

// One feather analysed for its card: 33 stations along its shaft, extended over the vanes,
// with a frame, the reach of each vane across and its fold out of the card's plane per station.
// `sides` point to the vane whose barbs have a positive "side". Lists are empty and numbers 0
// in a strip that is not valid.
struct FeatherStrip {
    std::vector<Vec3f> spine;
    std::vector<Vec3f> tangents;
    std::vector<Vec3f> sides;
    std::vector<Vec3f> normals;
    std::vector<float> extentPositive;
    std::vector<float> extentNegative;
    std::vector<float> foldSlopePositive; // rise along normals per unit outward
    std::vector<float> foldSlopeNegative;
    float length = 0.0f; // of spine
    float strandWidth = 0.0f;
    Vec3f rootPosition;     // first point of the shaft before its extension
    float rootAngle = 0.0f; // mean angle (radians) of the barbs' first segments to the shaft
    float tipAngle = 0.0f;  // the same of their last segments
    bool down = false;      // fewer barbs on a vane than off one
    bool valid = false;
};

// The strip of a feather: its shaft strand, or without one a shaft through the mean roots of
// its barbs per distinct "shaftU" (values within 1e-5 of the one before merge); frames from its
// vanes ("side"), or from the scalp (may be null) for down feathers and feathers without vane
// data. Not valid when the shaft has fewer than two points or no length. Reads the set and the
// scalp only.
FeatherStrip buildFeatherStrip(const StrandSet& strands, const FeatherGroup& feather,
                               const ScalpMesh* scalp);

} // namespace velloran
