#pragma once

#include "strands/StrandSet.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The "featherId" and "isShaft" channels of a set, looked up once by name; every test checks
// the strand index against the channel's own length. A feather strand has featherId >= 0, a
// shaft isShaft > 0.5, and a barb is a feather strand that is not a shaft.
struct FeatherBarbChannels {
    // "featherId" and "isShaft" (null when absent); named apart from the isShaft test.
    const std::vector<float>* featherIds = nullptr;
    const std::vector<float>* shaftFlags = nullptr;

    explicit FeatherBarbChannels(const StrandSet& strands);

    bool isBarb(uint64_t strand) const;
    bool isShaft(uint64_t strand) const;
};

// Whether strand s of the set is a feather barb.
bool isFeatherBarb(const StrandSet& strands, uint64_t strand);

// Whether at least one strand is a barb.
bool hasFeathers(const StrandSet& strands);

// Ascending indices of the strands whose shaft test equals `shafts` (with false every strand
// that is not a shaft, non-feather strands included).
std::vector<uint64_t> shaftStrandIndices(const StrandSet& strands, bool shafts);

// The subset of the shaft strands.
StrandSet onlyShafts(const StrandSet& strands);

// The set without its shaft strands; a plain copy when there is no "isShaft" channel.
StrandSet stripFeatherShafts(const StrandSet& strands);

// The set with barbs thinned to `density` (non-finite means 1, clamped to [0, 1]) by a number
// drawn from each strand's id, so the same barbs survive on every call; shafts and
// non-feather strands always stay. A finite positive widthScale other than 1 then scales the
// widths of the remaining barbs.
StrandSet applyBarbDensity(const StrandSet& strands, float density, float widthScale);

} // namespace velloran
