#pragma once

#include "guides/Guide.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;

// The guides of one level or group flowing in the graph.
struct GuideSet {
    std::vector<Guide> guides;
    // The guides of the related (ancestor and descendant) groups, read when tubes are filled;
    // null when none.
    std::shared_ptr<const std::vector<Guide>> relatedGuides;
    // The colour the guides draw in while shown as guides, when hasColor; display only, so
    // outside contentHash. Clear for sets made from a hierarchy.
    Vec3f color{0.0f, 0.0f, 0.0f};
    bool hasColor = false;

    // Appends a default guide with this id and these points; returns it for filling in.
    Guide& addGuide(uint64_t id, std::vector<Vec3f> points);
    // Hash of every guide and of the related guides, for cache keys. Leaves out frameUp and
    // extraTwist of guides without a tube.
    uint64_t contentHash() const;
    // Snaps every guide with points rigidly onto the scalp and stores its root there. Does
    // nothing on a scalp without triangles.
    void attachToScalp(const ScalpMesh& scalp);
    // Reverses the guides whose last point lies clearly nearer the scalp than their first, then
    // attaches all. Does nothing on a scalp without triangles.
    void orientRootsToScalp(const ScalpMesh& scalp);
};

} // namespace velloran
