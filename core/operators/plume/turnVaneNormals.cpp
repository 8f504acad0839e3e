/*
 * Rotates the stored vane normals of strands in moved feathers, working through the feathers in
 * parallel and leaving unmoved ones as they are.
 */
#include "operators/plume/turnVaneNormals.h"

#include "operators/plume/PlumeFeather.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

void turnVaneNormals(const std::vector<PlumeFeather>& feathers, const StrandSet& input,
                     std::vector<float>& x, std::vector<float>& y, std::vector<float>& z) {
    parallelFor(
        0, feathers.size(),
        [&](std::size_t i) {
            const PlumeFeather& f = feathers[i];
            if (!f.moved)
                return;
            // The channels are written without a lock, so no strand may be listed by two feathers,
            // or twice in one.
            for (const uint32_t s : f.strands) {
                const float a = f.turnAt(f.positionAlong(input.strandPoints(s)[0]));
                if (a == 0.0f)
                    continue;
                const Vec3f v = rotateAboutAxis({x[s], y[s], z[s]}, f.side, a);
                x[s] = v.x;
                y[s] = v.y;
                z[s] = v.z;
            }
        },
        64);
}

} // namespace velloran
