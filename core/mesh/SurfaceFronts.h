#pragma once

#include "mesh/SurfaceFront.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velloran {

class SurfaceGraph;

// A query of SurfaceFronts::distanceTo: the location and point asked about; the normal there is
// filled in by the first call that needs it.
struct FrontQuery {
    StrandRoot location;
    Vec3f position;
    Vec3f normal;
    bool normalKnown = false;
};

// The answer of SurfaceFronts::distanceTo. `distance` and `twist` (radians) are 0 unless the
// kind is `surface`.
struct SurfaceDistance {
    enum Kind : int32_t { none = 0, unreached = 1, straight = 2, surface = 3 };
    int32_t kind = none;
    float distance = 0.0f;
    float twist = 0.0f;
};

// One surface front per seed on one graph, reusing the previous set's fronts and the graph's
// cached fronts and computing only the missing ones, in parallel. Immutable once built; keeps
// its graph alive.
class SurfaceFronts {
public:
    // Seeds off the graph or with a negative, NaN or missing radius get no front. `previous`
    // is used only when it is on this very graph with as many seeds.
    SurfaceFronts(std::shared_ptr<const SurfaceGraph> graph, std::span<const StrandRoot> seeds,
                  std::span<const float> radii, const SurfaceFronts* previous);

    // How far the query lies from seed i along the surface: `straight` when the straight
    // squared distance D2 may stand for it, `unreached` when the front never got near, `none`
    // without a front or for a location off the graph. Requires i below the seed count; writes
    // only into `query`.
    SurfaceDistance distanceTo(std::size_t i, FrontQuery& query, float squaredDistance) const;

    const std::shared_ptr<const SurfaceGraph>& graph() const { return graph_; }
    const std::vector<std::shared_ptr<const SurfaceFront>>& fronts() const { return fronts_; }
    // Per triangle, how many fronts list it as a detour triangle; may be the previous set's.
    const std::shared_ptr<const std::vector<int32_t>>& detourCounts() const {
        return detourCounts_;
    }
    // (0.999 x radius)^2 per seed with a front, +inf otherwise.
    const std::vector<float>& squaredRadii() const { return squaredRadii_; }

private:
    std::shared_ptr<const SurfaceGraph> graph_;
    std::vector<std::shared_ptr<const SurfaceFront>> fronts_;
    std::shared_ptr<const std::vector<int32_t>> detourCounts_;
    std::vector<float> squaredRadii_;
};

} // namespace velloran
