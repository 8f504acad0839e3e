/*
 * Checks the Collide kernel against `collideStrand`, the CPU's version, and against small cases
 * worked out by hand. There are two ways in: `runPlan` sends a lowered node through the whole
 * engine, while `load` followed by `dispatch` runs one pass with chosen flags and buffers, which
 * exposes the per-strand words and lets a test alter the mesh table or supply a first pass. Both
 * read points back from the GPU. Whole-strand comparisons go through `expectWithinLength`, whose
 * tolerance scales with the strand's length, or through `sameBits` where nothing may change.
 */
#include "GLTestSupport.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/CollideInputs.h"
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
#include "testEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

namespace velloran::gpu {
namespace {

// Shared by the planned node, the CPU settings and the expected values, so a change here moves all
// three together; the heights and distances written out in the tests are chosen around 0.02.
constexpr float kOffset = 0.02f;
constexpr float kMaxDepth = 0.5f;

// The scalp and a collider sunk into its top. Strands reach at most 0.2 into either, far from
// maxDepth, so that no point sits near the depth past which pushes stop.
std::shared_ptr<const ScalpMesh> scalpSphere() {
    // Built once and handed out as the same object on each call, so whatever is looked up by mesh
    // identity sees one mesh through all the tests.
    static const auto mesh = collisiontest::makeSphere(1.0f, 48, 25);
    return mesh;
}

std::shared_ptr<const ScalpMesh> colliderSphere() {
    // The centre lies sqrt(0.09 + 1) = 1.044 from the origin, just above the scalp's surface of
    // radius 1, so a good part of this sphere is buried and strands near the pole can meet both
    // surfaces.
    static const auto mesh = collisiontest::makeSphere(0.35f, 32, 17, {0.3f, 0.0f, 1.0f});
    return mesh;
}

// The 2 x 2 square of y = 0 facing +y, one object so that both sides share its field.
std::shared_ptr<const ScalpMesh> plane() {
    static const auto mesh = brushtest::flatPlane();
    return mesh;
}

float fraction(float v) { return v - std::floor(v); }

// 120 strands of 1 to 16 points over the scalp's upper half: they run along it, every other one
// sinking into it, every fifth rooted 0.4 above it; those near the pole cross the collider.
std::shared_ptr<const StrandSet> groom() {
    static const auto set = [] {
        auto strands = std::make_shared<StrandSet>();
        // The counts repeat every ten strands while the sink below alternates, so the two are
        // tied: the even strands, which sink, are the long ones (16, 9, 16, 12, 16) and the odd
        // ones, which rise, have 7 points at most. Reordering this list can leave too few points
        // colliding.
        const uint64_t counts[] = {16, 1, 9, 2, 16, 5, 12, 3, 16, 7};
        for (uint64_t i = 0; i < 120; ++i) {
            const auto fi = static_cast<float>(i);
            // Multiples of an irrational-like step spread the roots evenly without a random
            // generator, so the groom is the same on every run. Strand 2 has fraction 0.236 and
            // theta 0.05 + 0.9 x 0.236 = 0.262; theta stays between 0.05 and 0.95 radians, off the
            // pole itself.
            const float theta = 0.05f + 0.9f * fraction(fi * 0.618034f);
            const float phi = 6.2831853f * fraction(fi * 0.381966f + 0.1f);
            const Vec3f normal{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                               std::cos(theta)};
            // The cross product makes the heading perpendicular to the normal, so a strand leaves
            // its root along the surface, and the direction turns with `i` so that neighbours
            // don't run parallel.
            const Vec3f heading =
                normalized(cross(normal, Vec3f{std::cos(fi), std::sin(fi), 0.3f}));
            const float lift = i % 5 == 4 ? 0.4f : 0.005f;
            // Applied once per point along the root's normal: positive goes inward, negative
            // outward. The small sine term added across the heading bends the strand, so its
            // points don't lie in one plane.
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

// The order of the fields matters: the cases below fill them by position, so {0.03f, 0.15f, 3} is
// softness, smoothing and walks, and what is left out keeps its default.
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
    // Takes the larger of the depth limit and the soft reach, then widens it slightly, in double
    // before the one rounding to float. With softness 0.03 the soft reach is 0.05, so 0.5 wins and
    // the value is 0.5 x 1.001 + 1e-6 = 0.500501.
    node.values[2] = static_cast<float>(
        std::max<double>(kMaxDepth, double(c.softness) + double(c.offset)) * 1.001 + 1e-6);
    node.values2[0] = c.softness;
    node.values2[1] = c.smoothing;
    // A negative count wraps: -1 is stored as 4294967295. The kernel has to read the word as
    // signed for such a node to walk no time.
    node.flags[0] = static_cast<uint32_t>(c.iterations);
    return node;
}

// The meshes at a Collide node's scalp (1) and collider (2) inputs, null for none.
struct MeshInputs {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const ScalpMesh> collider;
};

// The node lowered by the planner's Collide builder over a graph holding the meshes, with a
// cache of its own: the builder reuses an entry's collider mask while the meshes stay the same
// objects, even when one moved to the other input.
LookNodeInputs lowered(const LookNode& node, const MeshInputs& meshes) {
    gputest::TestGraph g;
    const uint32_t start = g.add("start", "Scatter");
    const uint32_t collide = g.add("collide", "Collide");
    g.link(start, collide);
    // Plants the mesh as the finished result of a node linked at the given input. A null mesh adds
    // neither node nor link, so that input stays unconnected.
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
    // The caller's number belongs to no node of this graph, which is built afresh on each call, so
    // it is replaced by the Collide node's own id; the other planned numbers stay as given.
    planned.node = collide;
    LookInputs cache;
    LookNodeInputs inputs;
    std::string reason;
    // An EXPECT, because ASSERT can't be used in a function that returns a value. After a failure
    // the caller still receives `inputs`, so `tableOf` checks them before reading.
    EXPECT_TRUE(lowerCollide(cache, g.doc, planned, inputs, reason)) << reason;
    return inputs;
}

// The landed CPU node's work: every strand collided on its own over the same surfaces.
std::vector<Vec3f> cpuCollide(const StrandSet& input, const MeshInputs& meshes,
                              const CollideParams& c) {
    const CollideSettings settings =
        collideSettings(c.offset, kMaxDepth, c.softness, c.smoothing, c.iterations);
    std::vector<CollideSurface> surfaces;
    // The surface is completed in steps: its field is set first, and `collideMargin` is then given
    // the surface with that field in place. The scalp is added before the collider, and
    // `collideStrand` receives them in that order.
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
    // Works on a copy, so the caller's strands stay as the input that the GPU run and the
    // tolerances also use.
    StrandSet out = input;
    for (uint64_t s = 0; s < out.strandCount(); ++s)
        collideStrand(out, s, surfaces, settings);
    return out.points.get();
}

std::string text(const Vec3f& v) {
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different floats apart, so a mismatch in
    // the last bit still prints as two different numbers.
    out.precision(9);
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// Stricter than ==, which takes 0 and -0 as equal: here they differ. Two NaNs with the same bits
// count as the same.
bool sameBits(const Vec3f& a, const Vec3f& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// Every coordinate within `relative` x the strand's length (bit for bit at 0), naming the first
// mismatches.
void expectWithinLength(const StrandSet& layout, const std::vector<Vec3f>& gpu,
                        const std::vector<Vec3f>& cpu, float relative, const std::string& what) {
    EXPECT_EQ(gpu.size(), layout.pointCount()) << what;
    EXPECT_EQ(cpu.size(), layout.pointCount()) << what;
    // The checks above only record a failure and carry on, so the return is what keeps the loops
    // from indexing past a result that is too short.
    if (gpu.size() != layout.pointCount() || cpu.size() != layout.pointCount())
        return;
    const std::vector<uint64_t>& offsets = layout.offsets.get();
    int mismatches = 0;
    for (uint64_t s = 0; s < layout.strandCount(); ++s) {
        const uint64_t n = offsets[s + 1] - offsets[s];
        // Measured on the input strand, not on either result. At `relative` 1e-4 a strand 0.6 long
        // allows 6e-5 in each coordinate, while a strand of no length allows nothing. A NaN fails
        // each <= comparison and so counts as a mismatch.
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
            // Only the first 12 mismatches are printed, but all are counted, so the check after
            // the loops reports the full number.
            if (++mismatches <= 12)
                ADD_FAILURE() << what << ": strand " << s << " point " << j << " GPU " << text(a)
                              << " CPU " << text(b);
        }
    }
    EXPECT_EQ(mismatches, 0) << what << ": points that differ";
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
        // ASSERT in the base's SetUp only leaves that function, so the failure has to be looked
        // for here before an engine is made. `engine` then stays null, which the reset in TearDown
        // accepts.
        if (HasFatalFailure())
            return;
        engine = test::makeTestEngine();
    }
    void TearDown() override {
        // The engine goes first, while what the base set up for it is still there.
        engine.reset();
        GLTest::TearDown();
    }

    // Runs a plan of one Collide node over the meshes on the strands; the result's points.
    std::vector<Vec3f> runPlan(std::shared_ptr<const StrandSet> strands, const CollideParams& c,
                               const MeshInputs& meshes) {
        LookPlan plan;
        plan.nodes = {collideNode(c, 0)};
        // `inputs` runs parallel to `nodes`: entry 0 is the lowered form of node 0.
        plan.inputs = {lowered(plan.nodes[0], meshes)};
        return runPlan(std::move(strands), plan);
    }

    // Takes the plan by value because it fills in `mapped`. The points are read from `resultSlot`
    // only after the run, since the engine decides which slot holds the result.
    std::vector<Vec3f> runPlan(std::shared_ptr<const StrandSet> strands, LookPlan plan) {
        plan.mapped = test::constantFields(plan.nodes.size(), 1);
        engine->uploadStrands(strands, nullptr, nullptr);
        engine->run(plan, false, {});
        return readPoints(engine->resultSlot, strands->pointCount());
    }

    std::vector<Vec3f> readPoints(int slot, uint64_t count) {
        const std::vector<uint8_t> bytes = engine->readBuffer(slot, 12 * count);
        std::vector<Vec3f> points(count);
        // Copies no more than was read and no more than fits. If the buffer comes back short, the
        // remaining points keep their initial value and show up as mismatches.
        std::memcpy(points.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 12 * count));
        return points;
    }

    std::vector<uint32_t> readWords(int slot, uint64_t count) {
        const std::vector<uint8_t> bytes = engine->readBuffer(slot, 4 * count);
        std::vector<uint32_t> words(count);
        std::memcpy(words.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 4 * count));
        return words;
    }

    // The mesh's band table as the planner makes it for the node.
    std::vector<uint32_t> tableOf(const LookNode& node, const MeshInputs& meshes) {
        const LookNodeInputs inputs = lowered(node, meshes);
        // No table gives an empty vector. A test that reads header words directly therefore first
        // asserts a size above 20, the highest header index used being 19.
        if (!inputs.collide || inputs.collide->fields.empty())
            return {};
        return *inputs.collide->fields[0];
    }

    // Uploads the strands, one word to each slot the backend binds itself, and the table to
    // node buffer 0.
    void load(std::shared_ptr<const StrandSet> set, const std::vector<uint32_t>& table) {
        // Kept in the member because `dispatch` and `strandWords` size their buffers and reads by
        // it, so `load` has to come before either.
        strands = std::move(set);
        engine->uploadStrands(strands, nullptr, nullptr);
        const uint32_t zero = 0;
        for (const int placeholder :
             {slot::strandData, slot::ramps, slot::fields, slot::pointStrands})
            engine->upload(placeholder, &zero, 4, false);
        engine->upload(slot::nodeBuffer(0, 0), table.data(), 4 * table.size(), false);
    }

    // One Collide dispatch with the node's numbers over the loaded strands and their one table
    // (bit 0 of `colliders`: it is a collider): gFlag.y = pass and gFlag.w = hook, out slot 5
    // (filled from `before` when given), out2 slot 6, aux0 slot 23 holding `marks`.
    // The result's points.
    std::vector<Vec3f> dispatch(const LookNode& node, uint32_t colliders, uint32_t pass,
                                uint32_t hook, const std::vector<Vec3f>& before = {},
                                const std::vector<uint32_t>& marks = {}) {
        const uint64_t count = strands->strandCount();
        const uint64_t points = strands->pointCount();
        LookBlock block;
        block.strandCount = static_cast<uint32_t>(count);
        block.uniformCount = static_cast<uint32_t>(engine->uniformCount);
        block.pointCount = static_cast<uint32_t>(points);
        block.value = node.values;
        block.value2 = node.values2;
        // The first word is the walk count from the node; the other three are chosen by the test,
        // which is how a single pass can be run alone.
        block.flag = {node.flags[0], pass, colliders, hook};
        block.aux = {0, 1, 0, 0};
        // Strands go in groups of 64, rounded up: 64 strands make 1 group, 65 make 2 and the 120
        // of the groom make 2. The same number goes into the block and into the dispatch call.
        const auto groups = static_cast<uint32_t>((count + 63) / 64);
        block.dispatch[0] = groups;
        // A first pass writes the out slot from nothing, so reserving it is enough. A second pass
        // reads the first one's points there, so they are uploaded.
        if (before.empty())
            engine->reserveBuffer(slot::scratch0, 12 * points);
        else
            engine->upload(slot::scratch0, before.data(), 12 * points, true);
        engine->reserveBuffer(slot::scratch1, 4 * count);
        // Without marks a single zero word is uploaded, so that the slot bound as aux0 still has a
        // buffer behind it.
        const std::vector<uint32_t> words = marks.empty() ? std::vector<uint32_t>{0} : marks;
        engine->upload(slot::scratch2, words.data(), 4 * words.size(), false);
        LookBindings b;
        b.in = slot::points;
        b.out = slot::scratch0;
        b.out2 = slot::scratch1;
        b.aux0 = slot::scratch2;
        b.aux2 = slot::nodeBuffer(0, 0);
        engine->uploadConstants(&block, 1, sizeof block);
        engine->dispatch(kernel::Collide, 0, b, groups, 1);
        return readPoints(slot::scratch0, points);
    }

    // The per-strand words the last dispatch wrote to out2.
    std::vector<uint32_t> strandWords() {
        // What the words mean depends on the hook of the last dispatch: with 1 they count the
        // lookups each strand made in the mesh, with 0 they mark the strands that a collider
        // pushed.
        return readWords(slot::scratch1, strands->strandCount());
    }

    std::unique_ptr<LookEngine> engine;
    std::shared_ptr<const StrandSet> strands;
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
        // Agreement alone would prove little if nothing touched the meshes, so each case must
        // first move more than 20 points on the CPU.
        EXPECT_GT(movedPoints(*strands, cpu), 20) << c.name << ": the fixture must collide";
        const std::vector<Vec3f> gpu = runPlan(strands, c.params, c.meshes);
        expectWithinLength(*strands, gpu, cpu, 1e-4f, c.name);
    }
}

TEST_F(CollideKernel, CopiesWhatItCannotWalk) {
    struct Case {
        const char* name;
        CollideParams params;
        bool tables;
    };
    // The first two cases have meshes that would push, so the walk count alone must stop the work;
    // the third asks for two walks but has nothing to walk against. A tolerance of 0 then demands
    // the input back bit for bit.
    const Case cases[] = {
        {"no walk (iterations 0)", {0.03f, 0.15f, 0}, true},
        {"a negative count walks no time either", {0.0f, 0.0f, -1}, true},
        {"no mesh tables", {0.03f, 0.15f}, false},
    };
    const std::shared_ptr<const StrandSet> strands = groom();
    for (const Case& c : cases) {
        LookPlan plan;
        plan.nodes = {collideNode(c.params, 0)};
        plan.inputs.resize(1);
        if (c.tables)
            plan.inputs[0] = lowered(plan.nodes[0], {scalpSphere(), colliderSphere()});
        else
            plan.inputs[0].collide = test::shared(CollideInputs{});
        expectWithinLength(*strands, runPlan(strands, plan), strands->points.get(), 0.0f, c.name);
    }
}

TEST_F(CollideKernel, SmoothingAddsASecondPassTimedAsTheNode) {
    const std::shared_ptr<const StrandSet> strands = groom();
    const MeshInputs both{scalpSphere(), colliderSphere()};
    const CollideParams firstPass{0.03f};
    const CollideParams smoothed{0.03f, 0.15f};
    const std::vector<Vec3f> cpuFirst = cpuCollide(*strands, both, firstPass);
    const std::vector<Vec3f> cpuSmoothed = cpuCollide(*strands, both, smoothed);
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    for (const CollideParams& c : {firstPass, smoothed}) {
        // A fresh engine for each setting, so that the timing entries and the buffers looked at
        // below come from this run alone.
        engine = test::makeTestEngine();
        const std::vector<Vec3f> gpu = runPlan(strands, c, both);
        expectWithinLength(*strands, gpu, c.smoothing > 0.0f ? cpuSmoothed : cpuFirst, 1e-4f,
                           c.smoothing > 0.0f ? "smoothed" : "first pass alone");
        std::vector<int32_t> categories;
        for (const TimingEntry& entry : engine->timingEntries)
            categories.push_back(entry.category);
        // Exactly one entry even when smoothing runs two passes: the node's time is reported once,
        // not once per pass. The size is asserted before the second-to-last entry is read.
        EXPECT_EQ(std::count(categories.begin(), categories.end(), 9), 1) << c.smoothing;
        ASSERT_GE(categories.size(), 2u);
        EXPECT_EQ(categories[categories.size() - 2], 9) << "the last pass is the node's time";
        // Node 0's buffer 1, next to buffer 0, which `load` fills with the mesh table. It must
        // exist only when a second pass is there to read it.
        const int marksSlot = slot::nodeBuffer(0, 1);
        if (c.smoothing == 0.0f) {
            EXPECT_FALSE(engine->hasBuffer(marksSlot)) << "no second pass, no marks";
            continue;
        }
        // A strand the collider pushed is the one the CPU's second pass changes.
        const std::vector<uint32_t> marks = readWords(marksSlot, strands->strandCount());
        int marked = 0;
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            bool changed = false;
            // Both CPU results share the first pass, so a difference in any bit can only come from
            // the smoothing. That gives the expected mark without asking the CPU which strands
            // were pushed.
            for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p)
                changed = changed || !sameBits(cpuFirst[p], cpuSmoothed[p]);
            EXPECT_EQ(marks[s], changed ? 1u : 0u) << "strand " << s;
            if (offsets[s + 1] - offsets[s] == 1) {
                EXPECT_EQ(marks[s], 0u) << "a one-point strand is untouched: strand " << s;
            }
            marked += marks[s] == 1u ? 1 : 0;
        }
        // Guards against a groom in which no strand meets the collider, where all marks would be 0
        // and would match trivially.
        EXPECT_GT(marked, 3);
    }
}

// Two-point strands over the plane y = 0 from (-0.2, 0.25, 0.1) to a tip at (0.3, h, 0.1).
std::shared_ptr<const StrandSet> tipsAt(const std::vector<float>& heights) {
    auto set = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // Each further strand stands 0.2 along z from the one before, so that they don't lie on
        // top of each other.
        const float z = 0.1f + 0.2f * static_cast<float>(i);
        set->addStrand(10 + i, {{-0.2f, 0.25f, z}, {0.3f, heights[i], z}}, {}, StrandRoot{});
    }
    return set;
}

// Where one walk leaves the tip over the plane: pushed up by `push`, laid back at the input's
// length from the root, lifted to the offset when that took it below.
Vec3f walkedTip(const Vec3f& root, const Vec3f& tip, double push) {
    const double wanted = velloran::length(tip - root);
    const double pushed[3] = {tip.x - root.x, tip.y + push - root.y, tip.z - root.z};
    const double apart =
        std::sqrt(pushed[0] * pushed[0] + pushed[1] * pushed[1] + pushed[2] * pushed[2]);
    const double k = wanted / apart;
    const double y = std::max<double>(root.y + pushed[1] * k, kOffset);
    return {static_cast<float>(root.x + pushed[0] * k), static_cast<float>(y),
            static_cast<float>(root.z + pushed[2] * k)};
}

TEST_F(CollideKernel, PushesLiftToTheOffsetAndEaseOverTheSoftZone) {
    constexpr double s = 0.04;
    // `u` is the depth below offset + softness. The square part and the straight part meet at u =
    // 2 s with the value s and the slope 1, so the push has no jump or kink there. With s = 0.04,
    // u = 0.04 gives 0.01, 0.08 gives 0.04 and 0.16 gives 0.12.
    const auto eased = [](double u) { return u < 2.0 * s ? u * u / (4.0 * s) : u - s; };
    struct Case {
        const char* name;
        bool collider;
        float softness;
        float height; // of the tip
        double push;  // what lifts it
    };
    // Each soft height is the soft zone's top, 0.02 + 0.04 = 0.06, minus the wanted `u`: a tip at
    // -0.02 is 0.08 deep, one at -0.1 is 0.16 deep and one at the offset itself is 0.04 deep.
    const Case cases[] = {
        {"softness 0: exactly the offset above, then laid back and lifted once more", false, 0.0f,
         -0.05f, kOffset + 0.05},
        {"a push of 2 s eases to s", true, float(s), float(kOffset - s), eased(2.0 * s)},
        {"a push of 4 s eases to 3 s", true, float(s), float(kOffset - 3.0 * s), eased(4.0 * s)},
        {"a push of s eases to s / 4", true, float(s), kOffset, eased(s)},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<const StrandSet> strands = tipsAt({c.height});
        // A single walk, because `walkedTip` describes just one; a second would start from the
        // moved tip and change the answer.
        const CollideParams params{c.softness, 0.0f, 1};
        const MeshInputs meshes{c.collider ? nullptr : plane(), c.collider ? plane() : nullptr};
        const std::vector<Vec3f> gpu = runPlan(strands, params, meshes);
        const std::vector<uint32_t> table = tableOf(collideNode(params, 0), meshes);
        ASSERT_GT(table.size(), 20u) << c.name;
        // Within two of the table's height steps: the walk reads the surface from its corners.
        const float tolerance = 2.0f * std::bit_cast<float>(table[8]) + 1e-6f;
        const Vec3f* in = strands->strandPoints(0);
        const Vec3f expected = walkedTip(in[0], in[1], c.push);
        EXPECT_NEAR(gpu[1].x, expected.x, tolerance) << c.name;
        EXPECT_NEAR(gpu[1].y, expected.y, tolerance) << c.name;
        EXPECT_NEAR(gpu[1].z, expected.z, tolerance) << c.name;
        EXPECT_TRUE(sameBits(gpu[0], in[0])) << c.name << ": the root stays";
        // The CPU comparison is much tighter than the one by hand, as both sides read the same
        // field and share its sampling error, which `tolerance` above has to allow for.
        expectWithinLength(*strands, gpu, cpuCollide(*strands, meshes, params), 1e-4f, c.name);
        if (c.softness == 0.0f) {
            // In the hard case the final lift shortens the strand from 0.5831 to about 0.5775,
            // well past the 1e-4 asked for here.
            EXPECT_LT(velloran::length(gpu[1] - gpu[0]), velloran::length(in[1] - in[0]) - 1e-4f)
                << "the last lift is not laid back at the input's length";
        }
    }
}

// The index of p's region record in the table.
uint32_t regionRecordOf(const std::vector<uint32_t>& table, const Vec3f& p) {
    // The half taken off below puts whole numbers at cell centres, so the floor gives the lower of
    // the two samples around p on each axis.
    const float inverse = std::bit_cast<float>(table[19]);
    const float g[3] = {p.x * inverse - 0.5f, p.y * inverse - 0.5f, p.z * inverse - 0.5f};
    uint32_t region[3];
    for (int a = 0; a < 3; ++a) {
        // Regions are 16 cells wide and the table's first region can have a negative index, hence
        // the signed read. With a floor of 37 and a first region of -1 the cell is 37 + 16 = 53,
        // which lies in region 3.
        const int32_t cell = int32_t(std::floor(g[a])) - 16 * std::bit_cast<int32_t>(table[3 + a]);
        EXPECT_GE(cell, 0);
        EXPECT_LT(cell, int32_t(16 * table[a]));
        region[a] = static_cast<uint32_t>(cell) / 16;
    }
    // Four words per record, x running fastest, then y, then z. In a grid 3 regions wide and 2
    // high, region (1, 1, 0) is record 1 + 3 x 1 = 4, which starts 16 words after the first.
    return table[10] + 4 * (region[0] + table[0] * (region[1] + table[1] * region[2]));
}

TEST_F(CollideKernel, ARegionHighAboveTheReachIsNeverAsked) {
    // Both strands start 0.03 inside the scalp at one root; the short one reaches 0.01 from it,
    // the long one 0.2.
    const Vec3f root{0.05f, 0.02f, 0.97f};
    auto set = std::make_shared<StrandSet>();
    set->addStrand(1, {root, root + Vec3f{0.01f, 0.0f, 0.0f}}, {}, StrandRoot{});
    std::vector<Vec3f> long_;
    for (int k = 0; k < 6; ++k)
        long_.push_back(root + Vec3f{0.04f * float(k), 0.0f, 0.0f});
    set->addStrand(2, long_, {}, StrandRoot{});
    const std::shared_ptr<const StrandSet> strands = set;
    const LookNode node = collideNode({0.0f, 0.0f, 2}, 0);
    const std::vector<uint32_t> original = tableOf(node, {scalpSphere(), nullptr});
    ASSERT_GT(original.size(), 20u);

    load(strands, original);
    // The baseline with the true table: the short strand does ask and is pushed. Without it, zero
    // lookups further down could just mean that the strand never came near the mesh.
    const std::vector<Vec3f> asked = dispatch(node, 0, 0, 1);
    const std::vector<uint32_t> askedLookups = strandWords();
    EXPECT_GT(askedLookups[0], 0u);
    EXPECT_FALSE(sameBits(asked[1], strands->points.get()[1])) << "inside the scalp: pushed";

    // The region's bounds now hold it clear by exactly what the short strand needs.
    const float cell = std::bit_cast<float>(original[6]);
    const float margin = 3.46410155f * cell;
    const float reach = kOffset;
    // The short strand's extent from its root plus the offset, with a little slack: 0.01001 + 0.02
    // + 0.000001 = 0.030011. The same sum for the long strand gives about 0.22, so a bound fitted
    // to the short one can't clear it.
    const float shortRadius = 0.01f * 1.001f + reach + 1e-6f;
    std::vector<uint32_t> table = original;
    // Only the record around the shared root is changed, in a copy of the table. It claims a
    // distance that isn't true, since the root lies inside the scalp, so a strand left unpushed
    // shows that the bound was believed before any sample was read.
    const uint32_t record = regionRecordOf(table, root);
    table[record] = 1;
    table[record + 1] = std::bit_cast<uint32_t>(reach + margin + 2.0f * shortRadius + 1e-4f);
    table[record + 2] = std::bit_cast<uint32_t>(0.0f);
    load(strands, table);
    const std::vector<Vec3f> skipped = dispatch(node, 0, 0, 1);
    const std::vector<uint32_t> lookups = strandWords();
    EXPECT_EQ(lookups[0], 0u) << "the short strand never asks the mesh";
    EXPECT_GT(lookups[1], 0u) << "the long one reaches past the bound";
    // Bit for bit the input although the point is inside the scalp: skipping must leave the strand
    // alone, not lay it again with rounding.
    EXPECT_TRUE(sameBits(skipped[1], strands->points.get()[1]));
}

TEST_F(CollideKernel, AWalkThatMovesNothingEndsTheWalks) {
    // Strand 0 runs 0.03 above the scalp, clear of the offset 0.02; strand 1 sinks into it.
    const Vec3f normal = normalized(Vec3f{0.3f, 0.2f, 0.9f});
    const Vec3f along = normalized(cross(normal, Vec3f{0.0f, 0.0f, 1.0f}));
    auto set = std::make_shared<StrandSet>();
    // Points are normalised before scaling, so the radius is exact at each one. With sink 0 it
    // stays 1.03; with 0.015 it falls to 1.015 at the second point, already under the offset, and
    // to 0.925 at the eighth.
    for (const float sink : {0.0f, 0.015f}) {
        std::vector<Vec3f> points;
        for (int k = 0; k < 8; ++k) {
            const float fk = static_cast<float>(k);
            points.push_back(normalized(normal + along * (0.04f * fk)) * (1.03f - sink * fk));
        }
        set->addStrand(points.size() + (sink > 0.0f ? 1 : 0), points, {}, StrandRoot{});
    }
    const std::shared_ptr<const StrandSet> strands = set;
    // One table serves all three dispatches, because their nodes differ from this one only in the
    // walk count.
    const std::vector<uint32_t> table = tableOf(collideNode({}, 0), {scalpSphere(), nullptr});
    load(strands, table);
    std::vector<std::vector<uint32_t>> lookups;
    for (const int32_t walks : {1, 3, 16}) {
        dispatch(collideNode({0.0f, 0.0f, walks}, 0), 0, 0, 1);
        lookups.push_back(strandWords());
    }
    // Eight points but seven lookups, since the root is held and never asked. Were idle walks
    // repeated, three walks would make 21 and sixteen 112.
    EXPECT_EQ(lookups[0][0], 7u) << "one lookup per point in a walk that pushes nothing";
    EXPECT_EQ(lookups[1][0], 7u);
    EXPECT_EQ(lookups[2][0], 7u);
    EXPECT_GT(lookups[1][1], lookups[0][1]) << "a walk that pushed is followed by another";
}

// Strands over the plane: strand 0 dips below it at its third point, strand 1 is the same
// shape 1 higher.
std::shared_ptr<const StrandSet> dippingStrands() {
    // The third point lies 0.05 under the offset and is the only one below it. The points after it
    // climb away from the plane, so a shift they show comes from that one push and not from pushes
    // of their own.
    const std::vector<Vec3f> shape = {{-0.6f, 0.2f, 0.0f},   {-0.4f, 0.1f, 0.0f},
                                      {-0.2f, -0.03f, 0.0f}, {0.0f, 0.15f, 0.0f},
                                      {0.2f, 0.3f, 0.0f},    {0.4f, 0.45f, 0.0f}};
    auto set = std::make_shared<StrandSet>();
    set->addStrand(1, shape, {}, StrandRoot{});
    std::vector<Vec3f> higher = shape;
    for (Vec3f& p : higher)
        p.y += 1.0f;
    set->addStrand(2, higher, {}, StrandRoot{});
    return set;
}

TEST_F(CollideKernel, AColliderPushWithSmoothingCarriesTheRestRigidly) {
    const std::shared_ptr<const StrandSet> strands = dippingStrands();
    // The plane is at the collider input here, and the dispatch below sets bit 0 of `colliders` to
    // match; both are needed for the push to count as a collider's.
    load(strands, tableOf(collideNode({}, 0), {nullptr, plane()}));
    const Vec3f* in = strands->strandPoints(0);
    for (const float smoothing : {0.2f, 0.0f}) {
        // Pass 0 with one walk, so the smoothing pass itself does not run. Its amount only decides
        // how the first pass treats the points after a push.
        const std::vector<Vec3f> out = dispatch(collideNode({0.0f, smoothing, 1}, 0), 1, 0, 0);
        EXPECT_GE(out[2].y, kOffset - 1e-5f) << smoothing;
        const Vec3f shift = out[2] - in[2];
        if (smoothing == 0.0f) {
            // Without a carry the next point is laid toward its input place.
            const Vec3f step = out[3] - out[2];
            // The cross product of two unit vectors has the sine of their angle as its length, so
            // this asks for the same line. The next check shows that the segment did turn from its
            // input direction, which a rigid carry would have kept.
            EXPECT_LT(velloran::length(cross(normalized(step), normalized(in[3] - out[2]))), 1e-5f);
            EXPECT_GT(velloran::length(step - (in[3] - in[2])), 1e-3f);
            continue;
        }
        for (int j = 3; j < 6; ++j)
            EXPECT_LT(velloran::length((out[j] - in[j]) - shift), 1e-6f)
                << "point " << j << " moves with the pushed one";
        // Strand 1 never comes nearer to the plane than 0.97, so it gets no mark and its points,
        // at indices 6 to 11, stay where they were.
        EXPECT_EQ(strandWords(), (std::vector<uint32_t>{1, 0})) << "the pushed strand is marked";
        for (int j = 0; j < 6; ++j)
            EXPECT_LT(velloran::length(out[6 + j] - in[6 + j]), 1e-6f) << "point " << j;
    }
}

TEST_F(CollideKernel, TheSecondPassTouchesOnlyMarkedStrands) {
    // Strands high above the plane, so that only the smoothing moves them; a first pass that
    // lifted each point of strand s by 0.02 j.
    auto set = std::make_shared<StrandSet>();
    // The third strand has one point and is marked all the same: the pass must leave it alone
    // because it has no segment to lay, not because of its mark.
    const uint64_t counts[] = {9, 5, 1, 16, 7, 12};
    for (uint64_t s = 0; s < 6; ++s) {
        std::vector<Vec3f> points;
        for (uint64_t j = 0; j < counts[s]; ++j) {
            const auto fj = static_cast<float>(j);
            points.push_back({-0.5f + 0.2f * float(s) + 0.03f * std::sin(fj), 0.5f + 0.05f * fj,
                              0.04f * std::cos(1.3f * fj + float(s))});
        }
        set->addStrand(s + 1, points, {}, StrandRoot{});
    }
    const std::shared_ptr<const StrandSet> strands = set;
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    const std::vector<Vec3f>& in = strands->points.get();
    std::vector<Vec3f> before = in;
    for (uint64_t s = 0; s < 6; ++s)
        for (uint64_t j = 0; j < counts[s]; ++j)
            before[offsets[s] + j].x += 0.02f * static_cast<float>(j);
    const std::vector<uint32_t> marks = {1, 0, 1, 1, 0, 1};
    const float smoothing = 0.18f;
    load(strands, tableOf(collideNode({}, 0), {plane(), nullptr}));
    // Pass 1 finds the first pass's points in the out slot and the untouched input in the in slot;
    // the displacement to smooth is the difference between the two.
    const std::vector<Vec3f> out =
        dispatch(collideNode({0.0f, smoothing}, 0), 0, 1, 0, before, marks);

    // The CPU's smoothing of the first pass's pushes; the walk after it finds nothing to push.
    std::vector<Vec3f> expected = before;
    for (uint64_t s = 0; s < 6; ++s) {
        const uint64_t n = counts[s];
        if (marks[s] == 0 || n < 2)
            continue;
        const Vec3f* source = in.data() + offsets[s];
        std::vector<Vec3f> d(n);
        std::vector<float> lengths(n, 0.0f);
        for (uint64_t j = 0; j < n; ++j) {
            // What gets smoothed is the displacement from the input, not the position, so the
            // strand's own shape isn't flattened. `lengths` holds the input's segment lengths,
            // with 0 at the root, which has no segment before it.
            d[j] = before[offsets[s] + j] - source[j];
            if (j > 0)
                lengths[j] = velloran::length(source[j] - source[j - 1]);
        }
        smoothDisplacements(d.data(), lengths.data(), n, smoothing);
        Vec3f* p = expected.data() + offsets[s];
        for (uint64_t j = 1; j < n; ++j) {
            const Vec3f step = (source[j] + d[j]) - (source[j - 1] + d[j - 1]);
            // Each segment takes its direction from the smoothed places but its length from the
            // input, and starts at the point just laid. The strand therefore keeps its length even
            // where smoothing squeezed or stretched the places.
            p[j] = p[j - 1] + step * (lengths[j] / velloran::length(step));
        }
    }
    for (uint64_t s = 0; s < 6; ++s) {
        bool moved = false;
        for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p) {
            moved = moved || !sameBits(out[p], before[p]);
            if (marks[s] == 0)
                EXPECT_TRUE(sameBits(out[p], before[p])) << "unmarked strand " << s;
            else
                EXPECT_LT(velloran::length(out[p] - expected[p]), 1e-5f)
                    << "strand " << s << " point " << p - offsets[s];
        }
        // Works both ways: a marked strand with at least two points has to change, so a pass that
        // did nothing would fail here, and the others must keep the first pass's bits.
        EXPECT_EQ(moved, marks[s] == 1 && counts[s] > 1) << "strand " << s;
    }
}

} // namespace
} // namespace velloran::gpu
