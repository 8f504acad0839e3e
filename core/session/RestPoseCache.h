#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace velloran {

class ScalpMesh;
class GuideHierarchy;
struct PartSet;
class PartLines;
struct FlowSet;
class FlowField;

// The guide hierarchy, part lines and flow field on the rest scalp (RestScalpCache::of), made
// once and handed both to the follow-scalp inputs and to the rest evaluation of instances, so
// the two see the same objects. Used on one thread.
class RestPoseCache {
public:
    // A copy of `hierarchy` refreshed on `rest` (which may be null); null for no hierarchy. The
    // same object while the hierarchy (the same object, with the same hash), the caller's
    // `revision` of it and the rest scalp's content stay. The last two hierarchies asked for
    // are kept: while a stroke runs, the instances rest its edited hierarchy and following the
    // groom's.
    std::shared_ptr<const GuideHierarchy>
    hierarchy(const std::shared_ptr<const GuideHierarchy>& hierarchy, uint64_t revision,
              const ScalpMesh* rest);
    // The part lines of `parts` on `rest`; null, keeping none, without parts or rest scalp.
    // The same object while the parts and the rest scalp's content stay.
    std::shared_ptr<const PartLines> partLines(const PartSet& parts, const ScalpMesh* rest);
    // The flow field of `flow` on `rest`, as partLines.
    std::shared_ptr<const FlowField> flowField(const FlowSet& flow, const ScalpMesh* rest);

private:
    struct RestHierarchy {
        std::weak_ptr<const GuideHierarchy> source;
        uint64_t key = 0;
        std::shared_ptr<const GuideHierarchy> rested;
    };

    // The last asked for first.
    std::array<RestHierarchy, 2> hierarchies_;
    std::shared_ptr<const PartLines> partLines_;
    uint64_t partLinesKey_ = 0;
    std::shared_ptr<const FlowField> flowField_;
    uint64_t flowFieldKey_ = 0;
};

} // namespace velloran
