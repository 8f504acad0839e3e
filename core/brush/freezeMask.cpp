/*
 * Writes a mask attribute that is 0 on chosen guides and their descendants and 1 on the rest, and
 * can remove it again. Painting compares the values before and after to report whether anything
 * changed.
 */
#include "brush/freezeMask.h"

#include "guides/GuideHierarchy.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace velloran {
namespace {

// Each guide's own value of the attribute in hierarchy order; -1 where it has none.
std::vector<float> ownValues(const GuideHierarchy& guides, const std::string& name) {
    std::vector<float> values;
    values.reserve(guides.guides.size());
    for (const HierarchyGuide& guide : guides.guides) {
        const auto it = guide.attributes.find(name);
        values.push_back(it == guide.attributes.end() ? -1.0f : it->second);
    }
    return values;
}

} // namespace

// Walks down from the ids with a stack over a parent-to-children map. Unknown ids are ignored; if
// none is known, every guide gets 1.
void soloGuides(GuideHierarchy& guides, const std::vector<uint64_t>& ids, const std::string& mask) {
    std::unordered_map<uint64_t, std::vector<uint64_t>> children;
    for (const HierarchyGuide& guide : guides.guides)
        if (guide.parent != 0)
            children[guide.parent].push_back(guide.id);
    std::vector<uint64_t> stack;
    for (const uint64_t id : ids)
        if (guides.guide(id))
            stack.push_back(id);
    std::unordered_set<uint64_t> free;
    while (!stack.empty()) {
        const uint64_t id = stack.back();
        stack.pop_back();
        // A guide reached twice, through a repeated id or through both itself and an ancestor, is
        // expanded once, which also ends the walk on a parent cycle.
        if (!free.insert(id).second)
            continue;
        if (const auto it = children.find(id); it != children.end())
            stack.insert(stack.end(), it->second.begin(), it->second.end());
    }
    for (const HierarchyGuide& guide : guides.guides)
        guides.setAttribute(guide.id, mask, free.count(guide.id) ? 0.0f : 1.0f);
}

bool dropGuideAttribute(GuideHierarchy& guides, const std::string& name) {
    const std::vector<std::string> names = guides.attributeNames();
    if (std::find(names.begin(), names.end(), name) == names.end())
        return false;
    guides.removeAttribute(name);
    return true;
}

bool paintAttribute(GuideHierarchy& guides, const std::vector<uint64_t>& ids,
                    const std::string& name) {
    // No ids removes the attribute rather than writing 1 everywhere.
    if (ids.empty())
        return dropGuideAttribute(guides, name);
    // A guide without its own value reads as -1, so its first 0 or 1 counts as a change.
    const std::vector<float> before = ownValues(guides, name);
    soloGuides(guides, ids, name);
    const std::vector<float> after = ownValues(guides, name);
    // A NaN on either side counts as a change.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!(before[i] == after[i]))
            return true;
    return false;
}

} // namespace velloran
