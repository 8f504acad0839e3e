/*
 * Feeds small JSON graphs to channelFlow and checks, node by node, which channels arrive, which
 * are written or overwritten, and which are read. node, link and graphOf build the JSON, flow
 * passes it on as text, and incoming, writes and overwrites flatten a record into short strings,
 * so that an expected result fits on one line. Those lists are compared as vectors, so the order
 * of their entries counts as well as their content. The last tests call the detail helpers
 * directly, for show rules, values as text and compound definitions. No test leaves state behind
 * for another.
 */
#include "graph/channelFlow.h"

#include "GraphTestOperators.h"
#include "TestOperator.h"
#include "graph/detail/ChannelFlowAnalysis.h"
#include "graph/paramSpecs.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using nlohmann::json;

// Params default to an empty object instead of null, so a node without settings still has a
// "params" key holding an object.
json node(const std::string& name, const std::string& type, json params = json::object()) {
    return json{{"name", name}, {"type", type}, {"params", std::move(params)}};
}

// Writes no "output" key. Tests that need a connection lacking "from" or "input" spell out the
// JSON object instead of calling this.
json link(const std::string& from, const std::string& to, const std::string& input = "strands") {
    return json{{"from", from}, {"to", to}, {"input", input}};
}

// Leaving out the connections gives an empty array, while passing {} for them gives JSON null.
json graphOf(json nodes, json connections = json::array(), const std::string& output = {}) {
    return json{
        {"nodes", std::move(nodes)}, {"connections", std::move(connections)}, {"output", output}};
}

// Goes through dump() because channelFlow takes the graph as text; each case therefore covers the
// parsing too. The guides are the channel names handed over beside the graph.
std::map<std::string, NodeChannelFlow> flow(const json& graph,
                                            const std::vector<std::string>& guides = {}) {
    return channelFlow(graph.dump(), guides);
}

// "name<-node" per incoming channel.
std::vector<std::string> incoming(const NodeChannelFlow& record) {
    std::vector<std::string> out;
    for (const ChannelArrival& arrival : record.incoming)
        out.push_back(arrival.name + "<-" + arrival.node);
    return out;
}

// "name/param" and "+" when it extends, per write.
std::vector<std::string> writes(const NodeChannelFlow& record) {
    std::vector<std::string> out;
    // A write that comes from no param keeps its slash with nothing after it, as in "clumpId/", so
    // it can't be mistaken for "clumpId/width".
    for (const ChannelUse& use : record.writes)
        out.push_back(use.channel + "/" + use.param + (use.extends ? "+" : ""));
    return out;
}

// "name/param^node" per overwrite.
std::vector<std::string> overwrites(const NodeChannelFlow& record) {
    std::vector<std::string> out;
    // The node after "^" is the one whose channel gets lost, not the one that overwrites it.
    for (const ChannelOverwrite& overwrite : record.overwrites)
        out.push_back(overwrite.name + "/" + overwrite.param + "^" + overwrite.node);
    return out;
}

using Names = std::vector<std::string>;

// The default declares the single input "strands", matching the port that link connects by
// default. A graph that reads another input has to pass its own list.
json definition(json graph, json inputs = json::array({json{{"name", "strands"}}})) {
    return json{{"inputs", std::move(inputs)}, {"graph", std::move(graph)}};
}

TEST(ChannelFlow, OnlyObjectsAreGraphs) {
    // Blank text and objects without nodes count as graphs with nothing in them: the result is
    // empty and nothing is thrown.
    for (const char* text : {"", "  \n", "{}", R"({"output": "x"})"})
        EXPECT_TRUE(channelFlow(text, {}).empty()) << text;
    EXPECT_EQ(channelFlowReport("", {}), "{}");
    // The cut-off "{" gets the same message as valid JSON of another kind, so callers see one
    // error for both.
    for (const char* text : {"[]", "5", "{", "null"})
        EXPECT_EQ(thrownMessage([&] { channelFlow(text, {}); }), "the graph is not a JSON object")
            << text;
    // All of these are objects and so get past the first check. A field of the wrong kind, or a
    // Compound without params, then surfaces as the JSON library's own exception.
    for (const char* text : {R"({"nodes": [{"name": "a", "type": 5}]})",
                             R"({"nodes": [{"name": "a", "type": "Clump", "bypass": 1}]})",
                             R"({"connections": [{"to": 1, "input": "x"}]})", R"({"output": 1})",
                             R"({"nodes": [{"name": "c", "type": "Compound"}]})"})
        EXPECT_THROW(channelFlow(text, {}), json::exception) << text;
}

// Of the three guide names only clumpId is recorded: the empty one and the one starting with an
// underscore are dropped. The fourth node has no name and so gets no record, which leaves three.
TEST(ChannelFlow, GuidesWriteTheNamedChannelsDownTheChain) {
    const auto result = flow(graphOf(json::array({node("g", "Guides"), node("a", "Noise"),
                                                  node("b", "Width"), json{{"type", "Clump"}}}),
                                     json::array({link("g", "a"), link("a", "b")})),
                             {"_x", "", "clumpId"});
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(writes(result.at("g")), Names{"clumpId/"});
    EXPECT_TRUE(result.at("g").overwrites.empty());
    EXPECT_EQ(incoming(result.at("a")), Names{"clumpId<-g"});
    // Noise writes nothing here, so b still sees g as the origin and not its direct neighbour a.
    EXPECT_EQ(incoming(result.at("b")), Names{"clumpId<-g"});
    EXPECT_TRUE(writes(result.at("a")).empty());
}

// One chain runs through the kinds of write. c names clumpId in a plain param and overwrites g's
// channel; f extends clumpId, and h writes melanin without a param, so neither counts as an
// overwrite. Once "combine" is "replace", r's write is plain again and overwrites h's melanin.
TEST(ChannelFlow, OnlyAPlainParamWriteOverwrites) {
    const auto result = flow(
        graphOf(json::array({node("g", "Guides"), node("c", "Clump", {{"width", "clumpId"}}),
                             node("f", "Flyaway", {{"channel", "clumpId"}}), node("h", "HairColor"),
                             node("r", "Flyaway", {{"channel", "melanin"}, {"combine", "replace"}}),
                             node("t", "Clump", {{"width", "_tmp"}}), node("end", "Noise")}),
                json::array({link("g", "c"), link("c", "f"), link("f", "h"), link("h", "r"),
                             link("r", "t"), link("t", "end")})),
        {"clumpId", "melanin"});
    EXPECT_EQ(writes(result.at("c")), Names{"clumpId/width"});
    EXPECT_EQ(overwrites(result.at("c")), Names{"clumpId/width^g"});
    EXPECT_EQ(writes(result.at("f")), Names{"clumpId/channel+"});
    EXPECT_TRUE(result.at("f").overwrites.empty());
    EXPECT_EQ(writes(result.at("h")), Names{"melanin/"});
    EXPECT_TRUE(result.at("h").overwrites.empty());
    EXPECT_EQ(overwrites(result.at("r")), Names{"melanin/channel^h"});
    // A channel whose name starts with an underscore is left out of the writes, and it doesn't
    // arrive at the next node either.
    EXPECT_TRUE(writes(result.at("t")).empty());
    // Extending a channel still makes the node its new origin: clumpId now comes from f, although
    // f overwrote nothing.
    EXPECT_EQ(incoming(result.at("end")), (Names{"clumpId<-f", "melanin<-r"}));
}

// One graph holds a node for each way a port can treat its channels. x and z both write wx and y
// writes wy, so the names that arrive tell which port was followed.
TEST(ChannelFlow, PortsCarryAsTheOperatorsSay) {
    const json sources =
        json::array({node("x", "Clump", {{"width", "wx"}}), node("y", "Clump", {{"width", "wy"}}),
                     node("z", "Clump", {{"width", "wx"}})});
    json nodes = sources;
    for (json extra : {node("merge", "Merge"), node("clump", "Clump"),
                       node("switch", "Switch", {{"index", 1}}), node("off", "Merge"),
                       node("ghost", "Ghost"), node("to", "ToStrands", {{"channels", false}})}) {
        nodes.push_back(std::move(extra));
    }
    // Index 6 is "off": the three sources come first, then merge, clump and switch. Adding a node
    // before it shifts this index.
    nodes[6]["bypass"] = true;
    // Later entries into the same port win. The link to "nobody" and the one without an "input"
    // are tolerated and change no result below. The last entry has no source, yet it takes merge's
    // strands port away from x, which is why wx is missing there.
    const json connections = json::array(
        {link("x", "merge"), link("z", "merge", "more"), link("y", "merge", "more"),
         link("x", "clump"), link("y", "clump", "centers"), link("x", "switch", "a"),
         link("y", "switch", "b"), link("x", "off"), link("y", "off", "more"),
         link("x", "ghost", "strands"), link("x", "to", "guides"), link("x", "nobody"),
         json{{"from", "x"}, {"to", "clump"}}, json{{"to", "merge"}, {"input", "strands"}}});
    const auto result = flow(graphOf(nodes, connections));
    // The later connection into "more" counts; the one without "from" connects nothing.
    EXPECT_EQ(incoming(result.at("merge")), (Names{"wy<-y"}));
    // Only the strands port of a Clump carries channels on; wy, arriving at "centers", goes no
    // further.
    EXPECT_EQ(incoming(result.at("clump")), Names{"wx<-x"});
    // Index 1 picks port "b", so only y's channel passes.
    EXPECT_EQ(incoming(result.at("switch")), Names{"wy<-y"});
    // Merge would join both ports, but when bypassed it passes on its first port alone.
    EXPECT_EQ(incoming(result.at("off")), Names{"wx<-x"});
    EXPECT_TRUE(result.at("off").writes.empty());
    // The ghost node still has a record, so at() succeeds, but nothing arrives although x is
    // linked to it.
    EXPECT_TRUE(incoming(result.at("ghost")).empty());
    // With "channels" set to false, ToStrands lets nothing through from its guides.
    EXPECT_TRUE(incoming(result.at("to")).empty());
}

// Both sources write "w". The link into "more" is listed first on purpose: the origin has to
// follow the order of the ports, not that of the connections.
TEST(ChannelFlow, MergeTakesAChannelsOriginFromTheEarlierPort) {
    const auto result =
        flow(graphOf(json::array({node("x", "Clump", {{"width", "w"}}),
                                  node("y", "Clump", {{"width", "w"}}), node("m", "Merge")}),
                     json::array({link("y", "m", "more"), link("x", "m")})));
    EXPECT_EQ(incoming(result.at("m")), Names{"w<-x"});
}

// Each reader hangs directly on g, which supplies clumpId and melanin, so a read reaches its
// channel exactly when it names one of these two.
TEST(ChannelFlow, ReadsReportWhetherTheirChannelArrives) {
    const auto result = flow(
        graphOf(json::array({node("g", "Guides"), node("hidden", "Noise"),
                             node("shown", "Noise", {{"useMask", true}}),
                             node("named", "Noise", {{"useMask", true}, {"mask", "clumpId"}}),
                             node("mapped", "Clump", {{"amount", {{"attribute", "melanin"}}}}),
                             node("texture", "Clump", {{"amount", {{"texture", "melanin"}}}}),
                             node("skipped", "Noise", {{"useMask", true}})}),
                json::array({link("g", "hidden"), link("g", "shown"), link("g", "named"),
                             link("g", "mapped"), link("g", "texture"), link("g", "skipped")})),
        {"clumpId", "melanin"});
    // Without useMask the mask param isn't shown, and a param that isn't shown reads nothing.
    EXPECT_TRUE(result.at("hidden").reads.empty());
    ASSERT_EQ(result.at("shown").reads.size(), 1u);
    // The mask keeps its default name, noiseMask, which g doesn't supply. Such a read is optional
    // and its node stays empty, because no origin was found.
    const ChannelRead& shown = result.at("shown").reads[0];
    EXPECT_EQ(shown.param, "mask");
    EXPECT_EQ(shown.name, "noiseMask");
    EXPECT_FALSE(shown.reaches);
    EXPECT_EQ(shown.node, "");
    EXPECT_TRUE(shown.optional);
    ASSERT_EQ(result.at("named").reads.size(), 1u);
    const ChannelRead& named = result.at("named").reads[0];
    EXPECT_TRUE(named.reaches);
    EXPECT_EQ(named.node, "g");
    // Naming the channel explicitly makes the read a required one, unlike the default name above.
    EXPECT_FALSE(named.optional);
    ASSERT_EQ(result.at("mapped").reads.size(), 1u);
    const ChannelRead& mapped = result.at("mapped").reads[0];
    EXPECT_EQ(mapped.param, "amount");
    EXPECT_EQ(mapped.name, "melanin");
    EXPECT_TRUE(mapped.reaches);
    EXPECT_FALSE(mapped.optional);
    // A map with a "texture" reads no channel, even when its text equals the name of one that
    // arrives.
    EXPECT_TRUE(result.at("texture").reads.empty());
}

TEST(ChannelFlow, BypassedNodesPassPortZeroAndRecordNothing) {
    json nodes = json::array(
        {node("x", "Clump", {{"width", "wx"}}), node("y", "Clump", {{"width", "wy"}}),
         node("m", "Merge"), node("n", "Noise", {{"useMask", true}}),
         node("c", "Compound",
              {{"definition",
                definition(graphOf(json::array({node("inner", "Clump", {{"width", "deep"}})}), {},
                                   "inner"))}})});
    // These are m, n and c by position in the array above, so the order of the nodes matters here.
    for (const std::size_t bypassed : {2u, 3u, 4u})
        nodes[bypassed]["bypass"] = true;
    const auto result = flow(graphOf(nodes, json::array({link("x", "m"), link("y", "m", "more"),
                                                         link("m", "n"), link("n", "c")})));
    // Only the strands port survives the bypass, so y's wy from "more" is gone for the rest of the
    // chain.
    EXPECT_EQ(incoming(result.at("m")), Names{"wx<-x"});
    EXPECT_TRUE(result.at("n").reads.empty());
    EXPECT_TRUE(result.at("c").writes.empty());
    // wx crosses two bypassed nodes and still names x as its origin. The compound's inner Clump
    // would have written "deep", but a bypassed compound isn't entered.
    EXPECT_EQ(incoming(result.at("c")), Names{"wx<-x"});
}

TEST(ChannelFlow, CompoundsAreFollowedThroughTheirGraphs) {
    // in -> clump1 (overwrites clumpId) -> fresh (writes made), as a Compound's graph.
    const json inner =
        graphOf(json::array({node("in", "Input", {{"name", "strands"}}),
                             node("clump1", "Clump", {{"width", "clumpId"}}),
                             node("fresh", "Clump", {{"width", "made"}})}),
                json::array({link("in", "clump1"), link("clump1", "fresh")}), "fresh");
    // Wraps the inner graph once more, so that an overwrite two levels down shows its full path.
    const json midGraph =
        graphOf(json::array({node("in", "Input", {{"name", "strands"}}),
                             node("mid", "Compound", {{"definition", definition(inner)}})}),
                json::array({link("in", "mid")}), "mid");
    // The inner Clump is fed from the second input, "more". Whether it overwrites anything then
    // depends on that port being wired outside, not on "strands".
    const json twoInputs = json::array({json{{"name", "strands"}}, json{{"name", "more"}}});
    const json overMore =
        definition(graphOf(json::array({node("in", "Input", {{"name", "more"}}),
                                        node("c", "Clump", {{"width", "clumpId"}})}),
                           json::array({link("in", "c")}), "c"),
                   twoInputs);
    // "drop" names an output node that doesn't exist, "unfed" gives its definition as text instead
    // of an object, and "top" is an Input outside any compound.
    const auto result = flow(
        graphOf(
            json::array(
                {node("g", "Guides"), node("comp", "Compound", {{"definition", definition(inner)}}),
                 node("after", "Noise"),
                 node("outer", "Compound", {{"definition", definition(midGraph)}}),
                 node("drop", "Compound",
                      {{"definition", definition(graphOf(json::array(), json::array(), "none"))}}),
                 node("afterDrop", "Noise"), node("fed", "Compound", {{"definition", overMore}}),
                 node("unfed", "Compound", {{"definition", overMore.dump()}}),
                 node("top", "Input", {{"name", "strands"}}), node("afterTop", "Noise")}),
            json::array({link("g", "comp"), link("comp", "after"), link("g", "outer"),
                         link("g", "drop"), link("drop", "afterDrop"), link("g", "fed"),
                         link("g", "fed", "more"), link("g", "unfed"), link("top", "afterTop")})),
        {"clumpId", "keep"});
    // Writes made inside are credited to the compound with an empty param, because none of its own
    // params names the channel.
    EXPECT_EQ(writes(result.at("comp")), (Names{"clumpId/", "made/"}));
    // The param becomes a path to the inner node, while the origin after "^" is a node of the
    // outer graph.
    EXPECT_EQ(overwrites(result.at("comp")), Names{"clumpId/clump1.width^g"});
    EXPECT_TRUE(result.at("comp").reads.empty());
    // clumpId and made now come from the compound, but keep passes through it untouched and so
    // still belongs to g.
    EXPECT_EQ(incoming(result.at("after")), (Names{"clumpId<-comp", "keep<-g", "made<-comp"}));
    EXPECT_EQ(writes(result.at("outer")), (Names{"clumpId/", "made/"}));
    // Each level adds its node name in front: clump1.width inside mid becomes mid.clump1.width.
    EXPECT_EQ(overwrites(result.at("outer")), Names{"clumpId/mid.clump1.width^g"});
    EXPECT_TRUE(result.at("drop").writes.empty());
    // A compound whose output can't be found hands its input on unchanged, as a bypassed node
    // would.
    EXPECT_EQ(incoming(result.at("afterDrop")), (Names{"clumpId<-g", "keep<-g"}));
    EXPECT_EQ(overwrites(result.at("fed")), Names{"clumpId/c.width^g"});
    // Only "strands" is wired here, so no clumpId reaches the inner Clump and there is nothing to
    // overwrite. The write itself is still reported, which also shows that a definition given as
    // text is followed.
    EXPECT_TRUE(result.at("unfed").overwrites.empty());
    EXPECT_EQ(writes(result.at("unfed")), Names{"clumpId/"});
    EXPECT_TRUE(incoming(result.at("afterTop")).empty());
    // Inner nodes are not reported.
    EXPECT_EQ(result.count("clump1"), 0u);
}

// `levels` Compounds, each holding the next; the innermost holds a Clump writing "deep".
json nestedCompounds(int levels) {
    json graph =
        graphOf(json::array({node("w", "Clump", {{"width", "deep"}})}), json::array(), "w");
    // Builds from the inside out, so the numbers grow with depth: for two levels, c2 wraps w first
    // and c1 then wraps c2. The outermost node is therefore c1 at any depth.
    for (int level = levels; level >= 1; --level) {
        json compound =
            node("c" + std::to_string(level), "Compound", {{"definition", definition(graph)}});
        graph =
            graphOf(json::array({std::move(compound)}), json::array(), "c" + std::to_string(level));
    }
    return graph;
}

// With 17 levels the Clump lies one level too deep. The walk stops without an error, and c1 simply
// shows no writes.
TEST(ChannelFlow, CompoundsAreFollowedSixteenLevelsDeep) {
    EXPECT_EQ(writes(flow(nestedCompounds(16)).at("c1")), Names{"deep/"});
    EXPECT_TRUE(flow(nestedCompounds(17)).at("c1").writes.empty());
}

// The walk starts at A and goes up to B, whose own input leads back to A. That last step is cut,
// so B gets nothing, while A still receives b from B.
TEST(ChannelFlow, ACycleIsCutWhereTheWalkEnteredIt) {
    const auto result = flow(graphOf(
        json::array({node("A", "Clump", {{"width", "a"}}), node("B", "Clump", {{"width", "b"}})}),
        json::array({link("A", "B"), link("B", "A")})));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(incoming(result.at("A")), Names{"b<-B"});
    EXPECT_TRUE(incoming(result.at("B")).empty());
}

// Records are keyed by name, so two nodes called "a" leave one record, that of the later one.
TEST(ChannelFlow, ALaterNodeOfTheSameNameReplacesTheFirst) {
    const auto result = flow(graphOf(json::array(
        {node("a", "Clump", {{"width", "first"}}), node("a", "Clump", {{"width", "second"}})})));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(writes(result.at("a")), Names{"second/width"});
}

// Compares the whole text, so key order and spacing count too: JSON objects write their keys
// sorted, which puts "incoming" first and "writes" last. Empty arrays are written out, not
// dropped.
TEST(ChannelFlow, TheReportListsFourArraysPerNode) {
    const std::string report = channelFlowReport(
        graphOf(json::array({node("g", "Guides"),
                             node("n", "Noise", {{"useMask", true}, {"mask", "clumpId"}})}),
                json::array({link("g", "n")}))
            .dump(),
        {"clumpId"});
    EXPECT_EQ(report,
              R"({"g":{"incoming":[],"overwrites":[],"reads":[],"writes":[{"extends":false,)"
              R"("name":"clumpId","param":""}]},"n":{"incoming":[{"name":"clumpId","node":"g"}],)"
              R"("overwrites":[],"reads":[{"name":"clumpId","node":"g","optional":false,)"
              R"("param":"mask","reaches":true}],"writes":[]}})");
}

// A node type whose params "p0" .. "p<n-1>" each show only while the next is "on"; the last is
// "off" unless `lastOn`.
std::vector<ParamSpec> showChain(int n, bool lastOn) {
    std::vector<ParamSpec> specs;
    for (int i = 0; i < n; ++i) {
        ParamSpec spec("p" + std::to_string(i), std::string(i + 1 == n && !lastOn ? "off" : "on"));
        // The last param gets no rule, as there is no next one to depend on. For showChain(3,
        // false), p0 waits for p1, p1 waits for p2, and p2 holds "off", which hides p1 and through
        // it p0.
        if (i + 1 < n)
            spec = std::move(spec).showWhen("p" + std::to_string(i + 1), {"on"});
        specs.push_back(std::move(spec));
    }
    return specs;
}

// A chain of n params has n - 1 conditions. With ten, the ninth (p8 against p9) still counts, so
// p9 being "off" hides p0. With eleven, the tenth (p9 against p10) is no longer looked at, and p0
// shows whether p10 is "on" or "off".
TEST(ChannelFlow, ShowRulesFollowAChainOfAtMostNineParams) {
    struct Case {
        int params;
        bool lastOn;
        bool shown;
    };
    // p0 is checked against p1, p1 against p2 ...: with ten params the last condition is the
    // tenth and is cut.
    const Case cases[] = {{2, false, false},
                          {2, true, true},
                          {10, false, false},
                          {11, false, true},
                          {11, true, true}};
    for (const Case& c : cases) {
        const std::vector<ParamSpec> specs = showChain(c.params, c.lastOn);
        testkit::TestOperator op("Chain", {}, {}, specs);
        // The conditions are checked against the operator's values, so the defaults have to be
        // stored in it first.
        for (const ParamSpec& spec : specs)
            op.params().set(spec.name, spec.defaultValue);
        EXPECT_EQ(detail::paramShown(op, specs, specs[0], 0), c.shown) << c.params;
    }
    // A rule that points to a param the type doesn't have hides nothing.
    const ParamSpec orphan = ParamSpec("x", 1.0).showWhen("missing", {"1"});
    testkit::TestOperator none("Orphan", {}, {}, {orphan});
    EXPECT_TRUE(detail::paramShown(none, {orphan}, orphan, 0));
    // An empty list of values can't be matched, so this param stays hidden whatever x holds.
    const ParamSpec never = ParamSpec("x", 1.0).showWhen("x", {});
    EXPECT_FALSE(detail::paramShown(none, {never}, never, 0));
}

TEST(ChannelFlow, ShowRulesCompareValuesAsText) {
    struct Case {
        ParamValue value;
        const char* text;
    };
    // A whole number stored as a double keeps its ".0", so a show rule has to list "2.0" and not
    // "2". Vectors, ramps and maps have no text form and give an empty string, as a null pointer
    // does.
    const Case cases[] = {{true, "true"},       {false, "false"}, {-12LL, "-12"},
                          {0.5, "0.5"},         {2.0, "2.0"},     {std::string("mode"), "mode"},
                          {Vec3f{1, 2, 3}, ""}, {Ramp(1.0f), ""}, {MapRef{}, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(detail::paramValueText(&c.value), c.text) << c.text;
    EXPECT_EQ(detail::paramValueText(nullptr), "");
}

// A definition may be an object or text that parses to one. Text that doesn't parse, another JSON
// kind, a missing key and params that aren't an object all give null instead of throwing.
TEST(ChannelFlow, DefinitionsAreObjectsOrNothing) {
    struct Case {
        json params;
        json expected;
    };
    const Case cases[] = {
        {json{{"definition", {{"graph", json::object()}}}}, json{{"graph", json::object()}}},
        {json{{"definition", R"({"a": 1})"}}, json{{"a", 1}}},
        {json{{"definition", "not json"}}, nullptr},
        {json{{"definition", json::array()}}, nullptr},
        {json{{"other", 1}}, nullptr},
        {json::array(), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::definitionObject(c.params), c.expected) << c.params.dump();
}

} // namespace
} // namespace velloran
