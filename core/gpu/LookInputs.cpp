/*
 * Takes over another cache's state member by member, counters and the non-owning graph pointer
 * included. Whatever the target held before is replaced; an old entry survives only if another
 * shared pointer still refers to it.
 */
#include "gpu/LookInputs.h"

namespace velloran::gpu {

LookInputs& LookInputs::operator=(LookInputs&& other) noexcept {
    // Moving a map onto itself would leave its contents unspecified, so self-assignment returns
    // early.
    if (this == &other)
        return *this;
    hairGridCache = std::move(other.hairGridCache);
    tieCache = std::move(other.tieCache);
    partnerCache = std::move(other.partnerCache);
    rootCache = std::move(other.rootCache);
    twistCache = std::move(other.twistCache);
    jiggleCache = std::move(other.jiggleCache);
    meshCutCache = std::move(other.meshCutCache);
    scalp = other.scalp;
    // Copying duplicates shared pointers, not entries, so afterwards both caches refer to the same
    // run entries.
    centersRuns = other.centersRuns;
    branchRuns = other.branchRuns;
    collideCache = std::move(other.collideCache);
    longestCache = std::move(other.longestCache);
    interpolateCache = std::move(other.interpolateCache);
    clumpCache = std::move(other.clumpCache);
    curlCache = std::move(other.curlCache);
    partCache = std::move(other.partCache);
    graph = other.graph;
    lowerMs = other.lowerMs;
    guidesRebuilt = other.guidesRebuilt;
    rebinds = other.rebinds;
    return *this;
}

} // namespace velloran::gpu
