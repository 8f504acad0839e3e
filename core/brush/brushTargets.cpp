/*
 * Works out which guides a brush may change and how strongly, with weights above 0 and up to 1. It
 * starts from the guides of the brush's level and group, filters them by hidden group and
 * selection, and scales them by the freeze mask. A propagating brush then walks down the parent
 * links and adds locked descendants. The key function hashes the settings behind that choice, not
 * the guides themselves.
 */
#include "brush/brushTargets.h"

#include "brush/BrushToolSettings.h"
#include "brush/groupGuideIds.h"
#include "guides/GuideHierarchy.h"
#include "strands/hash.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace velloran {
namespace {

// The paint brush painting the mask itself is never held back by it.
bool maskApplies(const GuideHierarchy& guides, const BrushParams& brush) {
    return !brush.freezeAttribute.empty() && guides.hasAttributes() &&
           !(brush.mode == BrushMode::paint && brush.attribute == brush.freezeAttribute);
}

// A frozen value of 0.25 turns a weight of 0.8 into 0.6. The clamp keeps a value such as 1.5 from
// making the weight negative, and a failed lookup leaves the weight alone.
float maskedWeight(const GuideHierarchy& guides, const HierarchyGuide& guide, float weight,
                   bool mask, const std::string& attribute) {
    float frozen = 0.0f;
    if (mask && guides.inheritedAttribute(&guide, attribute, frozen))
        weight *= 1.0f - std::clamp(frozen, 0.0f, 1.0f);
    return weight;
}

} // namespace

bool inSkippedGroup(const GuideHierarchy& guides, const HierarchyGuide& guide,
                    const BrushParams& brush) {
    if (brush.hiddenGroups.empty())
        return false;
    const GuideGroup* group = guides.group(guide.group);
    // A guide whose group cannot be found is not skipped.
    return group && brush.hiddenGroups.count(group->name) != 0;
}

std::vector<BrushTarget> brushTargets(const GuideHierarchy& guides, const BrushParams& brush) {
    const bool mask = maskApplies(guides, brush);
    std::vector<BrushTarget> targets;
    std::unordered_set<uint64_t> visited;
    // The weight is kept before masking, so each descendant is masked by its own lookup alone. A
    // start guide selected at 0.8 and frozen by 0.5 becomes a target at 0.4 but hands 0.8 down.
    std::vector<BrushTarget> frontier; // ids with their selection weights
    for (const uint64_t id : groupGuideIds(guides, brush.level, brush.group)) {
        // Relies on groupGuideIds giving only ids that exist in this hierarchy.
        const HierarchyGuide& guide = *guides.guide(id);
        if (inSkippedGroup(guides, guide, brush))
            continue;
        float selected = 1.0f;
        if (brush.selection) {
            const auto found = brush.selection->find(id);
            // Written as a negated comparison so that NaN is dropped along with zero and negative
            // weights.
            if (found == brush.selection->end() || !(found->second > 0.0f))
                continue;
            selected = std::min(found->second, 1.0f);
        }
        const float w = maskedWeight(guides, guide, selected, mask, brush.freezeAttribute);
        // A fully frozen start guide leaves here, before it can join the frontier, so the walk
        // does not begin from it.
        if (!(w > 0.0f))
            continue;
        targets.push_back({id, w});
        // Only a propagating brush walks on from its targets.
        if (brush.propagate) {
            visited.insert(id);
            frontier.push_back({id, selected});
        }
    }
    if (!brush.propagate)
        return targets;

    // Maps each parent to its children once, so the walk need not search all guides at every step;
    // parent 0 means none.
    std::unordered_map<uint64_t, std::vector<const HierarchyGuide*>> children;
    for (const HierarchyGuide& guide : guides.guides)
        if (guide.parent != 0)
            children[guide.parent].push_back(&guide);
    std::vector<BrushTarget> next;
    while (!frontier.empty()) {
        next.clear();
        for (const BrushTarget& reached : frontier) {
            const auto found = children.find(reached.id);
            if (found == children.end())
                continue;
            for (const HierarchyGuide* child : found->second) {
                // Stops loops in the parent links and keeps start guides from being added a second
                // time.
                if (!visited.insert(child->id).second)
                    continue;
                // Queued before the tests below, so the walk passes through unlocked, hidden or
                // frozen children to locked ones further down.
                next.push_back({child->id, reached.weight});
                if (!child->locked || inSkippedGroup(guides, *child, brush))
                    continue;
                const float w =
                    maskedWeight(guides, *child, reached.weight, mask, brush.freezeAttribute);
                if (w > 0.0f)
                    targets.push_back({child->id, w});
            }
        }
        frontier.swap(next);
    }
    return targets;
}

uint64_t brushTargetsKey(const GuideHierarchy& guides, const BrushParams& brush) {
    uint64_t h = hashCombine(uint64_t{0x6a09e667f3bcc908},
                             static_cast<uint64_t>(static_cast<int64_t>(brush.level)));
    h = hashString(h, brush.group);
    // The selection enters by address and size, not by its entries.
    h = hashCombine(h, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(brush.selection)));
    h = hashCombine(h, uint64_t{brush.selection ? brush.selection->size() : 0});
    for (const std::string& name : brush.hiddenGroups)
        h = hashString(h, name);
    h = hashString(h, brush.freezeAttribute);
    h = hashCombine(h, uint64_t{brush.propagate ? 1u : 0u});
    // Whether the mask applies also depends on the mode and painted attribute, so switching to
    // painting the mask itself alters this input while its name stays the same.
    return hashCombine(h, uint64_t{maskApplies(guides, brush) ? 1u : 0u});
}

} // namespace velloran
