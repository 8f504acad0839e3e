/*
 * Runs a caller's edits level by level, from the top down, and carries their effect to the guides
 * below. When the parent links run strictly from lower to higher levels, one sweep is enough:
 * guides under a moved parent are derived just before their own level is edited. Otherwise,
 * descendants are refreshed after each level's edit. The sweep keeps positions into guides across
 * the callbacks, so edit must not add, remove or reorder guides.
 */
#include "guides/GuideHierarchy.h"

#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

constexpr std::size_t deriveGrain = 16;

} // namespace

void GuideHierarchy::editByLevel(
    const ScalpMesh* scalp, const std::map<int, std::vector<uint64_t>>& levels,
    const std::function<std::vector<uint64_t>(int, const std::vector<uint64_t>&)>& edit) {
    std::vector<int> levelAt;
    std::vector<std::size_t> parentAt;
    if (levels.empty())
        return;
    // A negative key would also stall the sweep, which starts at level 0 and moves to the next
    // listed entry only on a match.
    if (levels.begin()->first < 0 || !descendingLinks(levelAt, parentAt)) {
        for (const auto& [level, ids] : levels)
            if (const std::vector<uint64_t> changed = edit(level, ids); !changed.empty())
                refreshDescendants(scalp, changed);
        return;
    }
    // A guide below an edited one takes its final parent once the levels above are done, which
    // is what the last of the per-edit refreshes leaves: deriving again only repeats that.
    int deepest = levels.rbegin()->first;
    // Covers both the listed levels and the guides' own, so an edit is called even for a level
    // that holds no guides.
    for (const int level : levelAt)
        deepest = std::max(deepest, level);
    std::vector<std::vector<std::size_t>> byLevel(static_cast<std::size_t>(deepest) + 1);
    // A parentAt entry equal to guides.size() means no parent was found; such a guide has nothing
    // to be derived from.
    for (std::size_t p = 0; p < guides.size(); ++p)
        if (parentAt[p] != guides.size())
            byLevel[static_cast<std::size_t>(levelAt[p])].push_back(p);
    std::vector<char> moved(guides.size(), 0);
    bool anyMoved = false;
    auto listed = levels.begin();
    std::vector<std::size_t> run;
    for (int level = 0; level <= deepest; ++level) {
        // Derivation precedes this level's edit, so the edit sees guides already in place. If a at
        // level 1 moves, its child b is derived at level 2 and marked, and b's child c follows at
        // level 3, once each.
        if (anyMoved) {
            run.clear();
            for (const std::size_t p : byLevel[static_cast<std::size_t>(level)])
                if (moved[parentAt[p]] != 0)
                    run.push_back(p);
            deriveApart(run, parentAt, scalp);
            for (const std::size_t p : run)
                moved[p] = 1;
        }
        if (listed != levels.end() && listed->first == level) {
            // Marks what edit reports as changed, not what it was given; ids missing from the
            // index are ignored.
            for (const uint64_t id : edit(level, listed->second))
                if (const auto it = guideIndex_.find(id); it != guideIndex_.end()) {
                    moved[it->second] = 1;
                    anyMoved = true;
                }
            ++listed;
        }
    }
}

// On false the two outputs may be partly filled and must not be used.
bool GuideHierarchy::descendingLinks(std::vector<int>& levelAt,
                                     std::vector<std::size_t>& parentAt) const {
    // Differing sizes mean that ids and positions do not match one to one.
    if (guideIndex_.size() != guides.size())
        return false;
    const auto levels = levelsByGroup();
    levelAt.resize(guides.size());
    for (std::size_t p = 0; p < guides.size(); ++p) {
        const auto it = levels.find(guides[p].group);
        if (it == levels.end() || it->second < 0)
            return false;
        levelAt[p] = it->second;
    }
    // Needs levelAt complete, as a parent may be stored after its child.
    parentAt.assign(guides.size(), guides.size());
    for (std::size_t p = 0; p < guides.size(); ++p) {
        if (guides[p].parent == 0)
            continue;
        const auto it = guideIndex_.find(guides[p].parent);
        if (it == guideIndex_.end())
            continue;
        // Strictly rising levels rule out cycles and let a whole level be derived at once.
        if (levelAt[it->second] >= levelAt[p])
            return false;
        parentAt[p] = it->second;
    }
    return true;
}

// The guides in run must not be parents of one another, which holds for guides of a single level.
// Tasks can then write their own guide while reading parents that stay still.
void GuideHierarchy::deriveApart(const std::vector<std::size_t>& run,
                                 const std::vector<std::size_t>& parentAt, const ScalpMesh* scalp) {
    if (run.empty())
        return;
    invalidateHash();
    // Each parent's frames once, shared by its children.
    std::vector<std::size_t> parents;
    std::vector<std::size_t> frameOf(run.size(), 0);
    std::vector<std::size_t> slotAt(guides.size(), guides.size());
    for (std::size_t k = 0; k < run.size(); ++k)
        if (guides[run[k]].followsParent()) {
            // A reference into slotAt, so the assignment below records the slot for later
            // children. Parents at 1, 1, 2 give parents {1, 2} and frameOf {0, 0, 1}.
            std::size_t& slot = slotAt[parentAt[run[k]]];
            if (slot == guides.size()) {
                slot = parents.size();
                parents.push_back(parentAt[run[k]]);
            }
            frameOf[k] = slot;
        }
    std::vector<std::vector<StrandFrame>> frames(parents.size());
    parallelFor(
        0, parents.size(), [&](std::size_t i) { frames[i] = guides[parents[i]].frames(); },
        deriveGrain);
    parallelFor(
        0, run.size(),
        [&](std::size_t k) {
            HierarchyGuide& g = guides[run[k]];
            // For a guide that does not follow its parent, frameOf holds a meaningless 0, so null
            // is passed instead.
            rederive(g, scalp, g.followsParent() ? &frames[frameOf[k]] : nullptr);
        },
        deriveGrain);
}

} // namespace velloran
