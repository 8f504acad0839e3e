#pragma once

#include "operators/curl/CurlPlan.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct CurlJob;

// The clumps that curl together: each strand's clump (none for strands that curl alone) and one
// plan per clump, built from the mean of its members' centre lines, in the order the clump ids
// are first met.
struct CurlClumps {
    static constexpr uint32_t none = std::numeric_limits<uint32_t>::max();

    std::vector<uint32_t> clumpOf;
    std::vector<CurlPlan> plans;
};

// Groups the strands by the channel named by "clumpChannel" (`channel`), rounded half away
// from zero: negative, NaN or out-of-range values and strands of fewer than 2 points join no
// clump; strands whose "_preview" is below 0.5 follow their clump without shaping it, and a
// clump with no member leaves its strands to curl alone. Throws GraphError "Curl: coherence
// clump needs a Clump before it (no '<channel>' channel to find the clumps)" without the channel.
CurlClumps findCurlClumps(const CurlJob& job, const std::string& channel);

} // namespace velloran
