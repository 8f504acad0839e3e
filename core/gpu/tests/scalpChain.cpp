/*
 * Drives one line of graph nodes down two paths and leaves their results ready for comparison.
 * evaluate has to come first: it stores the scalp and start strands that planned and run read, and
 * puts each CPU result into the graph's cache. planned then turns the same graph into the plan
 * that run dispatches, so a param changed through set calls for both again. The scalps are built
 * once and shared, and expectWithinLength compares the points that run returns with a CPU strand
 * set.
 */
#include "scalpChain.h"

#include "planFixtures.h"

#include "../../brush/tests/brushFixtures.h"

#include "gpu/LookEngine.h"
#include "gpu/lowerChain.h"
#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/Operator.h"
#include "guides/FlowField.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace velloran::gpu::test {

// The start node stays out of `nodes`, so index 0 in set and in `cpu` is the first listed node;
// with an empty line the start node itself is the output.
ScalpChain::ScalpChain(std::initializer_list<std::pair<std::string, std::string>> line) {
    uint32_t last = g.add("start", "Scatter");
    for (const auto& [name, type] : line) {
        const uint32_t node = g.add(name, type);
        g.link(last, node);
        nodes.push_back(node);
        last = node;
    }
    g.output(last);
}

void ScalpChain::set(std::size_t node, const std::string& param, ParamValue value) {
    g.doc.graph.nodeOperator(nodes.at(node)).params().set(param, std::move(value));
}

void ScalpChain::evaluate(std::shared_ptr<const StrandSet> strands,
                          std::shared_ptr<const ScalpMesh> mesh,
                          std::shared_ptr<const FlowField> flow) {
    start = std::move(strands);
    scalp = std::move(mesh);
    g.cache(g.id("start"), start);
    GraphInputs inputs;
    // A null scalp or flow is left unset rather than passed as a port holding null.
    if (scalp)
        inputs.set("scalp", PortValue{scalp}, 1);
    if (flow)
        inputs.set("flow", PortValue{flow}, 2);
    EvalContext context;
    context.inputs = &inputs;
    // Emptied so that a second evaluate again leaves one entry per node, in line order.
    cpu.clear();
    std::shared_ptr<const StrandSet> in = start;
    for (const uint32_t node : nodes) {
        const PortValue out = g.doc.graph.nodeOperator(node).evaluate(context, {PortValue{in}});
        in = sharedInput<StrandSet>(out);
        g.cache(node, in);
        cpu.push_back(in);
    }
}

bool ScalpChain::planned(std::string& reason) {
    LookChain chain;
    // A fresh plan keeps nothing of an earlier call, so planned can be called again after a
    // change.
    plan = LookPlan();
    if (!outputChain(g.doc, chain, reason) || !planChainNodes(g.doc, chain, {}, plan.nodes, reason))
        return false;
    plan.mapped = constantFields(plan.nodes.size(), 1);
    LoweringInputs lowering;
    lowering.runScalp = scalp.get();
    lowering.groomScalp = scalp;
    return lowerChain(cache, g.doc, chain, plan, lowering, reason);
}

std::vector<Vec3f> ScalpChain::run(LookEngine& engine) const {
    engine.uploadStrands(start, scalp.get(), nullptr);
    engine.run(plan, false, {});
    const std::vector<uint8_t> bytes = engine.readBuffer(engine.resultSlot, 12 * engine.pointCount);
    std::vector<Vec3f> points(engine.pointCount);
    std::memcpy(points.data(), bytes.data(), std::min(bytes.size(), 12 * points.size()));
    return points;
}

const std::shared_ptr<const ScalpMesh>& flatScalp() {
    static const std::shared_ptr<const ScalpMesh> plane = brushtest::flatPlane();
    return plane;
}

const std::shared_ptr<const ScalpMesh>& sphereStrip() {
    static const std::shared_ptr<const ScalpMesh> strip = [] {
        constexpr int along = 14;
        constexpr int across = 4;
        constexpr double degree = std::numbers::pi / 180.0;
        std::vector<Vec3f> points;
        for (int i = 0; i <= along; ++i) {
            // Rows run from -70 to 70 degrees about the x axis and columns from -20 to 20 toward
            // x: i = 7, j = 2 gives both angles 0 and the point (0, 1, 0). Every point has length
            // 1.
            const double theta = (-70.0 + 10.0 * i) * degree;
            for (int j = 0; j <= across; ++j) {
                const double psi = (-20.0 + 10.0 * j) * degree;
                points.push_back({static_cast<float>(std::sin(psi)),
                                  static_cast<float>(std::cos(psi) * std::cos(theta)),
                                  static_cast<float>(std::cos(psi) * std::sin(theta))});
            }
        }
        std::vector<ScalpMesh::Triangle> triangles;
        const auto at = [](int i, int j) { return i * (across + 1) + j; };
        for (int i = 0; i < along; ++i)
            for (int j = 0; j < across; ++j) {
                // Both halves of a cell share the diagonal and are wound so that the right-hand
                // normal points out of the sphere; swapping two corners would turn a face inward.
                triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
                triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            }
        return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    }();
    return strip;
}

void expectWithinLength(const StrandSet& cpu, const std::vector<Vec3f>& gpu, float relative,
                        const std::string& label) {
    ASSERT_EQ(gpu.size(), cpu.pointCount()) << label;
    const std::vector<Vec3f>& points = cpu.points.get();
    int shown = 0;
    uint64_t mismatches = 0;
    for (uint64_t s = 0; s < cpu.strandCount(); ++s) {
        const uint64_t first = cpu.offsets.get()[s];
        const uint64_t n = cpu.strandPointCount(s);
        // The strand's own length sets the scale: length 2 at relative 1e-5 allows 2e-5 per
        // coordinate, and a strand of length 0 allows no difference. A NaN fails the comparisons
        // below and counts as a mismatch.
        const float tolerance = relative * polylineLength(cpu.strandPoints(s), n);
        for (uint64_t p = first; p < first + n; ++p) {
            const Vec3f d = gpu[p] - points[p];
            if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance &&
                std::fabs(d.z) <= tolerance)
                continue;
            ++mismatches;
            // Eight mismatches are printed; the total is still checked at the end.
            if (shown++ < 8)
                ADD_FAILURE() << label << ": strand " << s << " point " << p - first << " gpu ("
                              << gpu[p].x << ", " << gpu[p].y << ", " << gpu[p].z << ") cpu ("
                              << points[p].x << ", " << points[p].y << ", " << points[p].z
                              << "), tolerance " << tolerance;
        }
    }
    EXPECT_EQ(mismatches, 0u) << label;
}

std::vector<uint32_t> wordsOf(LookEngine& engine, int slot, uint64_t count) {
    const std::vector<uint8_t> bytes = engine.readBuffer(slot, 4 * count);
    std::vector<uint32_t> words(count);
    std::memcpy(words.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 4 * count));
    return words;
}

} // namespace velloran::gpu::test
