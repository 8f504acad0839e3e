/*
 * Runs a chain of nodes on the CPU and on a LookEngine and compares the two results point by
 * point. A PlannedChain turns its ChainCase into graph text, evaluates it, and plans the drag;
 * runOn then creates the targets and runs the plan, and expectTargetsAsCpu reads them back. The
 * start strands reach the graph through a process-wide map of named sets, from which the start
 * node fetches them during evaluation. The order is therefore fixed: name the set, evaluate, plan,
 * run, compare. Dragged numbers go into the graph text as well, so both sides compute with the
 * same values.
 */
#include "gpuAgainstCpu.h"

#include "gpu/LookEngine.h"
#include "gpu/LookSlots.h"
#include "gpu/LookTargets.h"
#include "gpu/makesWidths.h"
#include "gpu/plannerQueries.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "mesh/ScalpMesh.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace velloran::gpu::test {

namespace {

constexpr const char* startType = "HarnessStrands";
// What the uv-width buffer holds before a run: a uv word the run keeps, a width word it
// overwrites (a NaN pattern no width takes).
constexpr uint32_t uvWord = 0x3f00a000u;
constexpr uint32_t unwrittenWidth = 0x7fbad000u;
constexpr float widthWithoutWidths = 0.01f; // what an upload of strands without widths holds

// A function-local static, built on first use and shared by nameStart, the start node and the
// PlannedChain destructor. Access is not locked, so chains have to be made, evaluated and
// destroyed on one thread at a time.
std::map<std::string, std::shared_ptr<const StrandSet>>& namedStarts() {
    static std::map<std::string, std::shared_ptr<const StrandSet>> sets;
    return sets;
}

// The start node: hands out the strands its "set" names; the GPU runs no node of this type, so
// a chain's walk stops there.
class HarnessStrandsOp final : public Operator {
public:
    std::string typeName() const override { return startType; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("set", std::string(), "Which of the harness's strand sets")};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        const auto found = namedStarts().find(params().getString("set", ""));
        // A name that is not in the map yields an empty PortValue, not an exception.
        return found == namedStarts().end() ? PortValue{} : strandsValue(found->second);
    }
};

// Registers the start node's type once and names the set under a name of its own.
std::string nameStart(std::shared_ptr<const StrandSet> strands) {
    static std::once_flag registered;
    // Each PlannedChain comes through here, but the type is added to the registry just once per
    // process.
    std::call_once(registered, [] {
        OperatorRegistry::instance().add(startType, OperatorInfo{"utility", "", "", "", true},
                                         [] { return std::make_unique<HarnessStrandsOp>(); });
    });
    // The counter never goes back, so names run set1, set2 and so on, and a chain that is
    // destroyed does not free its name for a later one.
    static uint64_t made = 0;
    std::string name = "set" + std::to_string(++made);
    namedStarts()[name] = std::move(strands);
    return name;
}

std::string firstInputOf(const std::string& type) {
    // Builds a throwaway node just to ask for its first input's name. front() needs at least one
    // input, so a type without inputs cannot stand in a case's chain.
    return OperatorRegistry::instance().create(type)->inputs().front().name;
}

// The node with the dragged numbers written into its params.
gputest::NodeText withDragged(gputest::NodeText node, const DragValues& drag) {
    // Drags are keyed by node name, not type, so two Noise nodes can be dragged apart. Dragged
    // values that are not doubles are left out of the params.
    if (const auto dragged = drag.find(node.name); dragged != drag.end()) {
        for (const auto& [param, value] : dragged->second) {
            if (const double* number = std::get_if<double>(&value))
                node.params[param] = *number;
        }
    }
    return node;
}

// Writes the case as graph text. `last` names the node whose output feeds the next one: a chain of
// length and blend gives start to length, length to blend, blend to output. Side nodes get no link
// of their own and depend on the case's links.
std::string graphOf(const ChainCase& c, const std::string& startName) {
    std::vector<gputest::NodeText> nodes = {{"start", startType, {{"set", startName}}}};
    std::vector<gputest::LinkText> links;
    std::string last = "start";
    if (const std::optional<InterpolatedStart>& from = c.interpolated) {
        // This assignment replaces the "start" node, so links of an interpolated case cannot refer
        // to "start".
        nodes = {{"scalp", "Scalp"},
                 {"scatter", "Scatter", {{"density", from->density}}},
                 {"resample", "Resample", {{"segments", from->points - 1}}},
                 {"guides", "Guides"},
                 withDragged({"interpolate", "Interpolate", from->interpolate}, c.drag)};
        links = {{"scalp", "scatter", "scalp"},
                 {"scatter", "resample"},
                 {"resample", "interpolate"},
                 {"guides", "interpolate", "guides"},
                 {"scalp", "interpolate", "scalp"}};
        last = "interpolate";
    }
    for (const gputest::NodeText& node : c.chain) {
        links.push_back({last, node.name, firstInputOf(node.type)});
        last = node.name;
        nodes.push_back(withDragged(node, c.drag));
    }
    for (const gputest::NodeText& node : c.others)
        nodes.push_back(withDragged(node, c.drag));
    // The case's own links come after the line's links and may name nodes from `others`, since all
    // of those are in the list by now.
    links.insert(links.end(), c.links.begin(), c.links.end());
    nodes.push_back({"output", "Output"});
    links.push_back({last, "output"});
    return gputest::graphText(nodes, links, "output");
}

std::string failureText(const std::exception_ptr& failure) {
    try {
        // An exception_ptr gives no access to its message, so the failure is thrown again and
        // caught here to read it.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}

// The CPU output's widths as the GPU reads them: one per point, else the upload's placeholder.
std::vector<float> widthsOf(const StrandSet& strands) {
    // A width array of another size, an empty one included, counts as no widths, and each point
    // then gets the placeholder.
    if (strands.widths.get().size() == strands.pointCount())
        return strands.widths.get();
    return std::vector<float>(strands.pointCount(), widthWithoutWidths);
}

// A uv-width buffer of `points` records before the run.
std::vector<uint32_t> uvWidthWords(uint64_t points) {
    std::vector<uint32_t> words(2 * points);
    for (uint64_t p = 0; p < points; ++p) {
        // Adding p makes each uv word differ from its neighbours, so a record written to the wrong
        // place shows up as well as an overwritten one. Point 2 uses words 4 and 5.
        words[2 * p] = uvWord + static_cast<uint32_t>(p);
        words[2 * p + 1] = unwrittenWidth;
    }
    return words;
}

void expectPositions(const StrandSet& strands, bool exact, const std::vector<Vec3f>& gpu,
                     const std::vector<Vec3f>& cpu, const std::string& label) {
    if (exact)
        expectPointsEqual(strands, gpu, cpu, label);
    else
        expectPointsNear(strands, gpu, cpu, label);
}

} // namespace

ChainCase chainCase(std::string label, std::vector<gputest::NodeText> chain, DragValues drag) {
    ChainCase c;
    c.label = std::move(label);
    c.chain = std::move(chain);
    c.drag = std::move(drag);
    return c;
}

ChainCase mergeBranchCase() {
    ChainCase c = chainCase("noise -> merge", {{"noise", "Noise"}, {"merge", "Merge"}},
                            {{"noise", {{"amplitude", 0.2}}}, {"noiseB", {{"amplitude", 0.3}}}});
    // The side branch has its own seed and a dragged amplitude of 0.3 against 0.2, so mixing up
    // the two inputs of the Merge would change the points.
    c.others = {{"noiseB", "Noise", {{"seed", 9}}}};
    c.links = {{"start", "noiseB"}, {"noiseB", "merge", "b"}};
    return c;
}

gputest::EvaluatedGroom groomOf(const ChainCase& c, const std::string& startName) {
    if (c.interpolated)
        return gputest::EvaluatedGroom(graphOf(c, startName), c.interpolated->scalp,
                                       c.interpolated->guides);
    return gputest::EvaluatedGroom(graphOf(c, startName));
}

// Members are initialized in the order the class declares them: the set must be in the map before
// groom_ evaluates the graph, because the start node looks it up by name. Moving startName_ below
// groom_ in the class would break that.
PlannedChain::PlannedChain(ChainCase c)
    : case_(std::move(c)), startName_(nameStart(case_.start ? case_.start : kernelStrands())),
      groom_(groomOf(case_, startName_)) {
    plan();
}

void PlannedChain::plan() {
    // Cleared first, so that a failed replan does not leave planned() true from the plan before.
    planned_ = false;
    if (const std::exception_ptr failure = groom_.session.lastError()) {
        reason_ = "the CPU's evaluation failed: " + failureText(failure);
        return;
    }
    const GraphDocument& doc = groom_.doc();
    const DragPreview::ShownStrands shown = [&doc] { return cachedStrands(doc, doc.output); };
    planned_ = preview_.begin(groom_.session, shown, case_.drag, PlanMode::Drag, run_, reason_);
}

bool PlannedChain::replanWithGuides(const std::string& guides) {
    // The guide data has to be set before evaluating, and the evaluation finished before planning,
    // since the plan is compared with the CPU strands of that same evaluation.
    groom_.session.setGuideData(guides);
    groom_.evaluate();
    plan();
    return planned_;
}

// The name has to last as long as the chain, because replanWithGuides evaluates the graph again
// and the start node may look up its set once more.
PlannedChain::~PlannedChain() { namedStarts().erase(startName_); }

void PlannedChain::runOn(LookEngine& engine, bool pointsMode) {
    engine.setPointsMode(pointsMode);
    engine.setMaxGroups(case_.maxGroups);
    preview_.run(engine, run_, groom_.session.lastResult().scalp.get(), false);
    const uint64_t points = run_.start->pointCount();
    LookTargets targets;
    // Dropping the old texture keeps a comparison from reading what an earlier run wrote. The
    // uv-width buffer is treated the same way below.
    texture_.reset();
    if (case_.textureWidth > 0) {
        // Two texels per point, rounded up to whole rows: 600 points at width 1024 need (1200 +
        // 1023) / 1024 = 2 rows. With no points the result is 0, and the max below still asks for
        // one row.
        const uint64_t rows = (2 * points + case_.textureWidth - 1) / case_.textureWidth;
        texture_ = std::make_unique<TestTexture>(case_.textureWidth,
                                                 static_cast<int>(std::max<uint64_t>(1, rows)));
        targets.pointTexture = texture_->handle();
        targets.textureWidth = case_.textureWidth;
    }
    uvWidths_.reset();
    if (case_.uvWidths) {
        uvWidths_ = std::make_unique<TestBuffer>(uvWidthWords(points));
        targets.uvWidths = uvWidths_->handle();
    }
    engine.run(run_.plan, case_.all, targets);
}

Vec3f PlannedChain::rootNormal(uint64_t strand) const {
    const ScalpMesh* scalp = groom_.session.lastResult().scalp.get();
    // The root comes from the start strands but is used for the CPU output's strand of the same
    // index, so the chain must keep the strands' count and order. Without a scalp or a valid root
    // the normal is straight up.
    const StrandRoot& root = run_.start->roots.get()[strand];
    return scalp && scalp->isValidRoot(root) ? scalp->normalAt(root) : Vec3f{0.0f, 1.0f, 0.0f};
}

void PlannedChain::expectTargetsAsCpu(LookEngine& engine, const std::string& label) const {
    const StrandSet& cpu = cpuOutput();
    const uint64_t points = cpu.pointCount();
    EXPECT_EQ(engine.targetCount, points) << label;
    EXPECT_EQ(engine.resultSlot, slot::positions) << label;
    expectPositions(cpu, case_.exactPoints, readPoints(engine, slot::positions, points),
                    cpu.points.get(), label + ": positions");
    if (case_.all) {
        // Filled strand by strand and root to tip, so an entry's index equals the point's index in
        // the buffers read back.
        std::vector<Vec3f> normals, tangents, sides;
        for (uint64_t s = 0; s < cpu.strandCount(); ++s) {
            const uint64_t n = cpu.strandPointCount(s);
            for (uint64_t k = 0; k < n; ++k) {
                const LineFrame f = lineFrame(cpu.strandPoints(s), n, k, rootNormal(s));
                normals.push_back(f.normal);
                tangents.push_back(f.tangent);
                sides.push_back(f.side);
            }
        }
        expectPointsNear(cpu, readPoints(engine, slot::normals, points), normals,
                         label + ": normals");
        expectPointsNear(cpu, readPoints(engine, slot::tangents, points), tangents,
                         label + ": tangents");
        expectPointsNear(cpu, readPoints(engine, slot::sides, points), sides, label + ": sides");
    }
    // Null when the last run had no point texture; the uv-width check below depends on its buffer
    // in the same manner.
    if (texture_)
        expectTextureAsCpu(label);
    if (uvWidths_)
        expectUvWidthsAsCpu(label);
}

void PlannedChain::expectTextureAsCpu(const std::string& label) const {
    const StrandSet& cpu = cpuOutput();
    const int width = case_.textureWidth;
    // The texels have to be fetched from the GPU before texel() is asked for them.
    texture_->read();
    std::vector<Vec3f> positions, tangents, cpuTangents;
    std::vector<float> strandIndices, cpuStrandIndices, widths;
    for (uint64_t s = 0; s < cpu.strandCount(); ++s) {
        const uint64_t n = cpu.strandPointCount(s);
        for (uint64_t k = 0; k < n; ++k) {
            // A point's first texel is twice its index over the whole set. Point 600 gives 1200,
            // which at width 1024 is column 176 of row 1.
            const auto first = static_cast<int>(2 * (cpu.offsets.get()[s] + k));
            const std::array<float, 4> at = texture_->texel(first % width, first / width);
            // The second texel gets its own column and row, because with an odd width a pair may
            // be split over two rows.
            const std::array<float, 4> along =
                texture_->texel((first + 1) % width, (first + 1) / width);
            positions.push_back({at[0], at[1], at[2]});
            strandIndices.push_back(at[3]);
            tangents.push_back({along[0], along[1], along[2]});
            widths.push_back(along[3]);
            cpuStrandIndices.push_back(static_cast<float>(s));
            cpuTangents.push_back(texelTangent(cpu.strandPoints(s), n, k));
        }
    }
    expectPositions(cpu, case_.exactPoints, positions, cpu.points.get(),
                    label + ": texture positions");
    expectValuesNear(cpu, strandIndices, cpuStrandIndices, label + ": texture strand indices");
    expectPointsNear(cpu, tangents, cpuTangents, label + ": texture tangents");
    expectValuesNear(cpu, widths, widthsOf(cpu), label + ": texture widths");
}

void PlannedChain::expectUvWidthsAsCpu(const std::string& label) const {
    const StrandSet& cpu = cpuOutput();
    const uint64_t points = cpu.pointCount();
    const std::vector<uint32_t> words = uvWidths_->read();
    // The plan decides which check follows: widths near the CPU's when a node makes widths,
    // otherwise not a single width word touched.
    const bool written = makesWidths(run_.plan.nodes);
    std::vector<float> widths(points);
    uint64_t uvChanged = 0;
    uint64_t widthsChanged = 0;
    for (uint64_t p = 0; p < points; ++p) {
        uvChanged += words[2 * p] != uvWord + static_cast<uint32_t>(p) ? 1 : 0;
        // Compared as integer words, because the unwritten pattern is a NaN and as a float would
        // differ even from itself.
        widthsChanged += words[2 * p + 1] != unwrittenWidth ? 1 : 0;
        std::memcpy(&widths[p], &words[2 * p + 1], 4);
    }
    EXPECT_EQ(uvChanged, 0u) << label << ": the uv words are the viewport's";
    if (written)
        expectValuesNear(cpu, widths, widthsOf(cpu), label + ": uv-widths");
    else
        EXPECT_EQ(widthsChanged, 0u) << label << ": a plan that makes no widths writes none";
}

void expectChainAsCpu(LookEngine& engine, const ChainCase& c) {
    // Planned once and run in each points mode, so the modes share one plan and one CPU result.
    PlannedChain chain(c);
    // A failed ASSERT leaves this function only, so a caller looping over cases goes on to the
    // next one.
    ASSERT_TRUE(chain.planned()) << c.label << ": " << chain.reason();
    for (const bool pointsMode : c.pointsModes) {
        const std::string label = c.label + (pointsMode ? " (per point)" : " (per strand)");
        try {
            chain.runOn(engine, pointsMode);
        } catch (const std::exception& e) {
            // A run that throws fails its own mode, and the other mode is still tried. The
            // comparison is skipped, since the targets may be incomplete.
            ADD_FAILURE() << label << ": " << e.what();
            continue;
        }
        chain.expectTargetsAsCpu(engine, label);
    }
}

} // namespace velloran::gpu::test
