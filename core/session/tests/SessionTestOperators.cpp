/*
 * Supplies the operators, graph texts and lookup helpers that session tests build their grooms
 * from. registerOperators puts small operators into the global registry, some under the type names
 * of groom nodes the session looks for; graphText and the chain builders write JSON naming those
 * types, and groomOf registers them before wrapping such a text in a GroomData. Most operators
 * compute very simple geometry or pass an input through, so a test can predict the result from the
 * params. What an evaluation did is reported through process-wide state: a run counter, a one-shot
 * cancel hook and a mutex-guarded record of the inputs seen at each time.
 */
#include "SessionTestOperators.h"

#include "graph/EvalContext.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/coerceParamValue.h"
#include "guides/FlowField.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "mesh/scalpPieces.h"
#include "session/EvaluationResult.h"
#include "simulation/SimCache.h"
#include "strands/CardMesh.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>

namespace velloran {
namespace sessiontest {

// Counts every evaluation of StrandsOp in the process, across graphs and tests, so a test should
// compare against a value it set or read beforehand.
std::atomic<int> strandRuns{0};
// Points to a flag owned by the test, which has to stay alive until a strands run has taken the
// pointer or the test has cleared it.
std::atomic<std::atomic<bool>*> cancelAtStrandsRun{nullptr};

namespace {

// Guards fittedInputs, which evaluations write and fittedInputsAt reads, possibly on different
// threads.
std::mutex fittedInputsMutex;
// Keyed by the exact evaluation time. A later evaluation at the same time replaces the entry, so
// the record shows the latest one.
std::map<double, SeenRestInputs> fittedInputs;

// Covers both kinds of failure a caller has to handle: "std" can be caught as std::exception with
// its text, while "other" throws an int, which needs a catch-all handler. Other values let the
// operator carry on.
void failIfAsked(const ParamSet& params) {
    const std::string fail = params.getString("fail", "");
    if (fail == "std")
        throw std::runtime_error("strands failed");
    if (fail == "other")
        throw 42;
}

ParamSpec failSpec() { return ParamSpec("fail", std::string()); }

class StrandsOp final : public Operator {
public:
    std::string typeName() const override { return "SessionTestStrands"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("count", 2.0), ParamSpec("nan", false), failSpec()};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        // Counting comes before the possible throw, so failed runs are included.
        ++strandRuns;
        // The exchange takes the pointer and clears it in one step, so one run raises the flag and
        // later or concurrent runs do not. Raising it in the middle of an evaluation lets a test
        // cancel at a known point; this operator does not look at the flag and still finishes its
        // strands.
        if (std::atomic<bool>* cancel = cancelAtStrandsRun.exchange(nullptr))
            cancel->store(true);
        failIfAsked(params());
        // The number is truncated to an int. Zero or less skips the loop and gives an empty set,
        // which is still a value and not a missing result.
        const auto count = static_cast<int>(params().getNumber("count", 2.0));
        auto strands = std::make_shared<StrandSet>();
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>(i);
            // The NaN goes into the tip of the first strand alone, so the remaining strands stay
            // finite and show whether bad points affect more than their own strand.
            const float z = i == 0 && params().getBool("nan", false)
                                ? std::numeric_limits<float>::quiet_NaN()
                                : 1.0f;
            // Ids start at 1 while x starts at 0: a count of 2 gives strand 1 at x = 0 and strand
            // 2 at x = 1, both one unit long.
            strands->addStrand(static_cast<uint64_t>(i + 1), {{x, 0, 0}, {x, 0, z}}, {}, {});
        }
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

class OffsetOp final : public Operator {
public:
    std::string typeName() const override { return "SessionTestOffset"; }
    std::vector<Port> inputs() const override { return {Port{"strands", PortType::Strands}}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("dx", 0.0), failSpec()};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        // The requested failure comes before the input check, so it is thrown even when no strands
        // arrive.
        failIfAsked(params());
        const auto source = sharedInput<StrandSet>(inputs.at(0));
        if (!source)
            return {};
        const auto dx = static_cast<float>(params().getNumber("dx", 0.0));
        // A new set is filled because the input is shared with other readers. Ids and points are
        // copied over, but cards and instances of the source are not.
        auto moved = std::make_shared<StrandSet>();
        for (uint64_t i = 0; i < source->strandCount(); ++i) {
            // A strand's points lie next to each other in memory, so the start pointer and the
            // point count give the range to copy.
            std::vector<Vec3f> points(source->strandPoints(i),
                                      source->strandPoints(i) + source->strandPointCount(i));
            for (Vec3f& p : points)
                p.x += dx;
            moved->addStrand(source->ids.get()[i], points, {}, {});
        }
        return std::shared_ptr<const StrandSet>(std::move(moved));
    }
};

// Its strands with one card of 3 rows along each, of the Cards node "cards".
class CardsOp final : public Operator {
public:
    std::string typeName() const override { return "SessionTestCards"; }
    std::vector<Port> inputs() const override { return {Port{"strands", PortType::Strands}}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        const auto source = sharedInput<StrandSet>(inputs.at(0));
        if (!source)
            return {};
        auto mesh = std::make_shared<CardMesh>();
        mesh->nodeNames = {"cards"};
        for (uint64_t i = 0; i < source->strandCount(); ++i) {
            const Vec3f* p = source->strandPoints(i);
            // Taking the last point by count - 1 requires every strand to have at least one point.
            const Vec3f tip = p[source->strandPointCount(i) - 1];
            CardMesh::Card card;
            card.rows = 3;
            // The rows are root, midpoint and tip on a straight line, whatever the points between
            // do. A strand from z = 0 to z = 1 gets rows at 0, 0.5 and 1. The side, normal and
            // width lists below need the same three entries.
            card.rowPoints = {p[0], (p[0] + tip) * 0.5f, tip};
            card.rowSides.assign(3, Vec3f{0.0f, 1.0f, 0.0f});
            card.rowNormals.assign(3, Vec3f{1.0f, 0.0f, 0.0f});
            card.rowWidths.assign(3, 0.1f);
            // This is the strand's position in the set, not its id: the card on strand id 1 of
            // StrandsOp refers to index 0.
            card.strandIndices = {i};
            mesh->cards.push_back(std::move(card));
        }
        // Copying the source first keeps its strands and any cards it already had; the new mesh is
        // appended after them and the shared input stays as it was.
        auto strands = std::make_shared<StrandSet>(*source);
        strands->cards.push_back(std::move(mesh));
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

class FieldOp final : public Operator {
public:
    std::string typeName() const override { return "SessionTestField"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"field", PortType::Field}; }
    // No field is made. The node exists for its output type, which gives tests a graph ending in
    // something other than strands.
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }
};

// Stands in for the groom's Scalp node: the session reads its "input" and "subdivision".
class ScalpOp final : public Operator {
public:
    std::string typeName() const override { return "Scalp"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"scalp", PortType::Mesh}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("input", std::string("scalp")),
                ParamSpec("subdivision", std::string("matchRender"))};
    }
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>&) override {
        // The mesh is taken from the evaluation's inputs under the name in the param, so the node
        // has no input port. "subdivision" has no influence on the value returned.
        return context.input(params().getString("input", "scalp"));
    }
};

// Stands in for the StrandMesh node: its strands pass through; the session reads its settings.
class StrandMeshOp final : public Operator {
public:
    std::string typeName() const override { return "StrandMesh"; }
    std::vector<Port> inputs() const override { return {Port{"strands", PortType::Strands}}; }
    std::vector<ParamSpec> paramSpecs() const override {
        // maxStrands is declared with an integer default and density with a floating-point one;
        // neither changes the strands passed through.
        return {ParamSpec("density", 1.0), ParamSpec("maxStrands", 0LL)};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        return inputs.at(0);
    }
};

class GuidesOp final : public Operator {
public:
    std::string typeName() const override { return "SessionTestGuides"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"guides", PortType::Guides}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("count", 2.0)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        auto guides = std::make_shared<GuideSet>();
        const auto count = static_cast<int>(params().getNumber("count", 2.0));
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>(i);
            // Guides follow the layout of StrandsOp, with ids from 1, x equal to the index and a
            // length of 1 along z, so roots and lengths are easy to predict.
            guides->addGuide(static_cast<uint64_t>(i + 1), {{x, 0, 0}, {x, 0, 1}});
        }
        return std::shared_ptr<const GuideSet>(std::move(guides));
    }
};

// Stands in for the Sculpt node: its guides pass through; the session reads its inputs.
class SculptOp final : public Operator {
public:
    std::string typeName() const override { return "Sculpt"; }
    std::vector<Port> inputs() const override {
        return {Port{"guides", PortType::Guides}, Port{"scalp", PortType::Mesh}};
    }
    Port output() const override { return Port{"guides", PortType::Guides}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("strength", 1.0)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        // The guides are the first declared port, so index 0 is theirs; the scalp and "strength"
        // do not affect the result.
        return inputs.at(0);
    }
};

// Passes its strands through untouched and declares no params, which leaves a node that is
// recognised by its type name alone.
class ClumpOp final : public Operator {
public:
    std::string typeName() const override { return "Clump"; }
    std::vector<Port> inputs() const override { return {Port{"strands", PortType::Strands}}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        return inputs.at(0);
    }
};

ParamSpec lengthSpec(const std::string& name, ParamValue value) {
    ParamSpec spec(name, std::move(value));
    // The unit is what marks a param as a length; the name and value play no part in that.
    spec.unit = "length";
    return spec;
}

// One strand from the origin up z by "size"; both params are lengths a rescale scales.
class SizedOp final : public Operator {
public:
    std::string typeName() const override { return "SessionTestSized"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        // One length is floating-point and the other an integer, so a rescale meets both kinds of
        // number. Only "size" shows in the strand.
        return {lengthSpec("size", 1.0), lengthSpec("steps", 0LL)};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        auto strands = std::make_shared<StrandSet>();
        const auto size = static_cast<float>(params().getNumber("size", 1.0));
        strands->addStrand(1, {{0, 0, 0}, {0, 0, size}}, {}, {});
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

// Stands in for the Jiggle node: its strands pass through; the session reads its "history".
class JiggleOp final : public Operator {
public:
    std::string typeName() const override { return "Jiggle"; }
    std::vector<Port> inputs() const override { return {Port{"strands", PortType::Strands}}; }
    // The default is an integer, and evaluate ignores the value.
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("history", 0LL)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        return inputs.at(0);
    }
};

// Stands in for the Simulate node: the session's "sim:" frame when published, else its guides.
class SimulateOp final : public Operator {
public:
    std::string typeName() const override { return "Simulate"; }
    std::vector<Port> inputs() const override {
        return {Port{"guides", PortType::Guides}, Port{"collider", PortType::Mesh},
                Port{"water", PortType::Mesh}};
    }
    Port output() const override { return Port{"guides", PortType::Guides}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("startFrame", 1LL), ParamSpec("cacheMode", std::string("live")),
                ParamSpec("friction", 0.3),   ParamSpec("damping", 0.1, "damping (mappable)"),
                ParamSpec("bend", 0.5),       ParamSpec("fail", false)};
    }
    // Names the input that evaluate looks up. The key contains the node's own name, so several
    // Simulate nodes in one chain each find their own frame.
    std::vector<std::string> graphInputsRead() const override { return {simCacheKey(name)}; }
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override {
        // Here "fail" is a boolean, unlike the text param of the same name on the strands and
        // offset operators.
        if (params().getBool("fail", false))
            throw std::runtime_error("simulate failed");
        const PortValue frame = context.input(simCacheKey(name));
        // sharedInput gives null when there is no frame under the key or it does not hold guides,
        // and the incoming guides are passed on instead. The collider and water inputs are not
        // used.
        return sharedInput<GuideSet>(frame) ? frame : inputs.at(0);
    }
};

// A unit square at height "z", as a ColliderMesh with its "friction".
class ColliderMeshOp final : public Operator {
public:
    std::string typeName() const override { return "ColliderMesh"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"mesh", PortType::Mesh}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("z", 0.0), ParamSpec("friction", -1.0)};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        // "z" alone shapes the mesh; "friction" is declared for readers of the node's params and
        // does not enter the geometry.
        return std::shared_ptr<const ScalpMesh>(
            squareScalp(static_cast<float>(params().getNumber("z", 0.0))));
    }
};

// A constant field of "value".
class ConstantFieldOp final : public Operator {
public:
    std::string typeName() const override { return "SessionTestConstant"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"field", PortType::Field}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("value", 0.0)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        // constantFieldOf takes a pointer, so the number needs a named ParamValue whose address
        // can be passed.
        const ParamValue value = params().getNumber("value", 0.0);
        return constantFieldOf(&value);
    }
};

// One strand, id 1, from the first point of the piece "scalp:<piece>" (of the whole scalp when
// there is no such piece) straight up by 1 + that point's height, with an instance fitted to it:
// the strand's length says which pose of which mesh the evaluation saw.
class FittedOp final : public Operator {
public:
    std::string typeName() const override { return "SessionTestFitted"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("piece", std::string())};
    }
    std::vector<std::string> graphInputsRead() const override {
        // Lists every name evaluate may look up. The piece key follows the "piece" param, so the
        // list changes when the param does.
        return {"scalp", scalpPieceKey(params().getString("piece", "")), "hierarchy", "parts",
                "flow"};
    }
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>&) override {
        {
            // The lock is limited to this block, so it is released before any strands are built.
            // The inputs are recorded before the early return below, so an evaluation without a
            // mesh leaves its entry too.
            const std::lock_guard lock(fittedInputsMutex);
            fittedInputs[context.time] = {sharedInput<GuideHierarchy>(context.input("hierarchy")),
                                          sharedInput<PartLines>(context.input("parts")),
                                          sharedInput<FlowField>(context.input("flow"))};
        }
        auto mesh =
            sharedInput<ScalpMesh>(context.input(scalpPieceKey(params().getString("piece", ""))));
        if (!mesh)
            mesh = sharedInput<ScalpMesh>(context.input("scalp"));
        // Neither the piece nor the whole scalp gave a mesh with points, so there is no root to
        // grow from and the node returns an empty value.
        if (!mesh || mesh->points().empty())
            return {};
        const Vec3f root = mesh->points()[0];
        auto strands = std::make_shared<StrandSet>();
        // The tip is 1 + root.z above the root, so the length is 1 + root.z: a root at z = 0 gives
        // 1, and a root at z = 3 gives a tip at 7 and a length of 4. A fixed length would not tell
        // one height from another.
        strands->addStrand(1, {root, root + Vec3f{0.0f, 0.0f, 1.0f + root.z}}, {}, {});
        auto instances = std::make_shared<InstanceSet>();
        InstanceSpec spec;
        spec.strandId = 1;
        // A fitted instance depends on its strand's rest length, so its presence makes the session
        // need a rest evaluation as well as the current one.
        spec.fitStrand = true;
        instances->specs.push_back(spec);
        strands->instances = std::move(instances);
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

template <class Op>
void add(OperatorRegistry& registry, const std::string& type) {
    // The registry gets a factory and not an object, so each node has its own operator and params.
    // The type passed here has to equal the class's typeName, since graph texts name nodes by it.
    registry.add(type, OperatorInfo{}, [] { return std::make_unique<Op>(); });
}

} // namespace

void registerOperators() {
    // A static local is initialised once, even when threads call together, so repeated calls from
    // every groomOf do not register the types again.
    static const bool registered = [] {
        OperatorRegistry& registry = OperatorRegistry::instance();
        add<StrandsOp>(registry, "SessionTestStrands");
        add<OffsetOp>(registry, "SessionTestOffset");
        add<CardsOp>(registry, "SessionTestCards");
        add<FieldOp>(registry, "SessionTestField");
        add<ScalpOp>(registry, "Scalp");
        add<StrandMeshOp>(registry, "StrandMesh");
        add<GuidesOp>(registry, "SessionTestGuides");
        add<SculptOp>(registry, "Sculpt");
        add<ClumpOp>(registry, "Clump");
        add<SizedOp>(registry, "SessionTestSized");
        add<JiggleOp>(registry, "Jiggle");
        add<SimulateOp>(registry, "Simulate");
        add<ColliderMeshOp>(registry, "ColliderMesh");
        add<ConstantFieldOp>(registry, "SessionTestConstant");
        add<FittedOp>(registry, "SessionTestFitted");
        return true;
    }();
    (void)registered;
}

std::string graphText(const std::string& nodes, const std::string& connections,
                      const std::string& output) {
    // The nodes and connections are inserted as they are and must already be JSON arrays. The
    // output name is put between quotes without escaping, so it must not contain quotes or
    // backslashes.
    return R"({"nodes":)" + nodes + R"(,"connections":)" + connections + R"(,"output":")" + output +
           "\"}";
}

// sourceParams is the text of a JSON object and goes straight into node "a"; with {"count":3} and
// dx 0.5, the output node "b" gives three strands at x = 0.5, 1.5 and 2.5.
std::string chainText(const std::string& sourceParams, double dx) {
    const nlohmann::json offset = {{"dx", dx}};
    return graphText(R"([{"name":"a","type":"SessionTestStrands","params":)" + sourceParams +
                         R"(},{"name":"b","type":"SessionTestOffset","params":)" + offset.dump() +
                         "}]",
                     R"([{"from":"a","to":"b","input":"strands"}])", "b");
}

std::string simulationChain(const std::vector<std::string>& names, int count,
                            const std::string& cacheMode, const nlohmann::json& first) {
    nlohmann::json nodes = nlohmann::json::array();
    nlohmann::json connections = nlohmann::json::array();
    nodes.push_back({{"name", "g"}, {"type", "SessionTestGuides"}, {"params", {{"count", count}}}});
    // Tracks the end of the chain so far. Names {"s", "t"} give the connections g to s and s to t
    // with output t; an empty list leaves the guides node itself as the output.
    std::string previous = "g";
    for (const std::string& name : names) {
        nlohmann::json params = {{"cacheMode", cacheMode}};
        // "g" is the previous node in the first round alone, provided no Simulate node is called
        // "g" too. The check for an object skips a null value, and the update runs last, so it can
        // also override cacheMode.
        if (previous == "g" && first.is_object())
            params.update(first);
        nodes.push_back({{"name", name}, {"type", "Simulate"}, {"params", params}});
        connections.push_back({{"from", previous}, {"to", name}, {"input", "guides"}});
        previous = name;
    }
    return graphText(nodes.dump(), connections.dump(), previous);
}

GroomData groomOf(std::string graph) {
    // The types have to be in the registry before the session turns the graph text into nodes, so
    // wrapping a text also registers them.
    registerOperators();
    GroomData groom;
    groom.graph = std::move(graph);
    return groom;
}

std::shared_ptr<ScalpMesh> squareScalp(float z) {
    // Each call makes a new mesh that the caller may modify. Its two triangles share the diagonal
    // from point 0 to point 2, and no rest points are set.
    return std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

SeenRestInputs fittedInputsAt(double time) {
    const std::lock_guard lock(fittedInputsMutex);
    // The time must match exactly. A time that was never evaluated gives a default SeenRestInputs,
    // and the result is returned by value so it stays valid after the lock is released.
    const auto found = fittedInputs.find(time);
    return found == fittedInputs.end() ? SeenRestInputs{} : found->second;
}

bool hasError(const EvaluationResult& result, const std::string& text) {
    // The text must match in full and the message must be marked as an error; a message with the
    // same text that is not an error does not count.
    return std::any_of(result.messages.begin(), result.messages.end(),
                       [&](const SessionMessage& m) { return m.error && m.text == text; });
}

} // namespace sessiontest
} // namespace velloran
