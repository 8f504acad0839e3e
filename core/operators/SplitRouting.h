#pragma once

#include "operators/SplitPlan.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// Which input strands each output of a Split holds: four disjoint ascending lists that
// together hold every input index once.
struct SplitRouting {
    std::array<std::vector<uint32_t>, splitOutputCount> lists;
};

// What a change list does to a routing: per output the changed strands that stay (with their
// positions in the output), leave and join, and whether the output must be formed again.
struct SplitMoves {
    std::array<std::vector<uint32_t>, splitOutputCount> stay;
    std::array<std::vector<uint32_t>, splitOutputCount> stayAt;
    std::array<std::vector<uint32_t>, splitOutputCount> leave;
    std::array<std::vector<uint32_t>, splitOutputCount> join;
    std::array<bool, splitOutputCount> reformed{};

    bool anyReformed() const;
};

// Every strand routed by the plan, the choices made in parallel.
SplitRouting routeStrands(const SplitPlan& plan, const StrandSet& strands);

// The moves of the changed strands (ascending, each once) under the plan; false when one is not
// below the strand count or in no list of the routing. Lookups walk each list once.
bool moveChangedStrands(const SplitPlan& plan, const StrandSet& strands,
                        const SplitRouting& routing, const std::vector<uint32_t>& changed,
                        SplitMoves& moves);

// The routing after the moves: each re-formed list without the strands that left, merged with
// those that joined; the other lists as they were.
SplitRouting movedRouting(const SplitRouting& routing, const SplitMoves& moves);

} // namespace velloran
