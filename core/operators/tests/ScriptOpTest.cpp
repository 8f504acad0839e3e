/*
 * Drives a Script node through its public interface: a JSON definition goes in as a param, the
 * node parses and compiles it, and strands run through it are compared with expected values. Small
 * helpers build the definition text and collect the warnings of a run. Full evaluation serves as
 * the reference for incremental evaluation, which has to give the same content or refuse with
 * false. Many checks compare pointers rather than contents, because handing on the same object is
 * part of what is tested. Scripts that read the frame need a current expression environment, set
 * by the test itself or by the graph.
 */
#include "operators/ScriptOp.h"

#include "expression/ExpressionContext.h"
#include "expression/ExpressionEnvironment.h"
#include "graph/Graph.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"
#include "strands/frameRate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::thrownMessage;

// A Script node with this definition text.
std::unique_ptr<ScriptOp> scriptNode(const std::string& definition) {
    // The definition is an ordinary text param, so setting it does not report a bad text here; the
    // error shows up later through definition(), definitionError() or an evaluation.
    auto op = std::make_unique<ScriptOp>();
    op->params().set("definition", definition);
    return op;
}

// A definition of the script, its writes and params (JSON texts).
std::string definitionOf(const std::string& script, const std::string& writes = "[]",
                         const std::string& params = "[]", const std::string& extra = "") {
    // Going through a JSON value makes dump() quote and escape the script, so line breaks and
    // quotes in it stay valid JSON. The other arguments are pasted in raw: writes and params must
    // be complete JSON arrays, and a non-empty extra must end in a comma because "writes" follows
    // it directly.
    nlohmann::json text = script;
    return "{\"label\": \"Lift\", " + extra + "\"writes\": " + writes + ", \"params\": " + params +
           ", \"script\": " + text.dump() + "}";
}

// The warnings of one full evaluation on the strands, and its output.
struct FullRun {
    PortValue output;
    std::vector<std::string> messages;
};

// Opens the message scope before evaluating, so that what the node reports during the run is
// collected, and copies the messages out while the scope still exists. Tests can then compare the
// whole list, which also catches surplus warnings.
FullRun runFull(Operator& op, const std::vector<PortValue>& inputs) {
    EvalContext context;
    const MessageScope scope(context);
    FullRun run;
    run.output = op.evaluate(context, inputs);
    run.messages = scope.messages();
    return run;
}

std::shared_ptr<const StrandSet> strandsOf(const PortValue& value) {
    return sharedInput<StrandSet>(value);
}

TEST(ScriptOp, IsRegisteredHiddenAsAShapeNode) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Script");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "utility");
    EXPECT_EQ(info->description,
              "A script node: a script in the expression language run per strand and per point.");
    EXPECT_EQ(info->keywords, "script custom code");
    EXPECT_EQ(info->label, "");
    EXPECT_TRUE(info->hidden);
    // A node fresh from the registry has no usable definition yet, so the checks below pin what it
    // declares in that state: one strands input, one param, no extra params, no written channels,
    // and a context hash of 0 because no script reads the time.
    const auto op = OperatorRegistry::instance().create("Script");
    EXPECT_EQ(op->typeName(), "Script");
    EXPECT_EQ(op->role(), "shape");
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
    EXPECT_EQ(op->latestVersion(), 1);
    const std::vector<ParamSpec> specs = op->paramSpecs();
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].name, "definition");
    EXPECT_EQ(std::get<std::string>(specs[0].defaultValue), "{}");
    EXPECT_EQ(specs[0].description, "The script node's file: its header and its script (JSON)");
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].name, "strands");
    EXPECT_EQ(op->output().name, "out");
    EXPECT_TRUE(op->extraParamSpecs().empty());
    EXPECT_TRUE(op->channelsWritten().empty());
    EXPECT_EQ(op->contextHash(EvalContext{}), 0u);
}

// Walks through definitions that fail at different stages: not JSON, not an object, a script that
// is not text, a newer file format, a compile error, and a param name that is taken. The label is
// chosen in steps: an empty label gives way to the id "a.b", and an id that is the number 7 gives
// way to "Script".
TEST(ScriptOp, ANodeThatCannotRunWarnsAndHandsItsInputOn) {
    const auto strands = optest::wavyStrands(3, 4);
    const struct {
        std::string definition;
        std::string label;
        std::string reason;
    } cases[] = {
        {"{}", "Script", "its definition holds no script"},
        {"{ nope", "Script", "its definition holds no script"},
        {"[1, 2]", "Script", "its definition holds no script"},
        {R"({"label": "", "id": "a.b", "script": 3})", "a.b",
         "the node file needs a \"script\" (text): per point { ... }"},
        {R"({"id": 7, "vlnode": 2, "script": "per point { }"})", "Script",
         "it is of node file format 2, newer than this Velloran reads: update Velloran"},
        {R"({"label": "Lift", "script": "per point { P = 1 }"})", "Lift",
         "P is not in the node's \"writes\": add \"P\" to the header to change it (line 1, column "
         "16)"},
        {R"({"label": "Lift", "script": "per point { }", "params": [{"name": "t"}]})", "Lift",
         "params[0]: 't' is a name scripts read already (a built-in input): name the param "
         "otherwise"},
    };
    for (const auto& c : cases) {
        const auto op = scriptNode(c.definition);
        const FullRun run = runFull(*op, {PortValue{strands}});
        EXPECT_EQ(run.messages,
                  std::vector<std::string>{"Error: script node '" + c.label +
                                           "' cannot run and hands its strands on: " + c.reason})
            << c.definition;
        // Compares pointers: a node that cannot run has to return the very object it was fed, not
        // an equal copy.
        EXPECT_EQ(strandsOf(run.output), strands) << "input 0 itself";
        EXPECT_EQ(op->label(), c.label);
        EXPECT_EQ(op->definitionError(), c.reason);
        // The incremental path gets a complete, plausible record, so the broken definition is the
        // only reason to refuse. If it handled the call instead, the warning would be lost, since
        // the full evaluation is what emits it.
        PortValue output;
        StrandChanges changes;
        IncrementalInput record;
        record.previous = PortValue{strands};
        record.inputChanges = {listed({0})};
        EvalContext context;
        EXPECT_FALSE(
            op->evaluateIncremental(context, {PortValue{strands}}, record, output, changes))
            << "the full evaluation reports it";
    }
    // Format 1, no format at all and a format given as text all load; the number 2 in the cases
    // above is refused, while the text "2" is not taken for a format number.
    for (const char* version : {R"("vlnode": 1, )", "", R"("vlnode": "2", )"})
        EXPECT_NE(
            scriptNode("{" + std::string(version) + R"("script": "per point { }"})")->definition(),
            nullptr)
            << version;
    // A node whose definition was not set reports "no definition", unlike one given the text "{}",
    // whose error says that it holds no script.
    const ScriptOp fresh;
    EXPECT_EQ(fresh.definition(), nullptr);
    EXPECT_EQ(fresh.definitionError(), "no definition");
    EXPECT_EQ(fresh.label(), "Script");
    // Index 0 is the variant's first alternative, the one a default PortValue{} holds. With no
    // input to hand on, the broken node returns that instead of throwing.
    EXPECT_EQ(runFull(*scriptNode("{}"), {}).output.index(), 0u) << "no inputs: nothing";
}

TEST(ScriptOp, ParsesEachTextOnceAndEveryNewTextAgain) {
    const auto op = scriptNode(definitionOf("per point { }"));
    const auto first = op->definition();
    ASSERT_NE(first, nullptr);
    // Equal pointers show that the parsed result is kept for an unchanged text. Callers can ask
    // for the definition repeatedly without paying for another parse.
    EXPECT_EQ(op->definition(), first) << "the same text is not parsed again";
    EXPECT_EQ(first->label, "Lift");
    const std::string failing = definitionOf("per point { oops }");
    op->params().set("definition", failing);
    EXPECT_EQ(op->definition(), nullptr);
    const std::string error = op->definitionError();
    EXPECT_NE(error.find("(line 1, column"), std::string::npos) << error;
    // A good text between two failing ones checks both directions: the old error is cleared back
    // to "no definition", and the failing text set again later has to bring back the identical
    // message rather than a stale success.
    op->params().set("definition", definitionOf("per point { }"));
    EXPECT_NE(op->definition(), nullptr);
    EXPECT_EQ(op->definitionError(), "no definition");
    op->params().set("definition", failing);
    EXPECT_EQ(op->definition(), nullptr);
    EXPECT_EQ(op->definitionError(), error) << "reported again";
}

TEST(ScriptOp, AScriptThatReadsTheFrameCompilesInEachEvaluationAndKeysOnTheTime) {
    const auto strands = optest::wavyStrands(3, 4);
    const auto reader = scriptNode(definitionOf("per point { P.y += frame; }", R"(["P"])"));
    const auto still = scriptNode(definitionOf("per point { P.y += 1; }", R"(["P"])"));
    ASSERT_NE(reader->definition(), nullptr);
    // A script that reads the frame still parses, so definition() is set, but it carries no
    // compiled program: that is made during evaluation, when the frame is known. The script
    // without the frame is compiled once with its definition.
    EXPECT_EQ(reader->definition()->compiled, nullptr);
    EXPECT_NE(still->definition()->compiled, nullptr);

    EvalContext context;
    context.time = 1.0;
    EXPECT_EQ(still->contextHash(context), 0u);
    // The hash stands for what the output depends on besides inputs and params. It is 0 for the
    // still script, so time does not invalidate its results, and it has to move with time and
    // frame rate for the reader.
    const std::uint64_t atOne = reader->contextHash(context);
    EXPECT_NE(atOne, 0u);
    context.framesPerSecond = 30.0;
    EXPECT_NE(reader->contextHash(context), atOne) << "the frame rate enters";
    // Puts the rate back to 24 so that the next comparison differs from atOne in the time alone.
    context.framesPerSecond = 24.0;
    context.time = 2.0;
    EXPECT_NE(reader->contextHash(context), atOne);

    // The graph makes the pass's environment current; here the test does.
    ExpressionEnvironment environment;
    // 2 seconds at 24 frames per second make frame 48, the amount the script adds to y. The
    // environment has to be current before evaluateOn, because this script is compiled inside the
    // evaluation.
    environment.frame = secondsToFrames(2.0, 24.0);
    const ExpressionContextScope scope(&environment);
    const auto out = evaluateOn(*reader, strands);
    EXPECT_EQ(out->points.get()[1].y, strands->points.get()[1].y + 48.0f);
}

// Hands on fixed strands.
class StrandsSourceOp : public Operator {
public:
    explicit StrandsSourceOp(std::shared_ptr<const StrandSet> strands)
        : strands_(std::move(strands)) {}
    std::string typeName() const override { return "StrandsSource"; }
    std::vector<Port> inputs() const override { return {}; }
    // Returns the same object on every call, so the Script node's input stays the same between
    // passes and a changed key or result can come from the frame alone.
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        return PortValue{strands_};
    }

private:
    std::shared_ptr<const StrandSet> strands_;
};

TEST(ScriptOp, InAGraphAFrameReadingScriptFollowsThePassesFrame) {
    const auto strands = optest::wavyStrands(3, 4);
    Graph graph;
    const uint32_t source = graph.addNode(std::make_unique<StrandsSourceOp>(strands));
    // Created by type name through the registry, unlike the source above, which exists in this
    // test only and is added as an object.
    const uint32_t script = graph.addNode("Script");
    graph.nodeOperator(script).params().set(
        "definition", definitionOf("per point { P.y += frame; }", R"(["P"])"));
    graph.connect(source, script, 0);
    EvalContext context;
    context.time = 0.5;
    EvaluationPass first;
    // Taken before the first evaluation and compared with the key at time 1.0. The frame goes from
    // 0.5 * 24 = 12 to 1.0 * 24 = 24; were the keys equal, the second evaluation could return the
    // cached result with 12 added.
    const uint64_t keyAtHalf = graph.cacheKey(script, context, first);
    EXPECT_EQ(graph.evaluateStrands(script, context)->points.get()[0].y,
              strands->points.get()[0].y + 12.0f);
    context.time = 1.0;
    EvaluationPass second;
    EXPECT_NE(graph.cacheKey(script, context, second), keyAtHalf);
    EXPECT_EQ(graph.evaluateStrands(script, context)->points.get()[0].y,
              strands->points.get()[0].y + 24.0f)
        << "not served from the cache";
}

TEST(ScriptOp, ParamsReachTheScriptClampedWithTheFilesDefaults) {
    const auto strands = optest::wavyStrands(2, 3);
    // Covers the param types with defaults left out where possible, so that both the file's
    // default (gain) and the type's own defaults (tint, ramp) are used.
    const std::string params =
        R"([{"name": "n", "type": "int", "min": 0, "max": 5}, {"name": "gain", "default": 0.25},
            {"name": "mode", "type": "enum", "choices": ["a", "b", "c"]},
            {"name": "tint", "type": "color"}, {"name": "on", "type": "bool"},
            {"name": "shape", "type": "ramp"}])";
    const auto op = scriptNode(definitionOf(
        "per strand { channel.v = $n * 1000 + $gain * 100 + $mode * 10 + $tint.g + $on + "
        "$shape(0.5) * 0.01; }",
        R"(["channel.v"])", params));
    // Values are set on the node, not in the definition. 9 lies above the declared max of 5 and is
    // clamped when the script reads it; the choice is stored as text and reaches the script as its
    // index.
    op->params().set("n", 9LL);
    op->params().set("mode", std::string("c"));
    op->params().set("on", true);
    const auto out = evaluateOn(*op, strands);
    ASSERT_NE(out->strandChannel("v"), nullptr);
    // n clamped to 5; gain its default; mode c is choice 2; the default tint is white.
    EXPECT_NEAR((*out->strandChannel("v"))[0], 5000 + 25 + 20 + 1 + 1 + 0.005f, 1e-3f);
    op->params().set("mode", std::string("z"));
    op->params().set("n", -3LL);
    // Now n gives 0 and mode gives 0, which leaves 25 from gain, 1 from tint, 1 from on and 0.005
    // from the ramp.
    EXPECT_NEAR((*evaluateOn(*op, strands)->strandChannel("v"))[0], 25 + 1 + 1 + 0.005f, 1e-3f)
        << "an unknown choice is 0, n is raised to its min";
}

TEST(ScriptOp, WarnsOfChannelsTheStrandsLackAndReadsZero) {
    // Only bar is added, so the script reads one known channel and one unknown name. The sum 0 + 2
    // shows that the missing one counts as 0 without stopping the run.
    auto strands = optest::wavyStrands(2, 3);
    strands->addStrandChannel("bar", 2.0f);
    const auto op =
        scriptNode(definitionOf("per strand { channel.v = foo + bar; }", R"(["channel.v"])"));
    const FullRun run = runFull(*op, {PortValue{std::shared_ptr<const StrandSet>(strands)}});
    // One message for two strands: the warning is given per run, not per strand.
    EXPECT_EQ(run.messages,
              std::vector<std::string>{"Lift reads 'foo', which is no input, param or channel of "
                                       "the strands coming in (it reads 0)"});
    EXPECT_EQ(*strandsOf(run.output)->strandChannel("v"), (std::vector<float>{2, 2}));
}

TEST(ScriptOp, RunFailuresAndMissingStrandsStopTheEvaluation) {
    // The loop body is empty, so only the loop itself uses up steps. Some 5000 turns pass the
    // limit of 10000 because a turn counts for more than one step.
    const auto op = scriptNode(definitionOf("per strand { for $i in 0 .. 5000 { } }"));
    const auto strands = optest::wavyStrands(2, 3);
    EXPECT_EQ(thrownMessage([&] { evaluateOn(*op, strands); }),
              "Lift: the per strand block ran past its budget of 10000 steps for one strand: a "
              "loop runs too long");
    // An input that is present but empty throws, while the broken node run with no inputs at all
    // returned nothing. The message starts with the definition's label so that users can find the
    // node.
    EXPECT_EQ(thrownMessage([&] {
                  EvalContext context;
                  op->evaluate(context, {PortValue{}});
              }),
              "Lift: strands input not connected");
}

TEST(ScriptOp, ChannelsWrittenFollowTheWritesList) {
    const auto op =
        scriptNode(definitionOf("per point { }", R"(["P", "color", "channel.density", "width"])"));
    // "color" expands to three channels and "channel.density" loses its prefix, while "P" and
    // "width" are strand data of their own and add no entry: four entries in the order of the
    // writes list.
    const std::vector<ChannelUse> uses = op->channelsWritten();
    // An assertion rather than an expectation, because the loop below indexes four entries.
    ASSERT_EQ(uses.size(), 4u);
    const char* names[] = {"colorR", "colorG", "colorB", "density"};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(uses[k].channel, names[k]);
        EXPECT_EQ(uses[k].param, "");
        EXPECT_FALSE(uses[k].extends);
    }
    // Inputs listed in the definition replace the single default one, and params become extra
    // param specs. This param has no description, so the mappable note is all its spec shows.
    const auto guided = scriptNode(
        R"({"script": "per point { }", "inputs": [{"name": "in"}, {"name": "g", "type": "Guides", "optional": true}],
            "params": [{"name": "amount", "mappable": true}]})");
    ASSERT_EQ(guided->inputs().size(), 2u);
    EXPECT_EQ(guided->inputs()[1].type, PortType::Guides);
    ASSERT_EQ(guided->extraParamSpecs().size(), 1u);
    EXPECT_EQ(guided->extraParamSpecs()[0].description, "(mappable)");
}

// A script writing points, widths, colours and channels of both kinds.
const char* const scriptWritingEverything =
    "per strand { channel.level = id * 0.001; }\n"
    "per point { P.y += 0.5 + t; width = 0.02 * t; color = [t, 0.5, rand]; channel.mark = t; }";
// Has to name everything the script above assigns. A missing entry would be a compile error, and
// the node would then hand its input on, so the incremental tests would compare untouched strands.
const char* const everythingWrites = R"(["P", "width", "color", "channel.level", "channel.mark"])";

// Compares incremental output with a full run over the same input. The script uses rand, so equal
// hashes also require that a strand's random values do not depend on which other strands run.
TEST(ScriptOp, IncrementalRunsRedoOnlyTheChangedStrands) {
    const auto op = scriptNode(definitionOf(scriptWritingEverything, everythingWrites));
    const auto input = optest::wavyStrands(12, 5);
    const auto previous = evaluateOn(*op, input);

    const optest::IncrementalRun none =
        evaluateIncrementallyOn(*op, input, previous, noStrandChanges());
    EXPECT_TRUE(none.handled);
    EXPECT_EQ(none.output, previous) << "the previous object itself";
    EXPECT_TRUE(none.changes.nothingChanged());

    // Shifts strands 3 and 7 by 1 along z; the full run on this input is the reference for both
    // change lists below, one sorted and one unsorted with strand 7 named twice.
    const auto moved = optest::movedStrands(*input, {3, 7}, {0, 0, 1});
    const auto full = evaluateOn(*op, moved);
    for (const std::vector<uint32_t>& changes :
         {std::vector<uint32_t>{3, 7}, std::vector<uint32_t>{7, 3, 7}}) {
        // With owns set, the node may take over the previous output's storage instead of copying
        // it, and both ways have to give the same content.
        for (const bool owns : {false, true}) {
            // A private previous output, so that a take-over cannot empty the shared one.
            const auto own = std::make_shared<const StrandSet>(*evaluateOn(*op, input));
            const optest::IncrementalRun run =
                evaluateIncrementallyOn(*op, moved, own, listed(changes), owns);
            ASSERT_TRUE(run.handled);
            EXPECT_EQ(run.output->contentHash(), full->contentHash()) << "owns " << owns;
            // The list is handed on as it came, repeats and order included: {7, 3, 7} stays {7, 3,
            // 7}.
            EXPECT_EQ(run.changes.strands, changes) << "the input's record handed on";
            EXPECT_FALSE(run.changes.all);
        }
    }
    // Strands outside the list keep the previous output's values even when the input differs.
    const optest::IncrementalRun partial =
        evaluateIncrementallyOn(*op, moved, previous, listed({3}));
    // Strand 7 moved too but is not listed, so it keeps the previous output's points, while strand
    // 3 matches the full run. The node trusts the change list and does not compare inputs, so
    // callers must list every changed strand.
    ASSERT_TRUE(partial.handled);
    EXPECT_TRUE(optest::samePoints(*partial.output, *previous, 7));
    EXPECT_TRUE(optest::samePoints(*partial.output, *full, 3));
}

TEST(ScriptOp, IncrementalRunsFallBackWhereTheyCouldDiffer) {
    const auto input = optest::wavyStrands(6, 4);
    const auto changes = listed({1});
    // Says whether the node refused the incremental run. Ownership is offered in each call, and
    // strand 1 is the only one listed, so the refusals below come from the script, the params or
    // the previous output.
    const auto fallsBack = [&](Operator& op, std::shared_ptr<const StrandSet> previous) {
        return !evaluateIncrementallyOn(op, input, std::move(previous), changes, true).handled;
    };
    // The longest strand is a property of the whole set: a change to strand 1 can alter what the
    // script gives on strands that are not listed.
    const auto longest = scriptNode(definitionOf("per point { P.y += longest; }", R"(["P"])"));
    EXPECT_TRUE(fallsBack(*longest, evaluateOn(*longest, input))) << "longest";

    const auto mapped = scriptNode(definitionOf("per point { P.y += $amount; }", R"(["P"])",
                                                R"([{"name": "amount", "mappable": true}])"));
    // The two fields differ only in their last argument, the local flag. Rerunning just the listed
    // strands is accepted for the local one and refused for the other.
    mapped->params().setField("amount", std::make_shared<optest::IndexField>(10.0f, false, false));
    EXPECT_TRUE(fallsBack(*mapped, evaluateOn(*mapped, input))) << "a field that is not local";
    mapped->params().setField("amount", std::make_shared<optest::IndexField>(10.0f, false, true));
    EXPECT_FALSE(fallsBack(*mapped, evaluateOn(*mapped, input))) << "a local field";

    // Values can only be kept if the previous output has the same layout as the input, which is 6
    // strands of 4 points. Seven strands fail, and so do six strands of 5 points.
    const auto other = optest::wavyStrands(7, 4);
    const auto plain = scriptNode(definitionOf("per point { P.y += 1; }", R"(["P"])"));
    EXPECT_TRUE(fallsBack(*plain, evaluateOn(*plain, other))) << "another strand count";
    EXPECT_TRUE(fallsBack(*plain, evaluateOn(*plain, optest::wavyStrands(6, 5))))
        << "another point count";
    // Six strands have the indices 0 to 5, so 6 is the first one out of range. The run is refused
    // before that index is used.
    EXPECT_FALSE(
        evaluateIncrementallyOn(*plain, input, evaluateOn(*plain, input), listed({6})).handled)
        << "a strand past the set";

    const auto channels =
        scriptNode(definitionOf("per point { channel.mark = 1; }", R"(["channel.mark"])"));
    // The plain input stands in as the previous output. It lacks channel.mark, so the strands that
    // are not listed would have no value to keep.
    EXPECT_TRUE(fallsBack(*channels, input)) << "a written channel missing from the previous";

    // Refused before anything is taken: the previous output the graph handed over, and holds
    // only through the record, keeps its points.
    auto bare = std::make_shared<StrandSet>(*evaluateOn(*plain, input));
    bare->widths.reset();
    // Hashed before the set moves into the record, so that the check at the end can show whether
    // its content survived.
    const std::uint64_t bareHash = bare->contentHash();
    const auto widths =
        scriptNode(definitionOf("per point { P.y += 1; width = 0.5; }", R"(["P", "width"])"));
    IncrementalInput handedOver;
    // Moving bare leaves the record as the sole holder, which is the condition under which the
    // node may take the points away.
    handedOver.previous = PortValue{std::shared_ptr<const StrandSet>(std::move(bare))};
    handedOver.inputChanges = {changes};
    handedOver.ownsPrevious = true;
    PortValue unused;
    StrandChanges unusedChanges;
    EvalContext plainContext;
    EXPECT_FALSE(widths->evaluateIncremental(plainContext, {PortValue{input}}, handedOver, unused,
                                             unusedChanges))
        << "a previous output without widths";
    const auto kept = strandsOf(handedOver.previous);
    // Had the node taken the points before noticing the missing widths, this set would be empty
    // and the fallback would have lost its previous output.
    EXPECT_EQ(kept->points.get().size(), input->pointCount());
    EXPECT_EQ(kept->contentHash(), bareHash);

    // Points come from the guides here, so a changed guide can affect strands that the strand
    // change list does not name.
    const auto guided = scriptNode(
        R"({"script": "per point { P = guidePoint(t); }", "writes": ["P"],
            "inputs": [{"name": "in"}, {"name": "g", "type": "Guides", "optional": true}]})");
    auto guides = std::make_shared<GuideSet>();
    guides->addGuide(1, {{0, 0, 0}, {0, 1, 0}});
    const std::vector<PortValue> inputs = {PortValue{std::shared_ptr<const StrandSet>(input)},
                                           PortValue{std::shared_ptr<const GuideSet>(guides)}};
    EvalContext context;
    const auto guidedPrevious = strandsOf(guided->evaluate(context, inputs));
    for (const bool guidesChanged : {true, false}) {
        IncrementalInput record;
        record.previous = PortValue{guidedPrevious};
        // One entry per input, in input order: strands first, then guides. The strand list is the
        // same in both rounds, so the guides' entry alone decides between refusing and handling.
        record.inputChanges = {changes, guidesChanged ? listed({0}) : noStrandChanges()};
        PortValue output;
        StrandChanges outputChanges;
        EXPECT_EQ(guided->evaluateIncremental(context, inputs, record, output, outputChanges),
                  !guidesChanged);
    }
}

TEST(ConcurrentScriptOp, ARepeatedChangeListRunsEachStrandOnce) {
    // Sets the thread count for the length of the test, so that the work can be split into
    // parallel chunks.
    const optest::ThreadCountScope threads(4);
    const auto op = scriptNode(definitionOf(scriptWritingEverything, everythingWrites));
    const auto input = optest::wavyStrands(600, 6);
    std::vector<uint32_t> changed;
    for (uint32_t i = 0; i < 600; i += 3)
        changed.push_back(i);
    const auto moved = optest::movedStrands(*input, changed, {0, 0, 1});
    // Every index twice, the second time from the end, so that parallel chunks share strands.
    std::vector<uint32_t> repeated = changed;
    // 200 changed strands become 400 entries: 0, 3, ... 597, 597, ... 3, 0. Strand 0 is both first
    // and last, so chunks from opposite ends meet the same strands; running one twice at once
    // would race on its data.
    repeated.insert(repeated.end(), changed.rbegin(), changed.rend());
    const optest::IncrementalRun run =
        evaluateIncrementallyOn(*op, moved, evaluateOn(*op, input), listed(repeated));
    ASSERT_TRUE(run.handled);
    // The script adds to P.y, so a strand run a second time on its own result would be shifted
    // twice and the hash would differ from the full run's.
    EXPECT_EQ(run.output->contentHash(), evaluateOn(*op, moved)->contentHash());
    EXPECT_EQ(run.changes.strands, repeated);
}

} // namespace
} // namespace velloran
