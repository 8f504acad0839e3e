/*
 * Joins two instance sets without repeating the leading specs they have in common. The shared
 * prefix is counted with sameInstanceSpec, and only what follows it in b is copied, renamed and
 * appended. The inputs stay unchanged, and a's own pointer is returned when nothing is left to
 * add.
 */
#include "operators/mergeInstances.h"

#include "strands/InstanceSet.h"

#include <string>

namespace velloran {

namespace {

const std::string& prototypeName(const InstanceSet& set, const InstanceSpec& spec) {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string none;
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends.
    const auto index = static_cast<uint32_t>(spec.prototype);
    return index < set.prototypes.size() ? set.prototypes[index] : none;
}

} // namespace

bool sameInstanceSpec(const InstanceSet& xs, const InstanceSpec& x, const InstanceSet& ys,
                      const InstanceSpec& y) {
    // Prototypes are compared by name because each set numbers its own list.
    return x.strandId == y.strandId && x.seed == y.seed &&
           prototypeName(xs, x) == prototypeName(ys, y) && x.t == y.t && x.orient == y.orient &&
           x.direction.x == y.direction.x && x.direction.y == y.direction.y &&
           x.direction.z == y.direction.z && x.spin == y.spin && x.scale == y.scale &&
           x.offset == y.offset;
}

std::shared_ptr<const InstanceSet> mergeInstances(const std::shared_ptr<const InstanceSet>& a,
                                                  const std::shared_ptr<const InstanceSet>& b,
                                                  const IdRemap& remap) {
    if (!b || b == a)
        return a;
    std::size_t shared = 0;
    const std::size_t aCount = a ? a->specs.size() : 0;
    // Compares b's ids before any renaming. If a has 5 specs and b has 7 starting with the same 5,
    // only the last 2 are appended.
    while (shared < aCount && shared < b->specs.size() &&
           sameInstanceSpec(*a, a->specs[shared], *b, b->specs[shared]))
        ++shared;
    // Also reached when b has no specs.
    if (shared == b->specs.size())
        return a;
    // b's materials and hiding flag travel with its specs, so its scales keep their material
    // and its hidden strands stay hidden.
    InstanceSet remaining;
    remaining.prototypes = b->prototypes;
    remaining.materials = b->materials;
    remaining.hideStrands = b->hideStrands;
    remaining.specs.assign(b->specs.begin() + static_cast<std::ptrdiff_t>(shared), b->specs.end());
    for (InstanceSpec& spec : remaining.specs)
        if (const uint64_t* renamed = renamedId(remap, spec.strandId))
            spec.strandId = *renamed;
    auto merged = a ? std::make_shared<InstanceSet>(*a) : std::make_shared<InstanceSet>();
    merged->append(remaining);
    return merged;
}

} // namespace velloran
