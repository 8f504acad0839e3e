#pragma once

#include "operators/curl/CurlPlan.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct CurlJob;

// Who curls with whom, fixed while no strand changes its clump id or whether it shapes its
// clump: kept from run to run while the strands move.
struct CurlClumpGroups {
    static constexpr uint32_t none = std::numeric_limits<uint32_t>::max();

    // Per strand: the run of its id, in the order the ids are first met; none without an id.
    std::vector<uint32_t> runOf;
    // Per strand: 1 where it shapes its clump ("_preview" at 0.5 or more, or no "_preview").
    std::vector<uint8_t> shapes;
    // Per run: its id, and its strands ascending, strands[strandStart[r] ... strandStart[r + 1]).
    std::vector<int64_t> ids;
    std::vector<uint32_t> strands;
    std::vector<std::size_t> strandStart;
    // Per run: whether a strand shapes it (else its strands curl alone).
    std::vector<uint8_t> shaped;
    bool previewed = false;
    uint64_t outputCount = 0;
};

// The clumps that curl together: the groups and one plan per run, built from the mean of its
// shaping members' centre lines.
struct CurlClumps {
    static constexpr uint32_t none = CurlClumpGroups::none;

    std::shared_ptr<const CurlClumpGroups> groups;
    std::vector<CurlPlan> plans;

    // Strand i's clump, none for a strand that curls alone.
    uint32_t clumpOf(uint64_t i) const {
        const uint32_t run = groups->runOf[i];
        return run != none && groups->shaped[run] ? run : none;
    }
};

// Groups the strands by the channel named by "clumpChannel" (`channel`), rounded half away
// from zero: negative, NaN or out-of-range values and strands of fewer than 2 points join no
// clump; strands whose "_preview" is below 0.5 follow their clump without shaping it, and a
// clump with no member leaves its strands to curl alone. Throws GraphError "Curl: coherence
// clump needs a Clump before it (no '<channel>' channel to find the clumps)" without the channel.
CurlClumps findCurlClumps(const CurlJob& job, const std::string& channel);

// The clumps of the job's strands when every strand has the clump and the shaping role it has
// in `kept` (a full run over moved strands): the same as findCurlClumps gives, `kept`'s groups
// shared and every plan built again. Empty otherwise.
std::optional<CurlClumps> regroupCurlClumps(const CurlJob& job, const std::string& channel,
                                            const CurlClumps& kept);

// The clumps of `kept` after the `listed` strands (ascending, each once) changed, the same as
// findCurlClumps on the job's strands gives when nothing else did: their groups shared, the
// plans of the clumps a listed strand shapes built again. Empty when a listed strand changed
// its clump or whether it shapes it, or the channel went. `redo` receives the listed strands
// and every strand of those clumps, ascending.
std::optional<CurlClumps> refreshCurlClumps(const CurlJob& job, const std::string& channel,
                                            const CurlClumps& kept,
                                            std::span<const uint32_t> listed,
                                            std::vector<uint32_t>& redo);

} // namespace velloran
