/*
 * Runs the Compound node alone and inside a graph, and checks how it feeds its inner graph. The
 * definition text is parsed on the first lookup and kept until the text changes; evaluate then
 * hands the inputs to the inner Input nodes by name and runs the inner graph once per repeat. Most
 * tests use the PassProbe fixture, which lifts each point by 1 in y and records the pass index it
 * saw, so the lift counts the chained passes. That record is shared between tests, so a test that
 * checks it calls takeProbedPasses first to empty it.
 */
#include "operators/CompoundOp.h"

#include "compoundFixtures.h"
#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/GraphInputs.h"
#include "graph/OperatorRegistry.h"
#include "graph/readGraphJson.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::makeOperator;
using optest::thrownMessage;

// Registers the probe type before any definition that names it can be parsed. The cast relies on
// the registry building a CompoundOp for "Compound"; ownership moves from the base pointer to the
// returned one.
std::unique_ptr<CompoundOp> makeCompound(const std::string& definition, long long repeat = 1) {
    optest::registerPassProbe();
    std::unique_ptr<Operator> op =
        makeOperator("Compound", {{"definition", definition}, {"repeat", repeat}});
    return std::unique_ptr<CompoundOp>(static_cast<CompoundOp*>(op.release()));
}

// Every point of the set's first strand lifted by `lift` in y from the source's.
void expectLifted(const StrandSet& out, const StrandSet& source, float lift) {
    // A failed ASSERT returns from this helper only, before any point is read; the calling test
    // carries on.
    ASSERT_EQ(out.pointCount(), source.pointCount());
    for (uint64_t j = 0; j < source.pointCount(); ++j) {
        EXPECT_EQ(out.points.get()[j].x, source.points.get()[j].x) << j;
        EXPECT_FLOAT_EQ(out.points.get()[j].y, source.points.get()[j].y + lift) << j;
    }
}

std::shared_ptr<const StrandSet> strandsOf(const PortValue& value) {
    return sharedInput<StrandSet>(value);
}

TEST(CompoundOp, RegistersHiddenWithItsParams) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Compound");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "utility");
    EXPECT_EQ(info->description, "Nodes grouped into one, with the params that matter exposed.");
    EXPECT_EQ(info->keywords, "group subgraph");
    EXPECT_EQ(info->label, "");
    EXPECT_TRUE(info->hidden);
    const auto op = makeOperator("Compound");
    EXPECT_EQ(op->role(), "utility");
    EXPECT_FALSE(op->takesAffect());
    optest::expectParamSpecs(
        "Compound",
        {{.name = "definition",
          .defaultValue = std::string("{}"),
          .description = "The subgraph, its inputs and exposed params (JSON)"},
         {.name = "repeat",
          .defaultValue = 1LL,
          .description = "Passes of the subgraph, each fed the previous pass's output as the "
                         "first strands input (1-64); an inner Input named iteration of type "
                         "Field gives the pass index",
          .hardMin = 1.0,
          .hardMax = 64.0,
          .softMin = 1.0,
          .softMax = 16.0,
          .animatable = false}});
    // The default "{}" gives no definition: no inputs, a Strands output, nothing read.
    EXPECT_TRUE(op->inputs().empty());
    EXPECT_EQ(op->output().name, "out");
    EXPECT_EQ(op->output().type, PortType::Strands);
    EXPECT_TRUE(op->graphInputsRead().empty());
    // With no definition there is no inner state to key on, and the hash is 0.
    EXPECT_EQ(op->stateHash(), 0u);
    EXPECT_TRUE(op->extraParamSpecs().empty());
}

TEST(CompoundOp, DefinitionFaultsStopTheEvaluation) {
    const std::string lengthGraph =
        R"("graph": {"nodes": [{"name": "len", "type": "Length"}], "output": "len"})";
    struct Case {
        std::string text;
        std::string message;
    };
    // evaluate puts "Compound: " in front of the parser's message. Empty text is told apart from
    // "{}": the first is no definition, the second a definition without a graph.
    const Case cases[] = {
        {"", "Compound: no definition"},
        {"{}", "Compound: the definition has no graph"},
        {"not json", "Compound: the definition is not a JSON object"},
        {"[]", "Compound: the definition is not a JSON object"},
        {"{" + lengthGraph + R"(, "expose": {"x": 5}})",
         "Compound: exposed param 'x' must name node.param"},
        {"{" + lengthGraph + R"(, "expose": {"x": "nodot"}})",
         "Compound: exposed param 'x' must name node.param"},
        {"{" + lengthGraph + R"(, "expose": {"x": "n.keep"}})", "Compound: unknown node 'n'"},
        {"{" + lengthGraph + R"(, "inputs": [{"name": "x", "type": "Foo"}]})",
         "Compound: compound input 'x' has unknown type 'Foo'"},
    };
    const auto strands = strandsValue(optest::wavyStrands(2, 3));
    for (const Case& c : cases) {
        const auto op = makeCompound(c.text);
        EvalContext context;
        EXPECT_EQ(thrownMessage([&] { op->evaluate(context, {strands}); }), c.message) << c.text;
        // The failed text has been read by now, so a further lookup gives null rather than
        // throwing again.
        EXPECT_EQ(op->definition(), nullptr);
        // A failed definition that is no library node keeps only its message.
        EXPECT_TRUE(op->inputs().empty()) << c.text;
    }
}

TEST(CompoundOp, RepeatFeedsEachPassTheLastResult) {
    const auto source = optest::wavyStrands(2, 4);
    for (const long long repeat : {1LL, 3LL}) {
        const auto op = makeCompound(optest::probeDefinition(), repeat);
        // Drops passes recorded by earlier runs, so the check below sees only this operator's.
        optest::takeProbedPasses();
        EvalContext context;
        const auto out = strandsOf(op->evaluate(context, {strandsValue(source)}));
        ASSERT_NE(out, nullptr);
        expectLifted(*out, *source, static_cast<float>(repeat));
        // Three passes see the indices 0, 1 and 2, and since each starts from the last result, the
        // points end 3 higher than the source.
        const std::vector<float> expected =
            repeat == 1 ? std::vector<float>{0.0f} : std::vector<float>{0.0f, 1.0f, 2.0f};
        EXPECT_EQ(optest::takeProbedPasses(), expected);
    }
}

TEST(CompoundOp, RepeatClampsToItsLimits) {
    const auto source = optest::wavyStrands(1, 2);
    const auto op = makeCompound(optest::probeDefinition(), 500);
    EvalContext context;
    const auto out = strandsOf(op->evaluate(context, {strandsValue(source)}));
    ASSERT_NE(out, nullptr);
    // 500 is cut to the hard limit of 64, and 64 chained passes lift the points by 64.
    expectLifted(*out, *source, 64.0f);
}

TEST(CompoundOp, RepeatWithoutStrandsInputFailsAfterTheFirstPass) {
    // The inner Input finds "strands" in the enclosing scope; the compound itself only has
    // guides to feed back.
    const auto op =
        makeCompound(optest::probeDefinition(R"([{"name": "g", "type": "Guides"}])"), 2);
    GraphInputs outer;
    outer.set("__input:strands", strandsValue(optest::wavyStrands(1, 2)), 1);
    EvalContext context;
    context.inputs = &outer;
    optest::takeProbedPasses();
    PortValue guides = std::make_shared<const GuideSet>();
    EXPECT_EQ(thrownMessage([&] { op->evaluate(context, {guides}); }),
              "Compound: repeat needs a Strands input to feed back");
    // The first pass has run and been recorded before the missing feedback input is noticed, so
    // the error is not raised up front. With a repeat of 1 nothing would need feeding back.
    EXPECT_EQ(optest::takeProbedPasses(), std::vector<float>{0.0f});
}

TEST(CompoundOp, FeedbackGoesToTheFirstStrandsOrCurvesInput) {
    const auto curves = optest::wavyStrands(1, 3);
    const auto strands = optest::wavyStrands(2, 3);
    // The Guides input comes first but cannot take strands back, so the feedback goes to c, the
    // first input of a fitting type.
    const std::string inputs =
        R"([{"name": "g", "type": "Guides"}, {"name": "c", "type": "Curves"}, {"name": "s"}])";
    for (const std::string& read : {std::string("c"), std::string("s")}) {
        const auto op = makeCompound(optest::probeDefinition(inputs, read), 3);
        EvalContext context;
        const auto out =
            strandsOf(op->evaluate(context, {PortValue(std::make_shared<const GuideSet>()),
                                             strandsValue(curves), strandsValue(strands)}));
        ASSERT_NE(out, nullptr) << read;
        // The Curves input takes each result back; the Strands input stays as given.
        if (read == "c")
            expectLifted(*out, *curves, 3.0f);
        else
            expectLifted(*out, *strands, 1.0f);
    }
}

TEST(CompoundOp, PassIndexReplacesADeclaredIterationInput) {
    const auto op = makeCompound(
        optest::probeDefinition(R"([{"name": "strands"}, {"name": "iteration", "type": "Field"}])"),
        2);
    optest::takeProbedPasses();
    EvalContext context;
    op->evaluate(context,
                 {strandsValue(optest::wavyStrands(1, 2)), PortValue(constantField(7.0f))});
    // The caller's constant 7 never reaches the probe: the pass index takes the place of the value
    // given for an input named iteration.
    EXPECT_EQ(optest::takeProbedPasses(), (std::vector<float>{0.0f, 1.0f}));
}

TEST(CompoundOp, NestedInputSeesTheOuterCompoundsInput) {
    // The inner compound declares no input named hair, so its Input node has to find the name in
    // the scope of the compound around it.
    const auto op = makeCompound(R"({"inputs": [{"name": "hair"}], "graph": {"nodes": [
        {"name": "inner", "type": "Compound", "params": {"definition": {"graph": {"nodes": [
            {"name": "in", "type": "Input", "params": {"name": "hair"}},
            {"name": "probe", "type": "PassProbe"}],
          "connections": [{"from": "in", "to": "probe", "input": "strands"}],
          "output": "probe"}}}}],
      "output": "inner"}})");
    const auto source = optest::wavyStrands(2, 3);
    EvalContext context;
    const auto out = strandsOf(op->evaluate(context, {strandsValue(source)}));
    ASSERT_NE(out, nullptr);
    expectLifted(*out, *source, 1.0f);
}

// One pass: every pass of a repeat overwrites the inner nodes' single stored results.
TEST(CompoundOp, InnerCacheServesTheSameInputs) {
    const auto op = makeCompound(optest::probeDefinition());
    const auto source = strandsValue(optest::wavyStrands(2, 3));
    EvalContext context;
    const PortValue first = op->evaluate(context, {source});
    // The counter belongs to the inner graph that the operator keeps. The definition text does not
    // change in this test, so the reference stays on the same graph.
    const Graph& inner = op->definition()->graph.graph;
    const uint64_t runs = inner.nodeEvaluations;
    EXPECT_GT(runs, 0u);
    EXPECT_TRUE(samePortValue(op->evaluate(context, {source}), first));
    EXPECT_EQ(inner.nodeEvaluations, runs);
    // Another input object runs the Input and the probe again.
    const PortValue other = strandsValue(optest::wavyStrands(2, 3));
    EXPECT_FALSE(samePortValue(op->evaluate(context, {other}), first));
    EXPECT_GT(inner.nodeEvaluations, runs);
}

TEST(CompoundOp, SameTextKeepsTheInnerGraphAnyChangeRebuildsIt) {
    const std::string text = optest::probeDefinition();
    const auto op = makeCompound(text);
    const auto first = op->definition();
    ASSERT_NE(first, nullptr);
    op->params().set("definition", text);
    EXPECT_EQ(op->definition(), first);
    // A trailing space leaves the JSON's meaning alone but changes the text, and the text is what
    // decides whether to parse again.
    op->params().set("definition", text + " ");
    const auto rebuilt = op->definition();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, first);
}

TEST(CompoundOp, AdoptStateCarriesTheInnerCacheOver) {
    const std::string text = optest::probeDefinition();
    const auto before = makeCompound(text);
    const auto source = strandsValue(optest::wavyStrands(2, 3));
    EvalContext context;
    const PortValue result = before->evaluate(context, {source});

    const auto after = makeCompound(text);
    // Without this step, a new operator with the same text would start with an empty cache and run
    // its inner nodes again.
    after->adoptState(*before);
    // The input that the cached result was made from comes along with it, so the next evaluate can
    // tell that it is being given the same one.
    EXPECT_EQ(after->definition()->heldInputs.size(), 1u);
    // Empties the record of the pass run by the first operator, so that any entry found below
    // could only come from the second.
    optest::takeProbedPasses();
    EXPECT_TRUE(samePortValue(after->evaluate(context, {source}), result));
    // The result comes from the adopted cache while the run counter stays at 0: no inner node ran
    // in the new operator.
    EXPECT_EQ(after->definition()->graph.graph.nodeEvaluations, 0u);
    EXPECT_TRUE(optest::takeProbedPasses().empty());

    // From another type, or from itself, nothing is taken.
    const auto fresh = makeCompound(text);
    fresh->adoptState(*makeOperator("Length"));
    fresh->adoptState(*fresh);
    EXPECT_TRUE(fresh->definition()->heldInputs.empty());
}

TEST(CompoundOp, LibraryNodeThatCannotBeBuiltHandsItsInputOn) {
    // A library definition with an id but no graph. It cannot run, yet its declared inputs still
    // give the node its ports, so connections to them can hold.
    const auto op = makeCompound(R"({"vlnode": 1, "id": "lib.x", "inputs": [
        {"name": "hair", "type": "Curves"}, {"name": "g", "type": "Guides"}]})");
    const std::vector<Port> inputs = op->inputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "hair");
    EXPECT_EQ(inputs[1].type, PortType::Guides);
    EXPECT_EQ(op->output().name, "out");
    // The output takes the type of the first input, since that input is what the node hands on.
    EXPECT_EQ(op->output().type, PortType::Curves);

    MessageSink sink;
    EvalContext context;
    context.messages = &sink;
    const PortValue given = strandsValue(optest::wavyStrands(1, 2));
    EXPECT_TRUE(samePortValue(op->evaluate(context, {given, PortValue{}}), given));
    // With no inputs at all there is nothing to hand on, and the result is an empty value, not an
    // error.
    EXPECT_TRUE(samePortValue(op->evaluate(context, {}), PortValue{}));
    // Two evaluations have run by now, but the message stands in the sink once.
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{
                  "Error: library node 'lib.x' cannot run and hands its input on: this groom "
                  "holds no copy of it and the library has none: install the node, then Update "
                  "it"});
}

TEST(CompoundOp, LibraryFallbackPortsAndMessages) {
    // No declared inputs: one Strands input "strands".
    const auto bare = makeCompound(R"({"vlnode": 1, "id": "lib.bare"})");
    ASSERT_EQ(bare->inputs().size(), 1u);
    EXPECT_EQ(bare->inputs()[0].name, "strands");
    EXPECT_EQ(bare->inputs()[0].type, PortType::Strands);

    // A library definition with a graph that fails keeps the failure's own message.
    const std::string broken =
        R"({"vlnode": 1, "id": "lib.y", "graph": {"nodes": [{"name": "a", "type": "Nope"}],
            "output": "a"}})";
    // Takes the message from the parser itself, so the test does not depend on its wording.
    const std::string why = thrownMessage([&] { parseCompoundDefinition(broken); });
    ASSERT_FALSE(why.empty());
    const auto failed = makeCompound(broken);
    // definitionError does not parse by itself. It reports "no definition" until a call to
    // definition() has read the text, so the order of these three checks matters.
    EXPECT_EQ(failed->definitionError(), "no definition"); // nothing parsed yet
    EXPECT_EQ(failed->definition(), nullptr);
    EXPECT_EQ(failed->definitionError(), why);
    MessageSink sink;
    EvalContext context;
    context.messages = &sink;
    failed->evaluate(context, {strandsValue(optest::wavyStrands(1, 2))});
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Error: library node 'lib.y' cannot run and "
                                                     "hands its input on: " +
                                                     why});

    // Inputs that cannot be read either: the first lookup reports it, the text then counts as
    // read.
    const auto unreadable = makeCompound(R"({"vlnode": 1, "id": "lib.z", "inputs": 3})");
    // Here the inputs are themselves the fault, so no fallback ports can be built. The first
    // lookup throws, and later ones give null and an empty port list.
    EXPECT_EQ(thrownMessage([&] { unreadable->definition(); }),
              "the definition's inputs are not a list");
    EXPECT_EQ(unreadable->definition(), nullptr);
    EXPECT_TRUE(unreadable->inputs().empty());
}

TEST(CompoundOp, InnerWarningsReachTheOuterMessages) {
    // The inner node is a library compound that cannot run: it warns and hands its input on.
    const auto op = makeCompound(R"({"inputs": [{"name": "strands"}], "graph": {"nodes": [
        {"name": "in", "type": "Input"},
        {"name": "lib", "type": "Compound", "params": {"definition": {"vlnode": 1, "id": "lib.w"}}}],
      "connections": [{"from": "in", "to": "lib", "input": "strands"}],
      "output": "lib"}})");
    MessageSink sink;
    EvalContext context;
    context.messages = &sink;
    const PortValue given = strandsValue(optest::wavyStrands(1, 2));
    EXPECT_TRUE(samePortValue(op->evaluate(context, {given}), given));
    const std::vector<std::string> texts = sink.texts();
    ASSERT_EQ(texts.size(), 1u);
    // Matches only the start of the message, which must name the inner library node; the reason
    // that follows is left open.
    EXPECT_EQ(texts[0].rfind("Error: library node 'lib.w' cannot run", 0), 0u) << texts[0];
}

// "keep" points at a param that Length has, with an inner value of 0.5. "missing" points at one it
// does not have, which parses but must not show up among the extra params.
const char* const kExposedLength = R"({"inputs": [{"name": "strands"}],
    "expose": {"keep": "len.keep", "missing": "len.nope"},
    "graph": {"nodes": [{"name": "in", "type": "Input"},
                        {"name": "len", "type": "Length", "params": {"keep": 0.5}}],
              "connections": [{"from": "in", "to": "len", "input": "strands"}],
              "output": "len"}})";

double innerKeep(const CompoundOp& op) {
    const auto d = op.definition();
    const Operator& len = d->graph.graph.nodeOperatorConst(d->graph.nodeId("len"));
    // Reads the stored value directly, so a test sees what was written to the inner node. It
    // throws if keep is not stored or is not a double.
    return std::get<double>(len.params().values.at("keep"));
}

TEST(CompoundOp, ExposedParamsShowAndDriveTheInnerParam) {
    const auto op = makeCompound(kExposedLength);
    const std::vector<ParamSpec> specs = op->extraParamSpecs();
    ASSERT_EQ(specs.size(), 1u);
    const ParamSpec& keep = specs[0];
    EXPECT_EQ(keep.name, "keep");
    // The default shown outside is the value set on the inner node, 0.5, so an untouched param on
    // the compound describes what the inner node really uses.
    EXPECT_EQ(std::get<double>(keep.defaultValue), 0.5);
    EXPECT_EQ(keep.portMode, ParamPortMode::uniform);
    EXPECT_EQ(keep.hardMax, 1.0);
    EXPECT_NE(keep.description.find("(mappable"), std::string::npos);
    Port port;
    ASSERT_TRUE(keep.inputPort(port));
    EXPECT_EQ(port.type, PortType::Value);

    // Unset, the inner value stands; set, it reaches the inner node before the run.
    EvalContext context;
    const auto source = strandsValue(optest::wavyStrands(2, 5));
    op->evaluate(context, {source});
    EXPECT_EQ(innerKeep(*op), 0.5);
    op->params().set("keep", 0.25);
    op->evaluate(context, {source});
    // Setting the outer param changes nothing inside by itself; the value is written to the inner
    // node as part of evaluate.
    EXPECT_EQ(innerKeep(*op), 0.25);
}

TEST(CompoundOp, LibraryOverridesReplaceHelpAndLimits) {
    std::string text = kExposedLength;
    // Position 1 is just after the opening brace, so the library members become the first ones of
    // the same object. The inserted text ends with a comma to join what follows.
    text.insert(1, R"("vlnode": 1, "id": "lib.len",
        "params": [{"name": "keep", "description": "Kept share", "min": 0.1, "softMax": 0.9}],)");
    const auto op = makeCompound(text);
    const std::vector<ParamSpec> specs = op->extraParamSpecs();
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].description, "Kept share");
    EXPECT_EQ(specs[0].hardMin, 0.1);
    // The override gives no "max", so Length's own limit stays. "min" replaces the hard minimum,
    // and "softMax" only the soft one.
    EXPECT_EQ(specs[0].hardMax, 1.0);
    EXPECT_EQ(specs[0].softMax, 0.9);
}

TEST(CompoundOp, NamesInnerOperatorsAfterItself) {
    const auto op = makeCompound(kExposedLength);
    const auto walk = [&] {
        std::vector<std::string> paths;
        op->forEachInnerActive("outer/", [&](const std::string& path, const Operator&) {
            paths.push_back(path);
            return true;
        });
        return paths;
    };
    // The walk starts at the output node and goes against the connections, so len comes before the
    // in node that feeds it. The given prefix is put in front of each node name.
    EXPECT_EQ(walk(), (std::vector<std::string>{"outer/len", "outer/in"}));
    const auto d = op->definition();
    const Operator& len = d->graph.graph.nodeOperatorConst(d->graph.nodeId("len"));
    EXPECT_EQ(len.name, "len");
    op->name = "Hair";
    // Called for its effect: the inner operators take on the compound's new name here, not at the
    // moment name is assigned.
    op->stateHash();
    EXPECT_EQ(len.name, "Hair/len");
    // A callback that returns false makes the whole walk return false.
    EXPECT_FALSE(
        op->forEachInnerActive("", [](const std::string&, const Operator&) { return false; }));
}

TEST(CompoundOp, ContextHashFollowsWhatInnerMapsRead) {
    const auto op = makeCompound(R"({"graph": {"nodes": [
        {"name": "noise", "type": "Noise", "params": {"amplitude": {"colorSet": "frizz"}}}],
      "output": "noise"}})");
    GraphInputs a;
    // Both contexts hold the same empty scalp value and differ only in the number given with it, 1
    // or 2. The hash must follow that number, or a changed scalp would leave a stale result in
    // place.
    a.set("scalp", PortValue{}, 1);
    GraphInputs b;
    b.set("scalp", PortValue{}, 2);
    EvalContext first;
    first.inputs = &a;
    EvalContext second;
    second.inputs = &b;
    EXPECT_EQ(op->contextHash(first), op->contextHash(first));
    EXPECT_NE(op->contextHash(first), op->contextHash(second));
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
}

TEST(CompoundOp, RunsInsideAGraphAndKeysOnItsParams) {
    // Has to come before the parse, because the nested definition names the probe type.
    optest::registerPassProbe();
    GraphDocument document = parseGraphDocument(R"({"nodes": [
        {"name": "src", "type": "Input"},
        {"name": "c", "type": "Compound", "params": {"repeat": 2, "definition": )" +
                                                optest::probeDefinition() + R"(}}],
      "connections": [{"from": "src", "to": "c", "input": "strands"}],
      "output": "c"})");
    const auto source = optest::wavyStrands(2, 3);
    GraphInputs inputs;
    inputs.set("__input:strands", strandsValue(source), 7);
    EvalContext context;
    context.inputs = &inputs;
    Graph& graph = document.graph;
    const auto out = graph.evaluateStrands(document.output, context);
    ASSERT_NE(out, nullptr);
    expectLifted(*out, *source, 2.0f);
    const uint64_t runs = graph.nodeEvaluations;
    EXPECT_EQ(graph.evaluateStrands(document.output, context), out);
    // The second call gives back the same object without running a node of the outer graph.
    EXPECT_EQ(graph.nodeEvaluations, runs);
    // The changed repeat must become part of the outer graph's cache key: a lift of 2 here would
    // mean that the old result was served again.
    graph.nodeOperator(document.output).params().set("repeat", 3LL);
    expectLifted(*graph.evaluateStrands(document.output, context), *source, 3.0f);
}

} // namespace
} // namespace velloran
