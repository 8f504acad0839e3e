#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class StrandSet;

// Readers of the look channels of a set. A channel counts only when its length is the strand
// count (per-strand) or the point count (per-point).

// The "wetness" values: per point when that channel fits (perPoint true), else per strand
// (perPoint false); null when neither fits.
const std::vector<float>* wetnessChannel(const StrandSet& strands, bool& perPoint);

// One hair colour per strand from "colorR", "colorG" and "colorB", else from "melanin" (with
// "melaninRedness" when it is as long, else redness 0.2); empty when neither is there.
std::vector<Vec3f> strandHairColors(const StrandSet& strands);
// One hair colour per point from the per-point "colorR", "colorG" and "colorB"; else empty.
std::vector<Vec3f> pointHairColors(const StrandSet& strands);
// The visible colours of strandHairColors and pointHairColors.
std::vector<Vec3f> strandVisibleColors(const StrandSet& strands);
std::vector<Vec3f> pointVisibleColors(const StrandSet& strands);

// The colours replaced in place by their visible colours.
std::vector<Vec3f> toVisibleColors(std::vector<Vec3f> hairColors);

} // namespace velloran
