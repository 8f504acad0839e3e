/*
 * Feeds JSON texts to parseNodeFile and checks what comes back: for a broken file the exact
 * message of the error thrown, for a good one the normalised JSON text. The helpers build these
 * texts by joining strings, compound() going through header(), so a row states little more than
 * the part under test. Results are compared as text or as ordered JSON, so the order of keys
 * counts as well as their values. The last test does the same with fixture files on disk and needs
 * the data folder's path as a macro at compile time.
 */
#include "graph/parseNodeFile.h"

#include "GraphTestOperators.h"
#include "strands/readTextFile.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using Json = nlohmann::ordered_json;

// The parsed text is thrown away, since the tests that call this look at the message alone.
std::string errorOf(const std::string& text) {
    return thrownMessage([&] { parseNodeFile(text); });
}

// A good header, then the rest of the members.
std::string header(const std::string& rest) {
    // The raw string leaves the JSON object open after "label" and the final "}" closes it, so
    // rest must be empty or start with a comma: `,"size":0` gives {..."label":"Node","size":0}.
    return R"({"vlnode":1,"id":"t.node","version":1,"label":"Node")" + rest + "}";
}

// A compound of an Input and a Clump node with these "params" entries.
std::string compound(const std::string& params, const std::string& extra = {}) {
    // params goes between the brackets as it stands, so several entries need their own commas and
    // an empty string gives an empty list. extra lands behind the graph and must start with a
    // comma. The graph's output is "clump", the second node in the list.
    return header(
        R"(,"inputs":[{"name":"strands"}],"params":[)" + params +
        R"(],"graph":{"nodes":[{"name":"in","type":"Input"},{"name":"clump","type":"Clump"}],"output":"clump"})" +
        extra);
}

// The param's name is always "amount", so joining two of these makes a duplicate name. The text is
// not escaped and must hold no quotes.
std::string target(const std::string& text) {
    return R"({"name":"amount","target":")" + text + "\"}";
}

// Many rows break more than one rule, which pins the order of the checks. {"vlnode":2} also lacks
// an id, yet the format message must come first; an empty "id" is reported before the missing
// version and label. Moving a check in the parser can therefore change the message of a row that
// seems unrelated.
TEST(ParseNodeFile, ReportsTheFirstProblemOfAFile) {
    // Ends inside an open quote and bracket; a row adds the refused target and "')" to complete
    // the message.
    const std::string targetRule = "\"target\" must name an inner node's param as node.param ('";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "the node file is not valid JSON"},
        {"{\"vlnode\":1,}", "the node file is not valid JSON"},
        {"[]", "the node file is not a JSON object"},
        {"{}", "not a node file: it has no \"vlnode\" format number"},
        {R"({"vlnode":1.0})", "\"vlnode\" must be a whole number from 1"},
        {R"({"vlnode":1e0})", "\"vlnode\" must be a whole number from 1"},
        {R"({"vlnode":0})", "\"vlnode\" must be a whole number from 1"},
        {R"({"vlnode":-1})", "\"vlnode\" must be a whole number from 1"},
        {R"({"vlnode":"1"})", "\"vlnode\" must be a whole number from 1"},
        {R"({"vlnode":2})",
         "the node file is of format 2, newer than this Velloran reads (1): update Velloran to use "
         "it"},
        {R"({"vlnode":1,"id":7})", "the node file needs an \"id\" (text)"},
        {R"({"vlnode":1,"id":""})", "a node needs an id (like \"yourname.soft_frizz\")"},
        {R"({"vlnode":1,"id":"t.node","label":"Node","script":"per point { }"})",
         "\"version\" must be a whole number from 1"},
        {R"({"vlnode":1,"id":"t.node","version":1.0})",
         "\"version\" must be a whole number from 1"},
        {R"({"vlnode":1,"id":"t.node","version":1,"label":"   "})",
         "the node file needs a \"label\" (the name the menus show)"},
        {R"({"vlnode":1,"id":"t.node","version":1,"label":null})",
         "the node file needs a \"label\" (the name the menus show)"},
        {R"({"vlnode":1,"id":"t.node","version":1,"label":3})", "\"label\" must be text"},
        {header(R"(,"icon":[])"), "\"icon\" must be text"},
        {header(R"(,"size":0)"), "\"size\" must be above 0"},
        {header(R"(,"size":"x")"), "\"size\" must be a number"},
        {header(R"(,"script":"per point { }","graph":{})"),
         "a node file holds a \"graph\" (a compound node) or a \"script\" (a script node), not "
         "both"},
        {header(""), "the node file needs a \"graph\" (an object)"},
        {header(R"(,"inputs":5)"), "inputs: the definition's inputs are not a list"},
        {header(R"(,"inputs":[{"name":"a"},{"name":"a"}])"), "inputs: two are named 'a'"},
        {header(R"(,"graph":{"nodes":{}})"), "graph: needs \"nodes\" (a list)"},
        {header(R"(,"graph":{"nodes":[]},"params":{})"), "\"params\" must be a list"},
        {compound("3"), "params[0]: must be an object"},
        {compound(R"({"name":"2x","target":"clump.amount"})"),
         "params[0]: \"name\" must be a word of letters, digits and _ ('2x')"},
        {compound(R"({"name":"repeat","target":"clump.amount"})"),
         "params[0]: the name 'repeat' is taken (by the node itself or an input)"},
        {compound(R"({"name":"strands","target":"clump.amount"})"),
         "params[0]: the name 'strands' is taken (by the node itself or an input)"},
        {compound(target("clump.amount") + "," + target("clump.width")),
         "params[1]: two params are named 'amount'"},
        {compound(target("clump")), "params[0]: " + targetRule + "clump')"},
        {compound(target(".amount")), "params[0]: " + targetRule + ".amount')"},
        {compound(target("clump.")), "params[0]: " + targetRule + "clump.')"},
        {compound(target("clump.a.b")), "params[0]: Clump node 'clump' has no param 'a.b'"},
        {compound(target("ghost.amount")), "params[0]: the graph has no node 'ghost'"},
        {compound(R"({"name":"amount","target":"clump.amount","min":"0"})"),
         "params[0]: \"min\" must be a number"},
        {compound(R"({"name":"amount","target":"clump.amount","mappable":null})"),
         "params[0]: \"mappable\" must be true or false"},
        {compound(R"({"name":"amount","target":"clump.amount","default":"x"})"),
         "params[0]: \"default\" \"x\" does not fit clump.amount"},
        {compound("", R"(,"output":3)"), "\"output\" must be an object ({\"name\", \"type\"})"},
        {compound("", R"(,"output":{"type":"Guides"})"),
         "\"output\" says Guides but the graph's output node gives Strands"},
        {header(
             R"(,"inputs":[{"name":"hair"}],"graph":{"nodes":[{"name":"in","type":"Input"}],"output":"in"})"),
         "graph: Input node 'in' stands for input 'strands', which \"inputs\" does not list"},
        {header(R"(,"graph":{"nodes":[{"name":"x","type":"NoSuchType"}]})"),
         "graph: unknown operator type 'NoSuchType'"},
        {header(R"(,"script":"  \n")"),
         "the node file needs a \"script\" (text): per point { ... }"},
    };
    // EXPECT_EQ lets the loop run on after a failure, and the streamed text tells which row it
    // was.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.text), c.message) << c.text;
}

TEST(ParseNodeFile, ScriptCompileErrorsNameTheScript) {
    const std::string message = errorOf(header(R"(,"script":"per point { P += ; }")"));
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // rest of the message, which tells what is wrong in the script, is left open.
    EXPECT_EQ(message.rfind("script: ", 0), 0u) << message;
}

TEST(ParseNodeFile, NormalisesScriptsAndCompounds) {
    // Both sides are whole texts, so spacing and key order must match too. Members the file
    // already has keep their places, and the missing ones follow as inputs, output, params,
    // writes.
    EXPECT_EQ(
        parseNodeFile(header(R"(,"size":null,"script":"per point { }")")),
        header(
            R"(,"size":null,"script":"per point { }","inputs":[{"name":"strands","type":"Strands"}],"output":{"name":"out","type":"Strands"},"params":[],"writes":[])"))
        << "a null size is no size; the four members are appended in order";

    // The param's default is written into the inner node it targets: "clump.amount" with 0.25
    // becomes "params":{"amount":0.25} on node 1, and the name pair goes to "expose".
    const Json exposed = Json::parse(parseNodeFile(
        compound(R"({"name":"amount","target":"clump.amount","default":0.25,"mappable":true})")));
    EXPECT_EQ(exposed["graph"]["nodes"][1]["params"].dump(), R"({"amount":0.25})");
    EXPECT_EQ(exposed["expose"].dump(), R"({"amount":"clump.amount"})");
    // The file names no output here, so the type comes from the graph's output node.
    EXPECT_EQ(exposed["output"].dump(), R"({"name":"out","type":"Strands"})");

    // The old "expose" entry must vanish while its key stays ahead of "graph", and the unknown
    // member "label2" must survive. The graph has no Input node and the file no "inputs", so an
    // empty list is added; unlike a script node, a compound gets no "writes".
    const Json replaced = Json::parse(parseNodeFile(header(
        R"(,"expose":{"old":"x.y"},"graph":{"nodes":[{"name":"c","type":"Clump","params":[1]}],"output":"c"},"params":[{"name":"a","target":"c.amount","default":0.5}],"label2":1)")));
    EXPECT_EQ(
        replaced.dump(),
        header(
            R"(,"expose":{"a":"c.amount"},"graph":{"nodes":[{"name":"c","type":"Clump","params":{"amount":0.5}}],"output":"c"},"params":[{"name":"a","target":"c.amount","default":0.5}],"label2":1,"inputs":[],"output":{"name":"out","type":"Strands"})"))
        << "an existing expose is replaced in place; params that are no object become one";
}

TEST(ParseNodeFile, CurvesOutputsMayBeCalledStrandsOrGuides) {
    // The Input node names input "c" in its own params; without them it would stand for "strands",
    // as the error table shows.
    const std::string curves =
        R"(,"inputs":[{"name":"c","type":"Curves"}],"graph":{"nodes":[{"name":"in","type":"Input","params":{"name":"c","type":"Curves"}}],"output":"in"})";
    // A Curves output accepts all of these type names, the empty one included, whereas calling a
    // Strands output Guides is refused in the table above.
    for (const char* type : {"Strands", "Guides", "Curves", ""})
        EXPECT_NO_THROW(
            parseNodeFile(header(curves + R"(,"output":{"name":"o","type":")" + type + "\"}")))
            << type;
    // With no "output" member the type is the graph's own, Curves.
    EXPECT_EQ(Json::parse(parseNodeFile(header(curves)))["output"]["type"], "Curves");
}

TEST(ParseNodeFile, EveryFixtureNormalisesToItsGoldenText) {
    const std::filesystem::path folder = std::filesystem::path(VELLORAN_GRAPH_TEST_DATA) / "nodes";
    int fixtures = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        // The golden files lie in the same folder but end in ".json", so this skips them.
        if (file.path().extension() != ".vlnode")
            continue;
        ++fixtures;
        std::filesystem::path golden = file.path();
        // Swaps the last extension only: a.vlnode is compared with a.normalised.json. A new
        // fixture needs such a golden file beside it.
        golden.replace_extension(".normalised.json");
        std::string expected = readTextFile(golden.string());
        // The normalised text has no newline at its end, while a text file usually does. The
        // empty() test must come first, as back() on an empty string is undefined.
        while (!expected.empty() && expected.back() == '\n')
            expected.pop_back();
        const std::string normalised = parseNodeFile(readTextFile(file.path().string()));
        EXPECT_EQ(normalised, expected) << file.path();
        // Normalised text must be a fixed point: parsing it once more may not add, move or change
        // anything.
        EXPECT_EQ(parseNodeFile(normalised), normalised) << "normalising again: " << file.path();
    }
    // Without a lower bound the test would pass on a folder with no fixtures, as the loop would
    // check nothing.
    EXPECT_GE(fixtures, 4);
}

} // namespace
} // namespace velloran
