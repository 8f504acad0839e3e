/*
 * Resamples each strand straight into its own block of out, strand s starting at s x count, so no
 * temporary list is needed per strand.
 */
#include "cards/resampleGroupStrands.h"

#include "strands/Polyline.h"
#include "strands/StrandSet.h"

namespace velloran {

void resampleGroupStrands(const StrandSet& strands, const std::vector<uint64_t>& group,
                          std::size_t count, std::vector<Vec3f>& out) {
    out.resize(group.size() * count);
    for (std::size_t s = 0; s < group.size(); ++s)
        resamplePolylineInto(strands.strandPoints(group[s]), strands.strandPointCount(group[s]),
                             out.data() + s * count, count, 1.0f);
}

} // namespace velloran
