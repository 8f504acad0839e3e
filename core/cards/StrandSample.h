#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// Samples per strand of the card strip statistics and the clump splitter.
inline constexpr std::size_t kSamplesPerStrand = 16;

// A point of a resampled strand relative to a spine: the spine point nearest to it along the
// strand's walk, and the point minus that spine point.
struct StrandSample {
    uint64_t station = 0;
    Vec3f offset;
};

// `count` samples per strand of the group, strand after strand, each strand resampled evenly by
// arc length from root to tip. A strand's station starts at 0 and only moves forward, to the
// next spine point while that is at least as close. Requires a non-empty spine.
std::vector<StrandSample> strandSamples(const StrandSet& strands,
                                        const std::vector<uint64_t>& group,
                                        const std::vector<Vec3f>& spine, std::size_t count);

// strandSamples into samples (resized), resampling the strands into the caller's `resampled`
// (count points per strand, in group order).
void strandSamplesInto(const StrandSet& strands, const std::vector<uint64_t>& group,
                       const std::vector<Vec3f>& spine, std::size_t count,
                       std::vector<Vec3f>& resampled, std::vector<StrandSample>& samples);

// The samples of strands already resampled to `count` points each (resampleGroupStrands), for
// callers that drop strands and measure again.
void samplesAlongSpine(const std::vector<Vec3f>& resampled, std::size_t count,
                       const std::vector<Vec3f>& spine, std::vector<StrandSample>& samples);

} // namespace velloran
