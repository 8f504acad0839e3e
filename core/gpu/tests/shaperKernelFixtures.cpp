/*
 * Prepares what is needed to run one planned node on the GPU and hold it against its CPU operator.
 * OneNode keeps the operator in a small graph, so plan and cpu both read the params set through
 * params. NodeDispatch uploads strands, strand data and ramps in its constructor and leaves
 * `block` open to changes until run uploads it; mapSlot values wait in fieldWords_ until then,
 * while nodeBuffer uploads at once. The comparisons set the points from runPoints against the
 * strand set from cpu.
 */
#include "shaperKernelFixtures.h"
#include "testEngine.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/GLKernelTable.h"
#include "gpu/KernelNames.h"
#include "gpu/LookChain.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "gpu/StrandData.h"
#include "gpu/planChainNodes.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/Operator.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace velloran::gpu::shapertest {

std::shared_ptr<const ScalpMesh> uvSphere() {
    auto sphere = std::make_shared<ScalpMesh>(*brushtest::unitSphere());
    std::vector<ScalpMesh::Uv> corners;
    for (const auto& triangle : sphere->triangles())
        for (const int32_t v : triangle) {
            const Vec3f p = sphere->points()[static_cast<std::size_t>(v)];
            // atan2 over a full turn gives -0.5 to 0.5, shifted to 0 to 1: the point (1, 0, 0)
            // gets u = 0.25 + 0.5 = 0.75 and v = 0.5. Corners go in triangle order, three per
            // triangle.
            const float around = std::atan2(p.x, p.z) / (2.0f * std::numbers::pi_v<float>);
            corners.push_back({around + 0.5f, 0.5f * (p.y + 1.0f)});
        }
    sphere->setCornerUvs(std::move(corners));
    return sphere;
}

std::shared_ptr<StrandSet> sphereStrands(const std::vector<uint64_t>& pointCounts,
                                         const ScalpMesh& scalp) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < pointCounts.size(); ++i) {
        // The remainder keeps the face valid on a small scalp; the scalp needs at least one
        // triangle.
        const auto face = static_cast<int32_t>((3 + 7 * i) % scalp.triangles().size());
        StrandRoot root{face, 0.3f, 0.3f};
        const Vec3f base = scalp.positionAt(root);
        const Vec3f normal = scalp.normalAt(root);
        // Cleared only after base and normal were taken, so strand 4 still grows from the surface
        // although its root names no face.
        if (i == 4)
            root.face = -1;
        std::vector<Vec3f> points;
        std::vector<float> widths;
        Vec3f p = base;
        for (uint64_t j = 0; j < pointCounts[i]; ++j) {
            points.push_back(p);
            widths.push_back(0.02f + 0.001f * static_cast<float>(j));
            const float a = 0.6f * static_cast<float>(j) + 0.9f * static_cast<float>(i);
            const Vec3f bend{0.04f * std::sin(a), 0.03f * std::cos(1.7f * a),
                             0.05f * std::sin(0.4f * a)};
            // Skipping the step after point 1 (counted from 0) puts point 2 on the same spot,
            // which gives a segment of length 0 inside the strand.
            if (!(j == 1 && pointCounts[i] >= 5))
                p += normal * 0.08f + bend;
        }
        strands->addStrand(7001 + 13 * i, points, widths, root);
    }
    return strands;
}

std::unique_ptr<LookEngine> engineWith(std::initializer_list<int> kernels) {
    std::vector<std::string> sources(kernelCount);
    for (const int k : kernels) {
        const char* text = glKernelTable()[static_cast<std::size_t>(k)].source;
        EXPECT_NE(text, nullptr) << kernelName(k) << " has no source";
        if (text)
            sources[static_cast<std::size_t>(k)] = text;
    }
    // Replaced before the engine is made, so that the engine starts from these sources.
    detail::replaceGLKernelSources(std::move(sources));
    auto engine = test::makeTestEngine();
    for (const int k : kernels)
        EXPECT_TRUE(engine->kernelReady(k, true)) << kernelName(k);
    return engine;
}

OneNode::OneNode(const std::string& type, uint32_t kind, std::shared_ptr<const StrandSet> strands,
                 std::shared_ptr<const ScalpMesh> scalp)
    : kind(kind), strands(std::move(strands)), scalp(std::move(scalp)) {
    start = graph.add("start", "Scatter");
    node = graph.add("shaper", type);
    graph.link(start, node);
    // The parameter of the same name was moved from above and is now null, hence this->strands.
    graph.cache(start, this->strands);
}

ParamSet& OneNode::params() { return graph.doc.graph.nodeOperator(node).params(); }

LookNode OneNode::plan(const DragValues& values) const {
    LookChain chain;
    LookStep step;
    step.kind = kind;
    step.node = node;
    chain.steps.push_back(step);
    std::vector<LookNode> nodes;
    std::string reason;
    EXPECT_TRUE(planChainNodes(graph.doc, chain, values, nodes, reason)) << reason;
    return nodes.empty() ? LookNode{} : nodes.front();
}

std::shared_ptr<const StrandSet> OneNode::cpu(const PortValue& second,
                                              std::shared_ptr<const StrandSet> other) {
    GraphInputs inputs;
    inputs.set("scalp", PortValue{scalp}, 1);
    EvalContext context;
    context.inputs = &inputs;
    std::vector<PortValue> ports = {PortValue{other ? other : strands}};
    // Index 0 is what a default PortValue holds, so input 1 is passed only when the caller gave a
    // value.
    if (second.index() != 0)
        ports.push_back(second);
    const PortValue out = graph.doc.graph.nodeOperator(node).evaluate(context, ports);
    return sharedInput<StrandSet>(out);
}

// Offsets count words in the shared vector, so ramps packed one after another stay apart. A ramp
// of 2 keys packed into an empty vector with U = 5 puts its keys in words 0 to 5 and its table in
// words 6 to 10, sampled at 0, 0.25, 0.5, 0.75 and 1. With U = 1 the one sample is taken at 0,
// which avoids dividing by zero.
PackedRamp packRamp(const Ramp& ramp, uint64_t uniformCount, bool table,
                    std::vector<float>& words) {
    PackedRamp packed;
    packed.keys = static_cast<uint32_t>(ramp.keys.size());
    packed.first = static_cast<uint32_t>(words.size());
    packed.linear = ramp.linear ? 1u : 0u;
    for (std::size_t k = 0; k < ramp.keys.size(); ++k)
        words.insert(words.end(), {ramp.keys[k].position, ramp.keys[k].value, ramp.slope(k)});
    if (table && uniformCount != 0) {
        packed.tableCount = static_cast<uint32_t>(uniformCount);
        packed.tableFirst = static_cast<uint32_t>(words.size());
        for (uint64_t k = 0; k < uniformCount; ++k)
            words.push_back(ramp.evaluate(
                uniformCount < 2 ? 0.0f
                                 : static_cast<float>(k) / static_cast<float>(uniformCount - 1)));
    }
    return packed;
}

uint64_t strandGroups(uint64_t n) { return (n + 63) / 64; }

NodeDispatch::NodeDispatch(LookEngine& engine, const LookNode& node,
                           std::shared_ptr<const StrandSet> strands, const ScalpMesh* scalp)
    : engine(engine) {
    // This comes first because the counts, root normals and on-scalp flags used below are read
    // from the engine.
    engine.uploadStrands(strands, scalp, nullptr);
    const uint64_t S = engine.strandCount;
    const StrandDataLayout layout = strandDataLayout({StrandDataNode{node.kind, node.seed}});
    const std::vector<uint32_t> data =
        fillStrandData(strands->ids.get(), engine.rootNormals, engine.rootOnScalp,
                       {StrandDataNode{node.kind, node.seed}}, layout);
    engine.upload(slot::strandData, data.data(), 4 * data.size(), false);

    // A limit of 0, or one not below S, keeps the whole set. Otherwise the offset of the first
    // strand left out is the number of points before it: counts 4, 6, 5 have offsets 0, 4, 10, 15,
    // so a limit of 2 gives 10 points.
    strandCount = node.strandLimit > 0 && node.strandLimit < S ? node.strandLimit : S;
    pointCount = strandCount < S ? strands->offsets.get()[strandCount] : engine.pointCount;
    block.strandCount = static_cast<uint32_t>(strandCount);
    block.uniformCount = static_cast<uint32_t>(engine.uniformCount);
    block.pointCount = static_cast<uint32_t>(pointCount);
    // The block number is scaled by S, the uploaded count, even under a strandLimit: block 1 with
    // 10 strands gives 10, and the second block that Transform gets below is then at 20.
    block.dataBlock = static_cast<uint32_t>(layout.firstBlocks[0] * S);
    block.value = node.values;
    block.flag = node.flags;
    block.value2 = node.values2;
    block.flag2 = node.flags2;
    if (node.kind == kindNumber(LookKind::Transform)) {
        block.octaveSeeds = node.extra;
        block.table[2] = static_cast<uint32_t>((layout.firstBlocks[0] + 1) * S);
    }

    std::vector<float> ramps;
    const uint64_t U = engine.uniformCount;
    if (node.hasRamp) {
        const PackedRamp r = packRamp(node.ramp, U, true, ramps);
        block.ramp = {r.keys, r.first, r.linear, r.tableCount};
        block.table[0] = r.tableFirst;
    } else {
        block.ramp[3] = 0xFFFFFFFFu;
    }
    if (node.hasRamp2) {
        const PackedRamp r = packRamp(node.ramp2, U, true, ramps);
        block.ramp2 = {r.keys, r.first, r.linear, r.tableCount};
        block.table2[0] = r.tableFirst;
    } else {
        block.ramp2[3] = 0xFFFFFFFFu;
    }
    if (ramps.empty())
        ramps.push_back(0.0f);
    engine.upload(slot::ramps, ramps.data(), 4 * ramps.size(), false);
}

// Each slot has two words in block.field, its mode and its first word in fieldWords_. After 10
// values for slot 0, slot 1 starts at word 10; mapping a slot again appends and points it at the
// new values.
void NodeDispatch::mapSlot(int k, uint32_t mode, const std::vector<float>& values) {
    block.field[2 * k] = mode;
    block.field[2 * k + 1] = static_cast<uint32_t>(fieldWords_.size());
    fieldWords_.insert(fieldWords_.end(), values.begin(), values.end());
}

void NodeDispatch::nodeBuffer(int k, const void* data, uint64_t bytes, bool writable) {
    engine.upload(slot::nodeBuffer(0, k), data, bytes, writable);
}

std::vector<uint32_t> NodeDispatch::run(int kernel, uint64_t groups, LookBindings bindings,
                                        uint64_t words) {
    const std::vector<float> fields = fieldWords_.empty() ? std::vector<float>{0.0f} : fieldWords_;
    engine.upload(slot::fields, fields.data(), 4 * fields.size(), true);
    if (bindings.in == -1)
        bindings.in = slot::points;
    if (bindings.out == -1)
        bindings.out = slot::scratch0;
    const uint64_t bytes = words == 0 ? 12 * engine.pointCount : 4 * words;
    // An out buffer that exists is kept as it is, so a caller can fill it beforehand, and a second
    // run starts on the first one's output.
    if (!engine.hasBuffer(bindings.out))
        engine.reserveBuffer(bindings.out, std::max<uint64_t>(bytes, 4));
    // Groups are folded into rows of at most 65535, the least limit per dimension that OpenGL
    // guarantees: 100000 groups become 65535 x 2. The last row is not cut short, so more groups
    // than asked may run. 0 groups give 0 x 0 without a division.
    const auto x = static_cast<uint32_t>(std::min<uint64_t>(groups, 65535));
    const auto y = static_cast<uint32_t>(x == 0 ? 0 : (groups + x - 1) / x);
    gpu::LookBlock dispatched = block;
    dispatched.dispatch[0] = x;
    engine.uploadConstants(&dispatched, 1, sizeof dispatched);
    engine.dispatch(kernel, 0, bindings, x, y);
    const std::vector<uint8_t> read = engine.readBuffer(bindings.out, bytes);
    std::vector<uint32_t> result(bytes / 4);
    std::memcpy(result.data(), read.data(), bytes);
    return result;
}

std::vector<Vec3f> NodeDispatch::runPoints(int kernel, uint64_t groups,
                                           const LookBindings& bindings) {
    const std::vector<uint32_t> words = run(kernel, groups, bindings);
    std::vector<Vec3f> points(words.size() / 3);
    for (std::size_t p = 0; p < points.size(); ++p)
        points[p] = {std::bit_cast<float>(words[3 * p]), std::bit_cast<float>(words[3 * p + 1]),
                     std::bit_cast<float>(words[3 * p + 2])};
    return points;
}

namespace {

template <class Check>
void comparePoints(const StrandSet& expected, const std::vector<Vec3f>& gpu, uint64_t count,
                   const Check& check) {
    const uint64_t strands = std::min(count, expected.strandCount());
    // The GPU may hold more points than are compared, as when count leaves strands out; with
    // fewer, the reads below would run past the end.
    ASSERT_GE(gpu.size(), expected.offsets.get()[strands]);
    int reported = 0;
    for (uint64_t s = 0; s < strands; ++s) {
        const uint64_t n = expected.strandPointCount(s);
        const Vec3f* want = expected.strandPoints(s);
        const Vec3f* got = gpu.data() + expected.offsets.get()[s];
        const float length = polylineLength(want, n);
        for (uint64_t j = 0; j < n; ++j) {
            // After 12 reports further mismatches pass without a message; the test has failed by
            // then.
            if (check(want[j], got[j], length) || reported >= 12)
                continue;
            ++reported;
            ADD_FAILURE() << "strand " << s << " point " << j << ": CPU (" << want[j].x << ", "
                          << want[j].y << ", " << want[j].z << ") GPU (" << got[j].x << ", "
                          << got[j].y << ", " << got[j].z << "), strand length " << length;
        }
    }
}

} // namespace

void expectPointsNear(const StrandSet& expected, const std::vector<Vec3f>& gpu, uint64_t count,
                      float relative) {
    comparePoints(expected, gpu, count, [relative](const Vec3f& a, const Vec3f& b, float length) {
        // The added 1e-7 gives room to a strand of length 0, such as a single point; length 1.5 at
        // 1e-5 allows 1.51e-5.
        const float tolerance = relative * length + 1e-7f;
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
               std::fabs(a.z - b.z) <= tolerance;
    });
}

void expectPointsEqual(const StrandSet& expected, const std::vector<Vec3f>& gpu, uint64_t count) {
    comparePoints(expected, gpu, count, [](const Vec3f& a, const Vec3f& b, float) {
        // Comparing bits tells 0 from -0 and accepts NaNs with equal bits, which == would not do.
        return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
               std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
               std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
    });
}

} // namespace velloran::gpu::shapertest
