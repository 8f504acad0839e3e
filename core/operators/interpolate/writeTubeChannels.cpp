/*
 * Copies tube data into three channels for the strands covered by fill.inside; a negative entry
 * there means no tube and is skipped.
 */
#include "operators/interpolate/writeTubeChannels.h"

#include "operators/interpolate/TubeFill.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

void writeTubeChannels(const TubeFill& fill, StrandSet& strands) {
    // All three references are held at once, so adding a later channel must not move the earlier
    // arrays.
    std::vector<float>& id = strands.addStrandChannel("tubeId", -1.0f);
    std::vector<float>& u = strands.addStrandChannel("tubeU", 0.0f);
    std::vector<float>& v = strands.addStrandChannel("tubeV", 0.0f);
    parallelFor(
        0, fill.inside.size(),
        [&](std::size_t i) {
            const int32_t tube = fill.inside[i];
            if (tube < 0)
                return;
            id[i] = fill.tubeIds[tube];
            u[i] = fill.insideUv[i].x;
            v[i] = fill.insideUv[i].y;
        },
        4096);
}

} // namespace velloran
