/*
 * Moves one strand as a body under uniform scale: the settings and up to seven seeded draws give a
 * scale, an offset and a rotation, which one loop applies to every point. Streams 0 to 2 serve
 * translation, 3 to 5 rotation and 6 scale, so switching one kind of randomness on leaves the
 * others' draws unchanged.
 */
#include "operators/deform/transformStrand.h"

#include "graph/ScalarField.h"
#include "operators/deform/RootFrame.h"
#include "operators/deform/eulerRotation.h"
#include "operators/deform/strandRandom.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

namespace {

constexpr uint64_t kTransformSalt = 0x7a45f0;
constexpr Vec3f kWorldX{1.0f, 0.0f, 0.0f};
constexpr Vec3f kWorldY{0.0f, 1.0f, 0.0f};
constexpr Vec3f kWorldZ{0.0f, 0.0f, 1.0f};

} // namespace

void transformStrand(const TransformSettings& transform, StrandSet& strands, uint64_t s) {
    const uint64_t n = strands.strandPointCount(s);
    if (n == 0)
        return;
    float k = transform.scale.atStrand(transform.input, s);
    Vec3f t = transform.translate;
    Vec3f g = transform.rotate;
    const uint64_t id = strands.ids.get()[s];
    const auto draw = [&](uint64_t stream) {
        return strandRandom(id, transform.seed, kTransformSalt, stream);
    };
    if (transform.hasTranslateRandom)
        t += Vec3f{draw(0) * transform.translateRandom.x, draw(1) * transform.translateRandom.y,
                   draw(2) * transform.translateRandom.z};
    if (transform.hasRotateRandom)
        g += Vec3f{draw(3) * transform.rotateRandom.x, draw(4) * transform.rotateRandom.y,
                   draw(5) * transform.rotateRandom.z};
    // The random factor stops at 0, so it can collapse a strand but not mirror it: a draw of -0.8
    // with scaleRandom 2 gives -0.6, hence 0.
    if (transform.scaleRandom > 0.0f)
        k *= std::max(1.0f + draw(6) * transform.scaleRandom, 0.0f);

    Vec3f* p = strands.mutableStrandPoints(s);
    Vec3f c = transform.pivot;
    Vec3f m = t;
    Mat3f R = transform.worldRotation;
    if (!transform.world) {
        const RootFrame frame =
            rootFrame(transform.scalp, strands.roots.get()[s], p, n, -kWorldY, true);
        // A copy, because the loop below overwrites p[0] first.
        c = p[0];
        m = frame.u * t.x + frame.normal * t.y + frame.across * t.z;
        R = eulerRotation(g, frame.u, frame.normal, frame.across);
    } else if (transform.hasRotateRandom) {
        // worldRotation holds only the shared angles, so a strand with its own random turn needs
        // its own matrix.
        R = eulerRotation(g, kWorldX, kWorldY, kWorldZ);
    }
    for (uint64_t j = 0; j < n; ++j)
        p[j] = c + R * ((p[j] - c) * k) + m;
}

} // namespace velloran
