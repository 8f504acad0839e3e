#include "GLTestSupport.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/CollideInputs.h"
#include "gpu/GLLookEngine.h"
#include "gpu/KernelNames.h"
#include "gpu/LookBindings.h"
#include "gpu/LookBlock.h"
#include "gpu/LookEngine.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"
#include "gpu/LookSlots.h"
#include "gpuFixtures.h"
#include "graph/GraphNode.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"
#include "mesh/tests/collisionMeshes.h"
#include "operators/collide/CollideSurface.h"
#include "operators/collide/collideStrand.h"
#include "planFixtures.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

namespace velloran::gpu {
namespace {

constexpr float kOffset = 0.02f;
constexpr float kMaxDepth = 0.5f;

// The scalp and a collider sunk into its top. Strands reach at most 0.2 into either, far from
// maxDepth, so that no point sits near the depth past which pushes stop.
std::shared_ptr<const ScalpMesh> scalpSphere() {
    static const auto mesh = collisiontest::makeSphere(1.0f, 48, 25);
    return mesh;
}

std::shared_ptr<const ScalpMesh> colliderSphere() {
    static const auto mesh = collisiontest::makeSphere(0.35f, 32, 17, {0.3f, 0.0f, 1.0f});
    return mesh;
}

float fraction(float v) { return v - std::floor(v); }

// 120 strands of 1 to 16 points over the scalp's upper half: they run along it, every other one
// sinking into it, every fifth rooted 0.4 above it; those near the pole cross the collider.
std::shared_ptr<const StrandSet> groom() {
    static const auto set = [] {
        auto strands = std::make_shared<StrandSet>();
        const uint64_t counts[] = {16, 1, 9, 2, 16, 5, 12, 3, 16, 7};
        for (uint64_t i = 0; i < 120; ++i) {
            const auto fi = static_cast<float>(i);
            const float theta = 0.05f + 0.9f * fraction(fi * 0.618034f);
            const float phi = 6.2831853f * fraction(fi * 0.381966f + 0.1f);
            const Vec3f normal{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                               std::cos(theta)};
            const Vec3f heading =
                normalized(cross(normal, Vec3f{std::cos(fi), std::sin(fi), 0.3f}));
            const float lift = i % 5 == 4 ? 0.4f : 0.005f;
            const float sink = i % 2 == 0 ? 0.012f : -0.01f;
            std::vector<Vec3f> points;
            for (uint64_t k = 0; k < counts[i % 10]; ++k) {
                const auto fk = static_cast<float>(k);
                points.push_back(normal * (1.0f + lift) + heading * (0.04f * fk) -
                                 normal * (sink * fk) +
                                 cross(normal, heading) * (0.01f * std::sin(fk + fi)));
            }
            strands->addStrand(2000 + i, points, {}, StrandRoot{});
        }
        return std::shared_ptr<const StrandSet>(strands);
    }();
    return set;
}

struct CollideParams {
    float softness = 0.0f;
    float smoothing = 0.0f;
    int32_t iterations = 2;
    float offset = kOffset;
};

// A Collide node's planned numbers as eligibility fills them.
LookNode collideNode(const CollideParams& c, uint32_t graphNode) {
    LookNode node;
    node.kind = kindNumber(LookKind::Collide);
    node.node = graphNode;
    node.values[0] = c.offset;
    node.values[1] = kMaxDepth;
    node.values[2] = static_cast<float>(
        std::max<double>(kMaxDepth, double(c.softness) + double(c.offset)) * 1.001 + 1e-6);
    node.values2[0] = c.softness;
    node.values2[1] = c.smoothing;
    node.flags[0] = static_cast<uint32_t>(c.iterations);
    return node;
}

// The meshes at a Collide node's scalp (1) and collider (2) inputs, null for none.
struct MeshInputs {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const ScalpMesh> collider;
};

// The node lowered by the planner's Collide builder over a graph holding the meshes.
LookNodeInputs lowered(const LookNode& node, const MeshInputs& meshes, LookInputs& cache) {
    gputest::TestGraph g;
    const uint32_t start = g.add("start", "Scatter");
    const uint32_t collide = g.add("collide", "Collide");
    g.link(start, collide);
    const auto attach = [&](const char* name, std::shared_ptr<const ScalpMesh> mesh,
                            std::size_t slot) {
        if (!mesh)
            return;
        const uint32_t id = g.add(name, "Scalp");
        g.link(id, collide, slot);
        GraphNode& held = g.doc.graph.node(id);
        held.cachedOutputs = {PortValue{std::move(mesh)}};
        held.hasResult = true;
    };
    attach("scalp", meshes.scalp, 1);
    attach("collider", meshes.collider, 2);
    LookNode planned = node;
    planned.node = collide;
    LookNodeInputs inputs;
    std::string reason;
    EXPECT_TRUE(lowerCollide(cache, g.doc, planned, inputs, reason)) << reason;
    return inputs;
}

// The landed CPU node's work: every strand collided on its own over the same surfaces.
std::vector<Vec3f> cpuCollide(const StrandSet& input, const MeshInputs& meshes,
                              const CollideParams& c) {
    const CollideSettings settings =
        collideSettings(c.offset, kMaxDepth, c.softness, c.smoothing, c.iterations);
    std::vector<CollideSurface> surfaces;
    const auto add = [&](const std::shared_ptr<const ScalpMesh>& mesh, bool collider) {
        if (!mesh)
            return;
        CollideSurface surface{mesh, collider, nullptr, nullptr, 0.0f};
        surface.field =
            meshDistanceField(mesh, settings.offset, settings.reach, DistanceFieldOptions{0.0f, 4});
        surface.margin = collideMargin(surface);
        surfaces.push_back(surface);
    };
    add(meshes.scalp, false);
    add(meshes.collider, true);
    StrandSet out = input;
    for (uint64_t s = 0; s < out.strandCount(); ++s)
        collideStrand(out, s, surfaces, settings);
    return out.points.get();
}

std::string text(const Vec3f& v) {
    std::ostringstream out;
    out.precision(9);
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

bool sameBits(const Vec3f& a, const Vec3f& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// Every coordinate within `relative` x the strand's length (bit for bit at 0), naming the first
// mismatches; returns how many points differ.
int expectWithinLength(const StrandSet& layout, const std::vector<Vec3f>& gpu,
                       const std::vector<Vec3f>& cpu, float relative, const std::string& what) {
    EXPECT_EQ(gpu.size(), layout.pointCount()) << what;
    EXPECT_EQ(cpu.size(), layout.pointCount()) << what;
    if (gpu.size() != layout.pointCount() || cpu.size() != layout.pointCount())
        return -1;
    const std::vector<uint64_t>& offsets = layout.offsets.get();
    int mismatches = 0;
    for (uint64_t s = 0; s < layout.strandCount(); ++s) {
        const uint64_t n = offsets[s + 1] - offsets[s];
        const float tolerance =
            relative * polylineLength(layout.points.get().data() + offsets[s], n);
        for (uint64_t j = 0; j < n; ++j) {
            const Vec3f& a = gpu[offsets[s] + j];
            const Vec3f& b = cpu[offsets[s] + j];
            const bool near = relative == 0.0f ? sameBits(a, b)
                                               : std::abs(a.x - b.x) <= tolerance &&
                                                     std::abs(a.y - b.y) <= tolerance &&
                                                     std::abs(a.z - b.z) <= tolerance;
            if (near)
                continue;
            if (++mismatches <= 12)
                ADD_FAILURE() << what << ": strand " << s << " point " << j << " GPU " << text(a)
                              << " CPU " << text(b);
        }
    }
    EXPECT_EQ(mismatches, 0) << what << ": points that differ";
    return mismatches;
}

// How many points the CPU moved by more than 1e-3 x their strand's length.
int movedPoints(const StrandSet& input, const std::vector<Vec3f>& out) {
    const std::vector<uint64_t>& offsets = input.offsets.get();
    const std::vector<Vec3f>& in = input.points.get();
    int moved = 0;
    for (uint64_t s = 0; s < input.strandCount(); ++s) {
        const uint64_t n = offsets[s + 1] - offsets[s];
        const float length = polylineLength(in.data() + offsets[s], n);
        for (uint64_t j = offsets[s]; j < offsets[s + 1]; ++j)
            moved += length > 0.0f && velloran::length(out[j] - in[j]) > 1e-3f * length ? 1 : 0;
    }
    return moved;
}

class CollideKernel : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        engine = createGLLookEngine();
    }
    void TearDown() override {
        engine.reset();
        GLTest::TearDown();
    }

    // Runs a plan of one Collide node over the meshes on the strands; the result's points.
    std::vector<Vec3f> runPlan(std::shared_ptr<const StrandSet> strands, const CollideParams& c,
                               const MeshInputs& meshes) {
        LookPlan plan;
        plan.nodes = {collideNode(c, 0)};
        plan.inputs = {lowered(plan.nodes[0], meshes, cache)};
        return runPlan(std::move(strands), plan);
    }

    std::vector<Vec3f> runPlan(std::shared_ptr<const StrandSet> strands, LookPlan plan) {
        plan.mapped = test::constantFields(plan.nodes.size(), 1);
        engine->uploadStrands(strands, nullptr, nullptr);
        engine->run(plan, false, {});
        return readPoints(engine->resultSlot, strands->pointCount());
    }

    std::vector<Vec3f> readPoints(int slot, uint64_t count) {
        const std::vector<uint8_t> bytes = engine->readBuffer(slot, 12 * count);
        std::vector<Vec3f> points(count);
        std::memcpy(points.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 12 * count));
        return points;
    }

    std::vector<uint32_t> readWords(int slot, uint64_t count) {
        const std::vector<uint8_t> bytes = engine->readBuffer(slot, 4 * count);
        std::vector<uint32_t> words(count);
        std::memcpy(words.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 4 * count));
        return words;
    }

    std::unique_ptr<LookEngine> engine;
    LookInputs cache;
};

TEST_F(CollideKernel, MatchesTheCpuNodeOverOneAndTwoMeshes) {
    struct Case {
        const char* name;
        MeshInputs meshes;
        CollideParams params;
    };
    const MeshInputs scalp{scalpSphere(), nullptr};
    const MeshInputs collider{nullptr, colliderSphere()};
    const MeshInputs both{scalpSphere(), colliderSphere()};
    const Case cases[] = {
        {"scalp, hard", scalp, {}},
        {"scalp, smoothing (only a collider smooths)", scalp, {0.0f, 0.15f}},
        {"collider, hard", collider, {}},
        {"collider, soft", collider, {0.03f}},
        {"both, hard", both, {}},
        {"both, one walk", both, {0.0f, 0.0f, 1}},
        {"both, soft", both, {0.03f}},
        {"both, smoothed", both, {0.0f, 0.15f}},
        {"both, soft and smoothed, three walks", both, {0.03f, 0.15f, 3}},
    };
    const std::shared_ptr<const StrandSet> strands = groom();
    for (const Case& c : cases) {
        const std::vector<Vec3f> cpu = cpuCollide(*strands, c.meshes, c.params);
        EXPECT_GT(movedPoints(*strands, cpu), 20) << c.name << ": the fixture must collide";
        const std::vector<Vec3f> gpu = runPlan(strands, c.params, c.meshes);
        expectWithinLength(*strands, gpu, cpu, 1e-4f, c.name);
    }
}

} // namespace
} // namespace velloran::gpu
