#include "mesh/ScalpBvh.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <utility>

namespace velloran {

namespace {

constexpr uint32_t maxLeafSize = 4;

float axisValue(const Vec3f& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// A triangle's centre on the split axis with its index. Ordered by value, NaN after every
// number, then by index, so the order is total even for non-finite centres.
struct SplitKey {
    float value;
    uint32_t triangle;
};

bool splitKeyLess(const SplitKey& a, const SplitKey& b) {
    if (a.value < b.value)
        return true;
    if (b.value < a.value)
        return false;
    const bool aNan = std::isnan(a.value);
    const bool bNan = std::isnan(b.value);
    if (aNan != bNan)
        return bNan;
    return a.triangle < b.triangle;
}

std::vector<Vec3f> triangleCentres(const ScalpMesh& mesh) {
    const auto& triangles = mesh.triangles();
    const auto& points = mesh.points();
    std::vector<Vec3f> centres(triangles.size());
    parallelFor(
        0, triangles.size(),
        [&](std::size_t t) {
            Box3f box;
            for (const int32_t index : triangles[t])
                box.extend(points[index]);
            centres[t] = (box.min + box.max) * 0.5f;
        },
        4096);
    return centres;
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

std::shared_ptr<ScalpMesh::BvhTree> buildTree(const ScalpMesh& mesh) {
    auto tree = std::make_shared<ScalpMesh::BvhTree>();
    const auto n = static_cast<uint32_t>(mesh.triangles().size());
    if (n == 0)
        return tree;
    const std::vector<Vec3f> centres = triangleCentres(mesh);
    tree->triangleOrder.resize(n);
    std::iota(tree->triangleOrder.begin(), tree->triangleOrder.end(), 0u);
    tree->nodes.reserve(n / 2 + 1);
    tree->nodes.push_back({});
    std::vector<SplitKey> keys(n);

    struct WorkItem {
        uint32_t node, start, end;
    };
    std::vector<WorkItem> stack{{0, 0, n}};
    while (!stack.empty()) {
        const WorkItem item = stack.back();
        stack.pop_back();
        uint32_t* order = tree->triangleOrder.data();
        Box3f centreBox;
        for (uint32_t i = item.start; i < item.end; ++i)
            centreBox.extend(centres[order[i]]);
        const int axis = item.end - item.start > maxLeafSize ? splitAxis(centreBox) : -1;
        if (axis < 0) {
            std::sort(order + item.start, order + item.end);
            tree->nodes[item.node] = {item.start, item.end - item.start};
            continue;
        }
        const uint32_t mid = item.start + (item.end - item.start) / 2;
        // Select on contiguous keys rather than through the indices: far fewer cache misses.
        for (uint32_t i = item.start; i < item.end; ++i)
            keys[i] = {axisValue(centres[order[i]], axis), order[i]};
        std::nth_element(keys.begin() + item.start, keys.begin() + mid, keys.begin() + item.end,
                         splitKeyLess);
        for (uint32_t i = item.start; i < item.end; ++i)
            order[i] = keys[i].triangle;
        const auto left = static_cast<uint32_t>(tree->nodes.size());
        tree->nodes.push_back({});
        tree->nodes.push_back({});
        tree->nodes[item.node] = {left, 0};
        stack.push_back({left, item.start, mid});
        stack.push_back({left + 1, mid, item.end});
    }
    return tree;
}

const ScalpMesh::FittedBvh& noTree() {
    static const ScalpMesh::FittedBvh empty;
    return empty;
}

void appendFloat(std::vector<uint32_t>& words, float value) {
    words.push_back(std::bit_cast<uint32_t>(value));
}

} // namespace

void ScalpMesh::BvhTree::computeBounds(const std::vector<ScalpMesh::Triangle>& triangles,
                                       const std::vector<Vec3f>& points,
                                       std::vector<Box3f>& bounds) const {
    bounds.assign(nodes.size(), Box3f{});
    // Leaves are independent; inner nodes then follow from the last to the first, so both
    // children are complete before their parent.
    parallelFor(
        0, nodes.size(),
        [&](std::size_t i) {
            const Node& node = nodes[i];
            if (node.count == 0)
                return;
            Box3f box;
            for (uint32_t k = node.first; k < node.first + node.count; ++k)
                for (const int32_t index : triangles[triangleOrder[k]])
                    box.extend(points[index]);
            bounds[i] = box;
        },
        2048);
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const Node& node = nodes[i];
        if (node.count != 0 || node.first + 1 >= nodes.size())
            continue;
        Box3f box = bounds[node.first];
        box.extend(bounds[node.first + 1]);
        bounds[i] = box;
    }
}

void buildBvh(const ScalpMesh& mesh, ScalpMesh::FittedBvh& fitted) {
    auto tree = buildTree(mesh);
    tree->computeBounds(mesh.triangles(), mesh.points(), fitted.bounds);
    fitted.tree = std::move(tree);
    fitted.refitted = false;
    fitted.scale = mesh.maxAbsCoordinate();
}

const ScalpMesh::FittedBvh& ScalpMesh::bvh() const {
    if (!bvhHolder_)
        return noTree();
    LazyBvh& holder = *bvhHolder_;
    if (!holder.primaryBuilt.load(std::memory_order_acquire)) {
        std::call_once(holder.primaryOnce, [&] {
            if (holder.seed) {
                holder.seed->computeBounds(triangles_, points_, holder.primary.bounds);
                holder.primary.tree = holder.seed;
                holder.primary.refitted = true;
                holder.primary.scale = maxAbsCoordinate();
            } else {
                buildBvh(*this, holder.primary);
            }
            holder.primaryBuilt.store(true, std::memory_order_release);
        });
    }
    return holder.primary;
}

const ScalpMesh::FittedBvh& ScalpMesh::freshBvh() const {
    const FittedBvh& primary = bvh();
    if (!primary.refitted)
        return primary;
    LazyBvh& holder = *bvhHolder_;
    if (!holder.freshBuilt.load(std::memory_order_acquire)) {
        std::call_once(holder.freshOnce, [&] {
            buildBvh(*this, holder.fresh);
            holder.freshBuilt.store(true, std::memory_order_release);
        });
    }
    return holder.fresh;
}

bool ScalpMesh::usesRefitTree() const { return bvh().refitted; }

bool ScalpMesh::hasFreshBvh() const {
    return bvhHolder_ && bvhHolder_->freshBuilt.load(std::memory_order_acquire);
}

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
