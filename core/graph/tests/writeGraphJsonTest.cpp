#include "graph/writeGraphJson.h"

#include "CommaDecimalLocale.h"
#include "GraphTestOperators.h"
#include "graph/ParamValueJson.h"
#include "graph/readGraphJson.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace velloran {
namespace {

using nlohmann::json;

// The file's text without its final line feed.
std::string goldenDefaultGraph() {
    std::ifstream file(std::string(VELLORAN_GRAPH_TEST_DATA) + "/defaultGraph.json",
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::string golden = text.str();
    if (!golden.empty() && golden.back() == '\n')
        golden.pop_back();
    return golden;
}

std::string rewritten(const std::string& text) { return writeGraphJson(parseGraphDocument(text)); }

std::vector<std::string> namesOf(const json& list, const char* key) {
    std::vector<std::string> names;
    for (const json& element : list)
        names.push_back(element.at(key).get<std::string>());
    return names;
}

TEST(WriteGraphJson, TheDefaultGraphMatchesItsGoldenFileAndIsStable) {
    const std::string golden = goldenDefaultGraph();
    ASSERT_FALSE(golden.empty()) << "defaultGraph.json is missing";
    const std::string written = rewritten("");
    EXPECT_EQ(written, golden);
    EXPECT_EQ(rewritten(written), written);

    const json document = json::parse(written);
    EXPECT_EQ(namesOf(document.at("nodes"), "name"),
              (std::vector<std::string>{"color", "guides", "interpolate", "length", "noise",
                                        "output", "resample", "scalp", "scatter", "width"}));
    EXPECT_EQ(
        namesOf(document.at("connections"), "to"),
        (std::vector<std::string>{"color", "interpolate", "interpolate", "interpolate", "length",
                                  "noise", "output", "resample", "scatter", "width"}));
    EXPECT_EQ(namesOf(document.at("connections"), "from"),
              (std::vector<std::string>{"noise", "scatter", "guides", "scalp", "interpolate",
                                        "length", "resample", "width", "scalp", "color"}));
    for (const json& node : document.at("nodes"))
        EXPECT_EQ(node.at("version"), 1) << node.at("name");
}

TEST(WriteGraphJson, TextsAreTheSameUnderACommaDecimalLocale) {
    const testkit::CommaDecimalLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    const std::string golden = goldenDefaultGraph();
    EXPECT_EQ(rewritten(golden), golden);
    EXPECT_NE(golden.find("\"trimMax\": 0.2,"), std::string::npos);
}

TEST(WriteGraphJson, OptionalKeysAppearOnlyWhenTheyCarrySomething) {
    const std::string text = R"({"output": "b", "backdrops": [{"title": "hair"}], "nodes": [
        {"name": "b", "type": "Clump", "bypass": true, "evaluation": "viewportOnly",
         "paramInputs": ["amount"], "paramControls": {"amount": "ctl"}, "ui": {"x": 10}},
        {"name": "a", "type": "Noise", "evaluation": "always", "version": 1},
        {"name": "v", "type": "Value"}],
        "connections": [{"from": "a", "to": "b", "input": "strands"},
                        {"from": "v", "to": "b", "input": "amount"}]})";
    const json document = json::parse(rewritten(text));
    const json& a = document.at("nodes").at(0);
    const json& b = document.at("nodes").at(1);
    EXPECT_EQ(a.at("name"), "a");
    for (const char* key : {"bypass", "evaluation", "paramInputs", "paramControls", "ui"})
        EXPECT_FALSE(a.contains(key)) << key;
    EXPECT_EQ(b.at("bypass"), true);
    EXPECT_EQ(b.at("evaluation"), "viewportOnly");
    EXPECT_EQ(b.at("paramInputs"), json::array({"amount"}));
    EXPECT_EQ(b.at("paramControls").dump(), R"({"amount":"ctl"})");
    EXPECT_EQ(b.at("ui").dump(), R"({"x":10.0,"y":0.0})");
    EXPECT_EQ(b.at("version"), 1);
    EXPECT_EQ(b.at("params").at("width"), "");
    EXPECT_EQ(b.at("params").at("affect"), 1.0);
    EXPECT_EQ(document.at("backdrops").dump(), R"([{"title":"hair"}])");
    EXPECT_EQ(
        document.at("connections").dump(),
        R"([{"from":"a","input":"strands","to":"b"},{"from":"v","input":"amount","to":"b"}])");
    EXPECT_EQ(document.at("output"), "b");
    EXPECT_EQ(document.at("version"), 1);
}

TEST(WriteGraphJson, KeysFollowByteOrderAtEveryLevel) {
    const std::string written = rewritten(R"({"output": "a", "backdrops": [1],
        "nodes": [{"name": "a", "type": "Clump", "bypass": true, "evaluation": "renderOnly",
                   "paramInputs": ["amount"], "paramControls": {"amount": "c"}, "ui": {}}]})");
    const std::vector<std::string> inOrder = {
        "\"backdrops\"",     "\"connections\"",  "\"nodes\"",
        "\"bypass\"",        "\"evaluation\"",   "\"name\"",
        "\"paramControls\"", "\"paramInputs\"",  "\"params\"",
        "\"type\"",          "\"ui\"",           "\"version\": 1\n",
        "\"output\"",        "\"version\": 1\n}"};
    std::size_t at = 0;
    for (const std::string& key : inOrder) {
        const std::size_t found = written.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " after " << at << "\n" << written;
        at = found + 1;
    }
}

TEST(WriteGraphJson, ParamsKeepEveryValueAndDefinitionsStayInline) {
    const std::string text = R"({"output": "c", "nodes": [
        {"name": "c", "type": "Compound", "params": {"mine": 2.7,
         "definition": {"inputs": [{"name": "strands"}], "graph": {"output": "x"}}}},
        {"name": "d", "type": "Compound", "params": {"definition": "not json {"}},
        {"name": "n", "type": "Noise", "params": {"amount": 0.5, "unknown": [1, 2, 3]}}]})";
    const std::string written = rewritten(text);
    EXPECT_EQ(rewritten(written), written);
    const json document = json::parse(written);
    const json& c = document.at("nodes").at(0).at("params");
    EXPECT_EQ(c.at("definition").dump(),
              R"({"graph":{"output":"x"},"inputs":[{"name":"strands"}]})");
    EXPECT_EQ(c.at("mine"), 2.7);
    EXPECT_EQ(document.at("nodes").at(1).at("params").at("definition"), "not json {");
    const json& n = document.at("nodes").at(2).at("params");
    EXPECT_EQ(n.at("unknown").dump(), "[1.0,2.0,3.0]");
    EXPECT_EQ(n.at("mask"), "noiseMask");
    EXPECT_EQ(n.at("seed"), 0);
}

TEST(WriteGraphJson, ANonFiniteParamIsWrittenNullAndReadsBackAsItsDefault) {
    GraphDocument document =
        parseGraphDocument(R"({"output": "n", "nodes": [{"name": "n", "type": "Noise"}]})");
    Operator& noise = document.graph.nodeOperator(document.nodeId("n"));
    noise.params().set("amount", std::numeric_limits<double>::quiet_NaN());
    noise.params().set("seed", 4LL);
    noise.params().set("unknown", std::numeric_limits<double>::infinity());
    noise.params().set("direction", Vec3f{std::numeric_limits<float>::quiet_NaN(), 2.0f, 3.0f});
    const std::string written = writeGraphJson(document);
    EXPECT_NE(written.find("\"amount\": null"), std::string::npos) << written;
    EXPECT_NE(written.find("\"unknown\": null"), std::string::npos) << written;

    const GraphDocument reread = parseGraphDocument(written);
    const Operator& back = reread.graph.nodeOperatorConst(reread.nodeId("n"));
    EXPECT_EQ(std::get<double>(back.params().values.at("amount")), 0.1);
    EXPECT_EQ(std::get<long long>(back.params().values.at("seed")), 4);
    EXPECT_FALSE(back.params().has("unknown"));
    EXPECT_FALSE(back.params().has("direction"));
}

TEST(WriteGraphJson, UnnamedNodesAndOutputsAreLeftOut) {
    GraphDocument document;
    const uint32_t named = document.graph.addNode("Clump");
    const uint32_t hidden = document.graph.addNode("Clump");
    document.graph.connect(hidden, named, 0);
    document.nodeIds["kept"] = named;
    document.output = hidden;
    document.backdrops = R"({"not": "a list"})";
    const json written = json::parse(writeGraphJson(document));
    EXPECT_EQ(written.at("nodes").size(), 1u);
    EXPECT_EQ(written.at("connections").dump(), R"([{"from":"","input":"strands","to":"kept"}])");
    EXPECT_EQ(written.at("output"), "");
    EXPECT_FALSE(written.contains("backdrops"));
    EXPECT_EQ(graphtest::thrownMessage([&] { parseGraphDocument(written.dump()); }),
              "unknown node ''");
}

TEST(WriteGraphJson, NonZeroOutputsAreNamed) {
    const json written = json::parse(rewritten(R"({"output": "b", "nodes": [
        {"name": "s", "type": "Split"}, {"name": "b", "type": "Interpolate"}],
        "connections": [{"from": "s", "output": "guides", "to": "b", "input": "guides"},
                        {"from": "s", "output": "out", "to": "b", "input": "strands"}]})"));
    EXPECT_EQ(written.at("connections").dump(),
              R"([{"from":"s","input":"strands","to":"b"},)"
              R"({"from":"s","input":"guides","output":"guides","to":"b"}])");
}

TEST(WriteGraphJson, TheLayoutIsTheJsonLibrarysOwn) {
    GraphDocument document = parseGraphDocument(R"({"output": "q\"uote", "backdrops": [{"a": [],
        "b": {}, "c": [1, {"d": "\u00e9"}]}], "nodes": [
        {"name": "q\"uote", "type": "Clump", "ui": {"x": -1.5e-7, "y": 1e21}},
        {"name": "tab\tbell\u0007", "type": "Compound", "params": {"definition": {"inputs": [],
            "graph": {"nodes": [], "note": "h\u00e4r \\ \/"}}, "ramp": [[0, 1], [0.5, 0.25]],
            "linear": {"keys": [[0, 0]], "linear": true}, "map": {"colorSet": "Cd", "max": 3},
            "v": [1, -2.5, 1e-3], "big": 123456789012, "neg": -3.0, "t": true, "empty": ""}}],
        "connections": [{"from": "tab\tbell\u0007", "to": "q\"uote", "input": "strands"}]})");
    Operator& clump = document.graph.nodeOperator(document.nodeId("q\"uote"));
    clump.params().set("nan", std::numeric_limits<double>::quiet_NaN());
    clump.params().set("inf", -std::numeric_limits<double>::infinity());
    clump.params().set("\x7F", 0.1);
    const std::string written = writeGraphJson(document);
    EXPECT_EQ(json::parse(written).dump(2), written);
}

// A linear ramp of two keys.
Ramp linearRamp() {
    Ramp ramp;
    ramp.keys = {RampKey{0.0f, 1.0f}, RampKey{0.5f, 0.1f}};
    ramp.linear = true;
    return ramp;
}

TEST(WriteGraphJson, StreamedValuesAreTheirJsonForms) {
    const std::vector<ParamValue> values = {true,
                                            -7LL,
                                            0.2,
                                            std::string("x\ny"),
                                            Vec3f{0.2f, -1.0f, 3.5f},
                                            Ramp(0.3f),
                                            linearRamp(),
                                            MapRef{MapSource::guide, "layer", 2, -1.0f, 2.0f, {}}};
    GraphDocument document =
        parseGraphDocument(R"({"output": "n", "nodes": [{"name": "n", "type": "Output"}]})");
    Operator& op = document.graph.nodeOperator(document.nodeId("n"));
    for (std::size_t i = 0; i < values.size(); ++i)
        op.params().set("v" + std::to_string(i), values[i]);
    const json params = json::parse(writeGraphJson(document)).at("nodes").at(0).at("params");
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(params.at("v" + std::to_string(i)), writeParamValue(values[i])) << i;
}

TEST(WriteGraphJson, TextThatIsNotUtf8FailsInTheLibrary) {
    GraphDocument document =
        parseGraphDocument(R"({"output": "b", "nodes": [{"name": "b", "type": "Clump"}]})");
    document.graph.nodeOperator(document.nodeId("b")).params().set("width", std::string("\xFF"));
    EXPECT_THROW(writeGraphJson(document), json::exception);
}

} // namespace
} // namespace velloran
