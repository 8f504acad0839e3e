#pragma once

#include "strands/CardMesh.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct CardOrigin;
struct CardStripScratch;
struct CardsSettings;

// The cards of one group of strands, in the order of their cross index: one ribbon, or a cross
// of 2 to 6 ribbons around the group's median spine (only card indexInSet of it when the
// origin's setSize is 1 or more), each turned toward the way the strands lie across, sized to
// their spread, ruffled, moved out of the hair and clear of the scalp, with its rows made and
// its root row seated. A scalp without triangles counts as none. Strands that stray from the
// group are left out and appended to `rejects` when it is given (always peeled one by one for a
// flyaway request). Empty only for an empty group. Indices must be below the strand count and
// name strands of at least one point.
std::vector<CardMesh::Card> buildCardStrips(const StrandSet& strands,
                                            const std::vector<uint64_t>& group,
                                            const ScalpMesh* scalp, const CardsSettings& settings,
                                            const CardOrigin& origin,
                                            std::vector<uint64_t>* rejects);

// The same with the caller's scratch, reused between calls of one task.
std::vector<CardMesh::Card>
buildCardStrips(const StrandSet& strands, const std::vector<uint64_t>& group,
                const ScalpMesh* scalp, const CardsSettings& settings, const CardOrigin& origin,
                std::vector<uint64_t>* rejects, CardStripScratch& scratch);

} // namespace velloran
