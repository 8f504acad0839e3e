#pragma once

#include "guides/PartLines.h"
#include "mesh/SurfaceFronts.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/InterpolateBindSettings.h"
#include "operators/interpolate/RootPartSide.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

struct GuideRegion;

// Every candidate a root may keep, and one more answer to tell the search radius.
inline constexpr std::size_t maxBindAnswers = maxBindingEntries + 1;

// One root's candidate guides on the way to its entries; on the stack of the binding task.
struct BindCandidates {
    std::array<uint32_t, maxBindAnswers> guide{};
    // Squared straight distance to the guide root.
    std::array<float, maxBindAnswers> distance2{};
    std::array<float, maxBindAnswers> weight{};
    std::array<float, maxBindAnswers> twist{};
    std::array<SurfaceDistance, maxBindAnswers> surface{};
    std::array<uint8_t, maxBindAnswers> asked{};
    std::size_t count = 0;
};

// How one root was bound; the entries are the candidates' first `count` guides and twists.
struct RootBinding {
    bool bound = false;
    float nearestDistance2 = 0.0f;
    float searchRadius2 = 0.0f;
    bool exact = false;
    std::array<uint16_t, maxBindAnswers> weights{};
};

// Binds roots afresh to the guides of their region group: the nearest candidates (from the
// group's candidate grid, else its point index), without guides across a part, weighed by each
// guide's reach (over the surface where the fronts measure it) and faded toward the nearest
// guides at the edge of every reach, quantised to 16 bits.
class RootBinder {
public:
    struct Guides {
        const std::vector<GuideRegion>& regions;
        // Reach among all guides (element 0) and within the guide's region (the others).
        const std::vector<float>& reach;
        const std::vector<float>& regionReach;
        // Every guide root's nearest part hit; empty without parts.
        const std::vector<PartHit>& partHits;
        // Null without a surface graph.
        const SurfaceFronts* fronts;
    };

    RootBinder(const InterpolateBindSettings& settings, const Guides& guides)
        : settings_(settings), guides_(guides) {}

    // `part` is the root's side of the nearest part line, read only with part hits.
    RootBinding bind(const Vec3f& root, const StrandRoot& location, const RootPartSide& part,
                     std::size_t group, BindCandidates& c) const;

private:
    void search(const GuideRegion& group, const Vec3f& root, BindCandidates& c,
                RootBinding& result) const;
    void dropAcrossParts(const RootPartSide& part, BindCandidates& c) const;
    void bindSingle(FrontQuery& query, bool plain, BindCandidates& c, RootBinding& result) const;
    void weigh(const GuideRegion& group, const std::vector<float>& reach, FrontQuery& query,
               bool plain, BindCandidates& c, RootBinding& result) const;
    // Asks the fronts once per candidate, never for a plain location within the guide's
    // straight radius.
    void ask(std::size_t i, FrontQuery& query, bool plain, BindCandidates& c) const;

    const InterpolateBindSettings& settings_;
    Guides guides_;
};

} // namespace velloran
