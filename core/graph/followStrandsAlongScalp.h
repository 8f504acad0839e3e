#pragma once

#include "mesh/RigidFrame.h"
#include "strands/CardMesh.h"

#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// One frame pair per strand, at its root (a strand without a root gets an unchanged pair);
// true when any pair moves. The two scalps share one topology.
bool rootFramePairs(const StrandSet& strands, const ScalpMesh& from, const ScalpMesh& to,
                    std::vector<RigidFramePair>& pairs);

// The strands moved rigidly, root by root, from the `from` pose of the scalp to the `to` pose,
// with their card meshes, feather layers and instance directions. Returns the input pointer
// when nothing moved; a new set shares every array it did not change. Throws nothing of its
// own.
std::shared_ptr<const StrandSet> followStrandsAlongScalp(std::shared_ptr<const StrandSet> strands,
                                                         const ScalpMesh& from,
                                                         const ScalpMesh& to);

// A copy of the card with its point arrays moved and its direction arrays turned by the pair.
CardMesh::Card moveCardAlongFrames(const CardMesh::Card& card, const RigidFramePair& pair);

// No attached card mesh has a card, no feather layer an item, and no instance is a scale: a
// carry of these strands moves only points (and instance directions).
bool hasOnlyPointsToCarry(const StrandSet& strands);

// The stricter test: as hasOnlyPointsToCarry, and no instance spec at all.
bool hasNoAttachedParts(const StrandSet& strands);

} // namespace velloran
