#pragma once

#include "strands/Vec3f.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velloran::app::detail {

// The cosine-weighted hemisphere of one point's occlusion rays: ray i of n lies in the i-th of
// n strata of the squared sine of its angle, hashed from the point's index and i alone, so the
// bake gives the same bits however the points are split among threads.
struct OcclusionRays {
    Vec3f tangent;
    Vec3f bitangent;
    Vec3f normal;

    explicit OcclusionRays(const Vec3f& n)
        : tangent(normalized(cross(std::abs(n.y) < 0.9f ? Vec3f{0, 1, 0} : Vec3f{1, 0, 0}, n))),
          bitangent(cross(n, tangent)), normal(n) {}

    Vec3f direction(uint64_t point, int ray, int rays) const {
        const uint64_t h1 = hashMix(977 * point + static_cast<uint64_t>(ray));
        const float u1 = (unitFloat(h1) + static_cast<float>(ray)) / static_cast<float>(rays);
        const float phi = kTwoPi * unitFloat(hashMix(h1 ^ 0xABCDull));
        const float r = std::sqrt(u1);
        return tangent * (std::cos(phi) * r) + bitangent * (std::sin(phi) * r) +
               normal * std::sqrt(std::max(1.0f - u1, 0.0f));
    }
};

} // namespace velloran::app::detail
