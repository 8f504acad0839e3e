#include "mesh/ScalpBvh.h"

#include "strands/detail/freshArrays.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace velloran {

namespace {

constexpr uint32_t maxLeafSize = 4;
// Ranges up to this many triangles are built on one thread; above it the two halves of a split
// are built side by side. 100k triangles make 32 such parts, which balance on 7 threads where 8
// parts of 16384 did not (the build's median 14 ms then, 10 ms now, on a loaded machine).
constexpr uint32_t serialBuildBelow = 4096;
// Ranges above this many triangles find their centre box in parallel blocks of this size.
constexpr uint32_t centreBlock = 65536;

using Node = ScalpMesh::BvhTree::Node;

float axisValue(const Vec3f& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Centres on the split axis ordered by value, NaN after every number, then by triangle, so the
// order is total even for non-finite centres and every selection puts the same set on each side.
bool centreLess(float a, uint32_t aTriangle, float b, uint32_t bTriangle) {
    if (a < b)
        return true;
    if (b < a)
        return false;
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan != bNan)
        return bNan;
    return aTriangle < bTriangle;
}

// A triangle's centre with its index, moved together through the splits so that a range's
// centres are read in order rather than gathered through the indices (the one-thread build of
// 100k triangles about 2 ms, 7 %, faster than gathering keys at each level).
struct Item {
    Vec3f centre;
    uint32_t triangle;
};

template <int Axis>
struct ItemLess {
    bool operator()(const Item& a, const Item& b) const {
        return centreLess(axisValue(a.centre, Axis), a.triangle, axisValue(b.centre, Axis),
                          b.triangle);
    }
};

void selectMedian(Item* first, Item* mid, Item* last, int axis) {
    if (axis == 0)
        std::nth_element(first, mid, last, ItemLess<0>{});
    else if (axis == 1)
        std::nth_element(first, mid, last, ItemLess<1>{});
    else
        std::nth_element(first, mid, last, ItemLess<2>{});
}

std::vector<Item> triangleItems(const ScalpMesh& mesh) {
    const auto& triangles = mesh.triangles();
    const auto& points = mesh.points();
    std::vector<Item> items(triangles.size());
    parallelFor(
        0, triangles.size(),
        [&](std::size_t t) {
            Box3f box;
            for (const int32_t index : triangles[t])
                box.extend(points[index]);
            items[t] = {(box.min + box.max) * 0.5f, static_cast<uint32_t>(t)};
        },
        4096);
    return items;
}

// The split axis of a centre box, or -1 when the range stays a leaf.
int splitAxis(const Box3f& centreBox) {
    const Vec3f e = centreBox.max - centreBox.min;
    float largest = e.x;
    if (e.y > largest)
        largest = e.y;
    if (e.z > largest)
        largest = e.z;
    if (!(largest > 0.0f))
        return -1;
    if (e.x >= e.y && e.x >= e.z)
        return 0;
    return e.y < e.z ? 2 : 1;
}

Box3f centreBoxOf(const Item* items, uint32_t start, uint32_t end) {
    Box3f box;
    for (uint32_t i = start; i < end; ++i)
        box.extend(items[i].centre);
    return box;
}

// The same box from blocks in parallel: growth only by strictly smaller or greater values
// makes it independent of the order the blocks are joined in.
Box3f centreBoxInBlocks(const Item* items, uint32_t start, uint32_t end) {
    const uint32_t blocks = (end - start + centreBlock - 1) / centreBlock;
    std::vector<Box3f> parts(blocks);
    parallelFor(
        0, blocks,
        [&](std::size_t b) {
            const auto first = static_cast<uint32_t>(start + b * centreBlock);
            parts[b] = centreBoxOf(items, first, std::min(end, first + centreBlock));
        },
        1);
    Box3f box;
    for (const Box3f& part : parts)
        box.extend(part);
    return box;
}

// What every part of one build reads and writes; parts work on disjoint ranges.
struct TreeBuild {
    Item* items;     // one per entry of order, ranges selected in place
    uint32_t* order; // the tree's triangleOrder, written at the leaves
};

// A leaf over order[start, end): its items' triangles in increasing order.
Node leafOf(const TreeBuild& build, uint32_t start, uint32_t end) {
    for (uint32_t i = start; i < end; ++i)
        build.order[i] = build.items[i].triangle;
    std::sort(build.order + start, build.order + end);
    return {start, end - start};
}

// The subtree over order[start, end), numbered as the build numbers it on one thread: its root
// 0, the nodes below it from 1 in the order they are made (a split appends its two children and
// works on the second first). Leaves hold indices into the whole triangle order.
std::vector<Node> buildSerial(const TreeBuild& build, uint32_t start, uint32_t end) {
    Item* items = build.items;
    std::vector<Node> nodes;
    nodes.reserve((end - start) / 2 + 1);
    nodes.push_back({});
    struct WorkItem {
        uint32_t node, start, end;
    };
    std::vector<WorkItem> stack{{0, start, end}};
    while (!stack.empty()) {
        const WorkItem item = stack.back();
        stack.pop_back();
        const int axis = item.end - item.start > maxLeafSize
                             ? splitAxis(centreBoxOf(items, item.start, item.end))
                             : -1;
        if (axis < 0) {
            nodes[item.node] = leafOf(build, item.start, item.end);
            continue;
        }
        const uint32_t mid = item.start + (item.end - item.start) / 2;
        selectMedian(items + item.start, items + mid, items + item.end, axis);
        const auto left = static_cast<uint32_t>(nodes.size());
        nodes.push_back({});
        nodes.push_back({});
        nodes[item.node] = {left, 0};
        stack.push_back({left, item.start, mid});
        stack.push_back({left + 1, mid, item.end});
    }
    return nodes;
}

// A subtree built on one thread, or a split whose halves were built side by side.
struct Subtree {
    std::vector<Node> nodes; // built on one thread; empty for a split
    std::unique_ptr<Subtree> halves[2];
    uint32_t size = 0; // nodes in the whole subtree
};

void buildParallel(const TreeBuild& build, uint32_t start, uint32_t end, Subtree& out) {
    if (end - start <= serialBuildBelow) {
        out.nodes = buildSerial(build, start, end);
        out.size = static_cast<uint32_t>(out.nodes.size());
        return;
    }
    Item* items = build.items;
    const int axis = splitAxis(end - start > centreBlock ? centreBoxInBlocks(items, start, end)
                                                         : centreBoxOf(items, start, end));
    if (axis < 0) {
        out.nodes = {leafOf(build, start, end)};
        out.size = 1;
        return;
    }
    const uint32_t mid = start + (end - start) / 2;
    selectMedian(items + start, items + mid, items + end, axis);
    out.halves[0] = std::make_unique<Subtree>();
    out.halves[1] = std::make_unique<Subtree>();
    parallelFor(
        0, 2,
        [&](std::size_t k) {
            buildParallel(build, k == 0 ? start : mid, k == 0 ? mid : end, *out.halves[k]);
        },
        1);
    out.size = 1 + out.halves[0]->size + out.halves[1]->size;
}

// Where a subtree built on one thread goes: its root's index and the index of the first node
// below it.
struct Placement {
    const Subtree* subtree;
    uint32_t root, below;
};

// Numbers the splits as the one-thread build does (children appended together, the second
// child's subtree made before the first's) and lists where each one-thread subtree goes.
void placeSubtree(const Subtree& subtree, uint32_t root, uint32_t below, std::vector<Node>& nodes,
                  std::vector<Placement>& placements) {
    if (!subtree.halves[0]) {
        placements.push_back({&subtree, root, below});
        return;
    }
    nodes[root] = {below, 0};
    const Subtree& second = *subtree.halves[1];
    placeSubtree(second, below + 1, below + 2, nodes, placements);
    placeSubtree(*subtree.halves[0], below, below + 2 + (second.size - 1), nodes, placements);
}

// The large splits, built side by side, then every subtree copied to the index the one-thread
// build gives it, so the nodes come out exactly as from one thread.
std::vector<Node> buildLarge(const TreeBuild& build, uint32_t n) {
    Subtree root;
    buildParallel(build, 0, n, root);
    std::vector<Node> nodes(root.size);
    std::vector<Placement> placements;
    placeSubtree(root, 0, 1, nodes, placements);
    parallelFor(0, placements.size(), [&](std::size_t k) {
        const Placement& place = placements[k];
        const std::vector<Node>& local = place.subtree->nodes;
        for (std::size_t i = 0; i < local.size(); ++i) {
            Node node = local[i];
            if (node.count == 0)
                node.first = place.below + node.first - 1;
            nodes[i == 0 ? place.root : place.below + i - 1] = node;
        }
    });
    return nodes;
}

std::shared_ptr<ScalpMesh::BvhTree> buildTree(const ScalpMesh& mesh) {
    auto tree = std::make_shared<ScalpMesh::BvhTree>();
    const auto n = static_cast<uint32_t>(mesh.triangles().size());
    if (n == 0)
        return tree;
    std::vector<Item> items = triangleItems(mesh);
    tree->triangleOrder.resize(n);
    const TreeBuild build{items.data(), tree->triangleOrder.data()};
    tree->nodes = n <= serialBuildBelow ? buildSerial(build, 0, n) : buildLarge(build, n);
    return tree;
}

// Subtrees this many levels below the root, and above, fit their two halves side by side.
constexpr int parallelFitDepth = 6;

// Fits the boxes of node `index` and every node below it: a leaf is leafBox(leaf), an inner node
// is its first child's box grown by its second's, as when the nodes are walked from the last to
// the first.
template <class LeafBox>
void fitSubtree(const ScalpMesh::BvhTree& tree, const LeafBox& leafBox, std::vector<Box3f>& bounds,
                uint32_t index, int depth) {
    const Node& node = tree.nodes[index];
    if (node.count != 0) {
        bounds[index] = leafBox(node);
        return;
    }
    if (node.first + 1 >= tree.nodes.size())
        return;
    const auto fitChild = [&](std::size_t k) {
        fitSubtree(tree, leafBox, bounds, node.first + static_cast<uint32_t>(k), depth + 1);
    };
    if (depth < parallelFitDepth) {
        parallelFor(0, 2, fitChild, 1);
    } else {
        fitChild(0);
        fitChild(1);
    }
    Box3f box = bounds[node.first];
    box.extend(bounds[node.first + 1]);
    bounds[index] = box;
}

const ScalpMesh::FittedBvh& noTree() {
    static const ScalpMesh::FittedBvh empty;
    return empty;
}

// A leaf's triangles [first, first + count) of the tree order as rows of four lanes, built in
// the raw storage from room[0] on, their corners read in order from the packed corners rather
// than gathered through the triangles.
void fillTriangleLanes(const ScalpMesh::BvhTree& tree, const Vec3f* corners, uint32_t first,
                       uint32_t count, detail::TriangleLanes* room) {
    for (uint32_t start = first; start < first + count; start += 4, ++room) {
        detail::TriangleLanes* lanes = new (room) detail::TriangleLanes;
        const uint32_t last = std::min(first + count, start + 4) - 1;
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t entry = std::min(start + i, last);
            lanes->triangle[i] = tree.triangleOrder[entry];
            float(*rows[3])[4] = {lanes->a, lanes->b, lanes->c};
            for (int corner = 0; corner < 3; ++corner) {
                const Vec3f& p = corners[3 * std::size_t{entry} + static_cast<std::size_t>(corner)];
                rows[corner][0][i] = p.x;
                rows[corner][1][i] = p.y;
                rows[corner][2][i] = p.z;
            }
        }
    }
}

// The wide nodes of a tree without their boxes: the binary nodes in each one's slots, what each
// slot refers to (the wide node of an inner slot, the first lanes of a leaf), and the leaves with
// their first lanes. Only indices: it reads the tree's nodes and nothing fitted to positions.
struct WideLayout {
    using Slots = std::array<uint32_t, detail::wideSlots>;
    static constexpr uint32_t none = ~0u;

    std::vector<Slots> slots;
    std::vector<Slots> targets;
    std::vector<std::pair<uint32_t, uint32_t>> leaves; // binary node, its first lanes
    uint32_t laneCount = 0;
};

// The wide nodes down to three levels below each inner node, an inner one replaced by its two
// children while the slots last, numbered depth first from the root, and the leaves' triangle
// lanes in the order their slots are met, so that a node's leaves lie side by side and a
// subtree's nodes and lanes each in one stretch of memory. A third of the levels shortens a
// ray's serial chain of box tests and cache misses: 8 slots instead of 4 took rays on 1M
// triangles from 2.0x to 1.6x Embree's time and vertex occlusion from 2.0x to 1.9x; 16 slots
// were slower again, as were leaves merged up to 8 triangles. The root must be inner.
WideLayout wideLayout(const ScalpMesh::BvhTree& tree) {
    constexpr uint32_t none = WideLayout::none;
    WideLayout layout;
    // Every wide node holds at least one inner binary node's two children.
    layout.slots.reserve(tree.nodes.size() / 2);
    layout.targets.reserve(tree.nodes.size() / 2);
    layout.leaves.reserve(tree.nodes.size() / 2 + 1);
    struct Pending {
        uint32_t node;         // binary inner node
        uint32_t parent, slot; // the wide node and slot that refer to it; none for the root
    };
    const auto isLeaf = [&](uint32_t b) { return tree.nodes[b].count != 0; };
    std::vector<Pending> stack{{0, none, 0}};
    while (!stack.empty()) {
        const Pending pending = stack.back();
        stack.pop_back();
        const auto w = static_cast<uint32_t>(layout.slots.size());
        if (pending.parent != none)
            layout.targets[pending.parent][pending.slot] = w;
        WideLayout::Slots slot;
        slot.fill(none);
        // The node's children, then level by level an inner slot replaced by its two children
        // while there is room, so that the slots are the nodes of the next levels down.
        int n = 0;
        const Node& node = tree.nodes[pending.node];
        slot[n++] = node.first;
        slot[n++] = node.first + 1;
        for (int level = 2; level < detail::wideSlots; level *= 2)
            for (int k = n - 1; k >= 0 && n < detail::wideSlots; --k) {
                if (isLeaf(slot[k]))
                    continue;
                const uint32_t children = tree.nodes[slot[k]].first;
                std::copy_backward(slot.begin() + k + 1, slot.begin() + n, slot.begin() + n + 1);
                slot[k] = children;
                slot[k + 1] = children + 1;
                ++n;
            }
        layout.slots.push_back(slot);
        WideLayout::Slots& target = layout.targets.emplace_back();
        target.fill(none);
        for (int k = 0; k < n; ++k) {
            if (isLeaf(slot[k])) {
                target[k] = layout.laneCount;
                layout.leaves.push_back({slot[k], layout.laneCount});
                layout.laneCount += (tree.nodes[slot[k]].count + 3) / 4;
            }
        }
        for (int k = n - 1; k >= 0; --k)
            if (!isLeaf(slot[k]))
                stack.push_back({slot[k], w, static_cast<uint32_t>(k)});
    }
    return layout;
}

// The wide nodes' boxes and references and the leaves' triangle lanes, in parallel, into storage
// sized for the layout.
void fillWideTree(const ScalpMesh::BvhTree& tree, const std::vector<Box3f>& bounds,
                  const WideLayout& layout, detail::PackedBvh& packed) {
    constexpr uint32_t none = WideLayout::none;
    constexpr float far = std::numeric_limits<float>::infinity();
    parallelFor(
        0, packed.wide.size(),
        [&](std::size_t w) {
            detail::WideNode& out = packed.wide[w];
            for (int k = 0; k < detail::wideSlots; ++k) {
                const uint32_t b = layout.slots[w][k];
                const Box3f box = b == none ? Box3f{{far, far, far}, {far, far, far}} : bounds[b];
                const float lo[3] = {box.min.x, box.min.y, box.min.z};
                const float hi[3] = {box.max.x, box.max.y, box.max.z};
                for (int a = 0; a < 3; ++a) {
                    out.lo[a][k] = lo[a];
                    out.hi[a][k] = hi[a];
                }
                out.first[k] = layout.targets[w][k];
                out.count[k] = b != none ? tree.nodes[b].count : 0;
            }
        },
        1024);
    parallelFor(
        0, layout.leaves.size(),
        [&](std::size_t k) {
            const Node& leaf = tree.nodes[layout.leaves[k].first];
            fillTriangleLanes(tree, packed.corners.data(), leaf.first, leaf.count,
                              &packed.lanes[layout.leaves[k].second]);
        },
        1024);
}

// Every triangle's corners in tree order, read through the triangles once.
void copyCorners(const ScalpMesh::BvhTree& tree, const ScalpMesh& mesh,
                 detail::FreshVector<Vec3f>& corners) {
    const auto& triangles = mesh.triangles();
    const auto& points = mesh.points();
    corners = detail::unconstructedVector<Vec3f>(3 * tree.triangleOrder.size());
    parallelFor(
        0, tree.triangleOrder.size(),
        [&](std::size_t k) {
            const ScalpMesh::Triangle& tri = triangles[tree.triangleOrder[k]];
            for (std::size_t c = 0; c < 3; ++c)
                new (&corners[3 * k + c]) Vec3f(points[static_cast<std::size_t>(tri[c])]);
        },
        4096);
}

// Siblings copied out of the tree and its boxes in parallel blocks. Every split appends its two
// children together from node 1 on, so siblings pair up as 2k + 1, 2k + 2.
void copySiblings(const ScalpMesh::BvhTree& tree, const std::vector<Box3f>& bounds,
                  std::vector<detail::SiblingBoxes>& siblings) {
    detail::resizeFresh(siblings, (tree.nodes.size() - 1) / 2);
    parallelFor(
        0, siblings.size(),
        [&](std::size_t k) {
            detail::SiblingBoxes& s = siblings[k];
            for (std::size_t j = 0; j < 2; ++j) {
                const Box3f& box = bounds[2 * k + 1 + j];
                const Node& node = tree.nodes[2 * k + 1 + j];
                s.xy[j][0] = box.min.x;
                s.xy[j][1] = -box.max.x;
                s.xy[j][2] = box.min.y;
                s.xy[j][3] = -box.max.y;
                s.z[2 * j] = box.min.z;
                s.z[2 * j + 1] = -box.max.z;
                s.first[j] = node.first;
                s.count[j] = node.count;
            }
        },
        4096);
}

// The boxes of a new tree, its packed copies and the mesh's scale. The storage is fresh (on huge
// pages where offered) because the searches read it at random. The wide layout reads only the
// nodes, so one thread lays it out, sizes its storage and finds the scale while the others copy
// the corners, fit the boxes from them and copy the siblings: after them the layout took 0.6 ms
// of the build of 100k triangles on one thread, whatever the thread count, and the scale 0.1 ms.
void fitAndPack(const ScalpMesh::BvhTree& tree, const ScalpMesh& mesh,
                ScalpMesh::FittedBvh& fitted) {
    std::vector<Box3f>& bounds = fitted.bounds;
    detail::PackedBvh& packed = fitted.packed;
    const bool wide = tree.nodes[0].count == 0;
    WideLayout layout;
    const auto layOut = [&] {
        fitted.scale = mesh.maxAbsCoordinate();
        if (!wide)
            return;
        layout = wideLayout(tree);
        detail::resizeFresh(packed.wide, layout.slots.size());
        packed.lanes = detail::unconstructedVector<detail::TriangleLanes>(layout.laneCount);
    };
    const auto fit = [&] {
        copyCorners(tree, mesh, packed.corners);
        const detail::FreshVector<Vec3f>& corners = packed.corners;
        bounds.assign(tree.nodes.size(), Box3f{});
        fitSubtree(
            tree,
            [&](const Node& leaf) {
                Box3f box;
                for (std::size_t c = 3 * std::size_t{leaf.first};
                     c < 3 * std::size_t{leaf.first + leaf.count}; ++c)
                    box.extend(corners[c]);
                return box;
            },
            bounds, 0, 0);
        copySiblings(tree, bounds, packed.siblings);
    };
    parallelFor(
        0, 2, [&](std::size_t k) { k == 0 ? layOut() : fit(); }, 1);
    if (wide)
        fillWideTree(tree, bounds, layout, packed);
}

void appendFloat(std::vector<uint32_t>& words, float value) {
    words.push_back(std::bit_cast<uint32_t>(value));
}

} // namespace

void ScalpMesh::BvhTree::computeBounds(const std::vector<ScalpMesh::Triangle>& triangles,
                                       const std::vector<Vec3f>& points,
                                       std::vector<Box3f>& bounds) const {
    bounds.assign(nodes.size(), Box3f{});
    if (nodes.empty())
        return;
    fitSubtree(
        *this,
        [&](const Node& leaf) {
            Box3f box;
            for (uint32_t k = leaf.first; k < leaf.first + leaf.count; ++k)
                for (const int32_t corner : triangles[triangleOrder[k]])
                    box.extend(points[corner]);
            return box;
        },
        bounds, 0, 0);
}

void buildBvh(const ScalpMesh& mesh, ScalpMesh::FittedBvh& fitted) {
    auto tree = buildTree(mesh);
    fitted.packed = {};
    if (tree->nodes.empty()) {
        fitted.bounds.clear();
        fitted.scale = mesh.maxAbsCoordinate();
    } else {
        fitAndPack(*tree, mesh, fitted);
    }
    fitted.tree = std::move(tree);
    fitted.refitted = false;
}

const ScalpMesh::FittedBvh& ScalpMesh::bvh() const {
    if (!bvhHolder_)
        return noTree();
    LazyBvh& holder = *bvhHolder_;
    buildOnce(holder.primaryOnce, [&] {
        if (holder.seed) {
            holder.seed->computeBounds(triangles_, points_, holder.primary.bounds);
            holder.primary.tree = holder.seed;
            holder.primary.refitted = true;
            holder.primary.scale = maxAbsCoordinate();
        } else {
            buildBvh(*this, holder.primary);
        }
    });
    return holder.primary;
}

const ScalpMesh::FittedBvh& ScalpMesh::freshBvh() const {
    const FittedBvh& primary = bvh();
    if (!primary.refitted)
        return primary;
    LazyBvh& holder = *bvhHolder_;
    buildOnce(holder.freshOnce, [&] { buildBvh(*this, holder.fresh); });
    return holder.fresh;
}

bool ScalpMesh::usesRefitTree() const { return bvh().refitted; }

bool ScalpMesh::hasFreshBvh() const { return bvhHolder_ && bvhHolder_->freshOnce.done(); }

float ScalpMesh::maxAbsCoordinate() const {
    float a = 0.0f;
    for (const Vec3f& p : points_)
        for (const float x : {std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)})
            if (x > a)
                a = x;
    return std::isfinite(a) ? a : FLT_MAX;
}

std::shared_ptr<std::vector<uint32_t>> ScalpMesh::gpuBvh() const {
    if (triangles_.empty())
        return nullptr;
    const FittedBvh& fitted = freshBvh();
    const BvhTree& tree = *fitted.tree;
    const auto nodeCount = static_cast<uint32_t>(tree.nodes.size());
    const auto triangleCount = static_cast<uint32_t>(triangles_.size());
    const auto pointCount = static_cast<uint32_t>(points_.size());
    const uint32_t nodeOffset = 7;
    const uint32_t boxOffset = nodeOffset + 2 * nodeCount;
    const uint32_t orderOffset = boxOffset + 6 * nodeCount;
    const uint32_t pointOffset = orderOffset + triangleCount;
    const uint32_t normalOffset = pointOffset + 3 * pointCount;
    const uint32_t triangleOffset = normalOffset + 3 * pointCount;

    auto words = std::make_shared<std::vector<uint32_t>>();
    words->reserve(triangleOffset + 3 * std::size_t{triangleCount});
    *words = {nodeCount,   nodeOffset,   boxOffset,     orderOffset,
              pointOffset, normalOffset, triangleOffset};
    for (const BvhTree::Node& node : tree.nodes) {
        words->push_back(node.first);
        words->push_back(node.count);
    }
    for (const Box3f& box : fitted.bounds)
        for (const float v : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
            appendFloat(*words, v);
    words->insert(words->end(), tree.triangleOrder.begin(), tree.triangleOrder.end());
    for (const std::vector<Vec3f>* list : {&points_, &normals_})
        for (const Vec3f& p : *list)
            for (const float v : {p.x, p.y, p.z})
                appendFloat(*words, v);
    for (const Triangle& tri : triangles_)
        for (const int32_t index : tri)
            words->push_back(static_cast<uint32_t>(index));
    return words;
}

} // namespace velloran
