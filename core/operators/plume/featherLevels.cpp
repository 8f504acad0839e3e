/*
 * Turns the "lies above" graph of the feathers into levels that can be solved one after another.
 * ringGroups finds the sets of feathers that lie above each other in a circle; resolveRings calls
 * it and rewrites `under` in place for those sets; featherLevels then places a feather after
 * everything under it. A graph that may hold rings has to pass through resolveRings first, since
 * featherLevels throws when one is left.
 */
#include "operators/plume/featherLevels.h"

#include "graph/GraphError.h"
#include "operators/plume/PlumeFeather.h"
#include "operators/plume/featherOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

// Tarjan's algorithm with its own stack, so a long chain of feathers can't exhaust the call stack.
// With under = {{1}, {0}, {0}}, nodes 0 and 1 reach each other and share group 0, while node 2
// gets group 1.
std::vector<uint32_t> ringGroups(const std::vector<std::vector<uint32_t>>& under) {
    constexpr uint32_t unvisited = std::numeric_limits<uint32_t>::max();
    const std::size_t n = under.size();
    std::vector<uint32_t> index(n, unvisited);
    std::vector<uint32_t> low(n, 0);
    std::vector<bool> onStack(n, false);
    std::vector<uint32_t> group(n, 0);
    std::vector<uint32_t> stack;
    // The explicit call stack: a node and the next edge to follow.
    std::vector<std::pair<uint32_t, std::size_t>> calls;
    uint32_t nextIndex = 0;
    uint32_t nextGroup = 0;
    for (uint32_t start = 0; start < n; ++start) {
        if (index[start] != unvisited)
            continue;
        calls.push_back({start, 0});
        index[start] = low[start] = nextIndex++;
        stack.push_back(start);
        onStack[start] = true;
        while (!calls.empty()) {
            auto& [v, edge] = calls.back();
            if (edge < under[v].size()) {
                // The edge is advanced before the push below, which may reallocate `calls` and
                // leave v and edge dangling.
                const uint32_t w = under[v][edge++];
                if (index[w] == unvisited) {
                    index[w] = low[w] = nextIndex++;
                    stack.push_back(w);
                    onStack[w] = true;
                    calls.push_back({w, 0});
                } else if (onStack[w]) {
                    // A visited node that is off the stack belongs to a finished group and can't
                    // lead back here, so it is ignored.
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            // Copied because v refers to the entry that pop_back destroys.
            const uint32_t done = v;
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().first] = std::min(low[calls.back().first], low[done]);
            // A node that reached something earlier on the stack stays there until that ancestor
            // closes the group.
            if (low[done] != index[done])
                continue;
            uint32_t w = 0;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = false;
                group[w] = nextGroup;
            } while (w != done);
            ++nextGroup;
        }
    }
    return group;
}

namespace {

bool liesAboveAlong(const PlumeFeather& i, const PlumeFeather& j, const Vec3f& direction,
                    bool invert) {
    float x = dot(i.root - j.root, direction);
    if (!std::isfinite(x))
        return j.id < i.id;
    if (invert)
        x = -x;
    if (x == 0.0f)
        return j.id < i.id;
    return x > 0.0f;
}

} // namespace

void resolveRings(const std::vector<PlumeFeather>& feathers,
                  const std::vector<std::vector<uint32_t>>& neighbours,
                  std::vector<std::vector<uint32_t>>& under, const PlumeSettings& settings) {
    const std::vector<uint32_t> group = ringGroups(under);
    const uint32_t groups = group.empty() ? 0 : *std::max_element(group.begin(), group.end()) + 1;
    std::vector<uint32_t> members(groups, 0);
    std::vector<Vec3f> sums(groups);
    for (std::size_t i = 0; i < feathers.size(); ++i) {
        ++members[group[i]];
        sums[group[i]] += feathers[i].along;
    }
    for (std::size_t i = 0; i < feathers.size(); ++i) {
        const uint32_t g = group[i];
        if (members[g] < 2)
            continue;
        const float l = length(sums[g]);
        // One direction for the whole group replaces the pairwise ones that closed the ring. When
        // the members' directions cancel out, a fixed axis stands in.
        const Vec3f direction = l > 1e-9f ? -sums[g] / l : Vec3f{0.0f, 0.0f, 1.0f};
        std::vector<uint32_t>& list = under[i];
        std::erase_if(list, [&](uint32_t j) { return group[j] == g; });
        // The search goes back to the neighbours because a pair's order may flip, putting under i
        // a feather its old list never held. Entries from other groups stay, as edges between
        // groups can't close a ring.
        for (const uint32_t j : neighbours[i]) {
            if (group[j] == g &&
                liesAboveAlong(feathers[i], feathers[j], direction, settings.invert) &&
                boxesOverlap(feathers[j], feathers[i], settings.depth, settings.boxMargin))
                list.push_back(j);
        }
        std::sort(list.begin(), list.end());
    }
}

std::vector<std::vector<uint32_t>> featherLevels(const std::vector<std::vector<uint32_t>>& under) {
    const std::size_t n = under.size();
    std::vector<std::vector<uint32_t>> over(n);
    std::vector<std::size_t> count(n);
    for (std::size_t k = 0; k < n; ++k) {
        count[k] = under[k].size();
        for (const uint32_t s : under[k])
            over[s].push_back(static_cast<uint32_t>(k));
    }
    std::vector<uint32_t> queue;
    queue.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (count[k] == 0)
            queue.push_back(static_cast<uint32_t>(k));
    }
    std::vector<uint32_t> level(n, 0);
    uint32_t levelCount = 0;
    for (std::size_t taken = 0; taken < queue.size(); ++taken) {
        const uint32_t k = queue[taken];
        levelCount = std::max(levelCount, level[k] + 1);
        for (const uint32_t m : over[k]) {
            // The level is final once count[m] reaches 0. With under = {{}, {0}, {0, 1}}, feather
            // 2 is first set to 1 by feather 0, then to 2 by feather 1.
            level[m] = std::max(level[m], level[k] + 1);
            if (--count[m] == 0)
                queue.push_back(m);
        }
    }
    // Feathers in a ring, or above one, never reach a count of 0 and so never enter the queue.
    if (queue.size() < n)
        throw GraphError("Plume: the feathers' order goes round in a ring");
    std::vector<std::vector<uint32_t>> levels(levelCount);
    for (std::size_t k = 0; k < n; ++k)
        levels[level[k]].push_back(static_cast<uint32_t>(k));
    return levels;
}

} // namespace velloran
