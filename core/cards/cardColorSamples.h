#pragma once

#include "strands/CardMesh.h"

#include <array>
#include <vector>

namespace velloran {

class StrandSet;
struct StrandShading;

// Eight mean colours of the card's strands at t = 0, 1/7 .. 1, from every strand below 128 and
// from every floor(n / 64)-th strand from 128 on; empty for a card without strands.
std::vector<Vec3f> cardColorSamples(const CardMesh::Card& card, const StrandSet& strands,
                                    const StrandShading& shading);

// The mean iridescence of the card's strands toward its negative and its positive edge, (0, 0)
// without per-point iridescence or strands. A feather card whose strands carry one "side" value
// each counts its negative vane and shaft toward the negative edge and its positive vane and
// shaft toward the positive edge; other cards count their sampled strands toward both.
std::array<float, 2> cardEdgeIridescence(const CardMesh::Card& card, const StrandSet& strands,
                                         const StrandShading& shading);

} // namespace velloran
