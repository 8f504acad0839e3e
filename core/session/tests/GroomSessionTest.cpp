/*
 * Checks how a session takes in the sections of a groom, such as graph, flow, correctives, guides,
 * sculpts, scalps and maps, and what it keeps when one is set again. At construction an unreadable
 * section throws; in a setter it empties the section and leaves an entry in sectionErrors, except
 * for the graph, whose setter throws and leaves the state as it was. Equal data must not be read
 * again or cause new work, which the tests see from unchanged pointers, revisions and run
 * counters. strandRuns is a counter shared by the tests, so it is compared with a value taken just
 * before.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "graph/GraphError.h"
#include "graph/readGraphJson.h"
#include "graph/writeGraphJson.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

using sessiontest::chainText;

// The smallest groom used here that opens without error. Tests change one section of it, so a
// failure can be traced to that section.
GroomData chainGroom() { return sessiontest::groomOf(chainText()); }

// Returns the message of the error thrown by the constructor. The groom is taken by value, so a
// caller can pass the same one twice, once for the check and once for the failure text. "no
// failure" begins with none of the section prefixes, so a construction that succeeds fails the
// check.
std::string constructionFailure(GroomData groom) {
    try {
        GroomSession session(std::move(groom));
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}

TEST(GroomSession, ASectionThatCannotBeReadFailsTheConstructionWithItsMessage) {
    GroomData flow = chainGroom();
    flow.flow = "{";
    // rfind with position 0 can match at the start alone, so the result is 0 exactly when the
    // message begins with the prefix, whatever the JSON library says after it.
    EXPECT_EQ(constructionFailure(flow).rfind("flow: ", 0), 0u) << constructionFailure(flow);
    GroomData correctives = chainGroom();
    correctives.correctives = "[";
    EXPECT_EQ(constructionFailure(correctives).rfind("correctives: ", 0), 0u)
        << constructionFailure(correctives);
    GroomData sculpts = chainGroom();
    // Valid JSON, but an array where an object is expected: the shape is refused, not the syntax.
    sculpts.sculpts = "[]";
    EXPECT_EQ(constructionFailure(sculpts).rfind("sculptData: ", 0), 0u)
        << constructionFailure(sculpts);
    GroomData graph = chainGroom();
    // The text parses, but no node type "Nope" exists, so the error is a GraphError and not a
    // section message.
    graph.graph = "{\"nodes\":[{\"name\":\"a\",\"type\":\"Nope\"}],\"output\":\"a\"}";
    EXPECT_THROW(GroomSession{graph}, GraphError);
}

TEST(GroomSession, ABadSectionTextEmptiesTheSectionAndKeepsTextAndError) {
    GroomSession session(chainGroom());
    session.setFlowData("{");
    EXPECT_TRUE(session.flow().empty());
    // The unreadable text stays in the groom as it was given, even though the flow read from it is
    // empty.
    EXPECT_EQ(session.groom().flow, "{");
    ASSERT_EQ(session.sectionErrors().size(), 1u);
    // Two prefixes follow each other: "flowData: " names the section in the error list and "flow:
    // " begins the reader's own message, as seen at construction.
    EXPECT_EQ(session.sectionErrors()[0].rfind("flowData: flow: ", 0), 0u)
        << session.sectionErrors()[0];

    const uint64_t revision = session.correctivesRevision();
    session.setCorrectiveData("not json");
    // The revision rises although the correctives were empty before and are empty after, so it
    // counts a change of text rather than a change of content.
    EXPECT_EQ(session.correctivesRevision(), revision + 1);
    EXPECT_TRUE(session.correctives().layers.empty());
    ASSERT_EQ(session.sectionErrors().size(), 2u);
    EXPECT_EQ(session.sectionErrors()[1].rfind("correctiveData: correctives: ", 0), 0u)
        << session.sectionErrors()[1];

    session.setPartData("[");
    // The part text was set last and yet its error comes first: the list follows a fixed order of
    // sections, not the order of the calls.
    EXPECT_EQ(session.sectionErrors()[0].rfind("partData: ", 0), 0u) << "errors in section order";
    // An empty text is a good text for these sections, so setting it removes their errors one by
    // one.
    session.setFlowData("");
    session.setCorrectiveData("");
    session.setPartData("");
    EXPECT_TRUE(session.sectionErrors().empty()) << "a good text clears the error";
}

TEST(GroomSession, TheSameGraphTextKeepsTheDocumentAndABrokenOneChangesNothing) {
    GroomSession session(chainGroom());
    const GraphDocument* document = session.document();
    const GraphDocument* live = session.liveGraph();
    // Text equal to the one held is recognised, so both the document and the live graph stay the
    // same objects and pointers to them remain valid.
    session.setGraphText(chainText());
    EXPECT_EQ(session.document(), document);
    EXPECT_EQ(session.liveGraph(), live);

    // The new text has to be read completely before anything is replaced. Otherwise the throw
    // would leave the session with a new text and an old document, or with no graph.
    EXPECT_THROW(session.setGraphText("{\"nodes\":[{\"name\":\"a\",\"type\":\"Nope\"}]}"),
                 GraphError);
    EXPECT_EQ(session.document(), document);
    EXPECT_EQ(session.liveGraph(), live);
    EXPECT_EQ(session.groom().graph, chainText());

    // A changed offset on the second node is enough to make a new document.
    session.setGraphText(chainText("{}", 1.0));
    EXPECT_NE(session.document(), document);
    EXPECT_EQ(session.groom().graph, chainText("{}", 1.0));
}

TEST(GroomSession, ANewGraphTextReusesTheResultsOfUnchangedNodes) {
    GroomSession session(chainGroom());
    session.evaluateFrame({});
    // Read after the first evaluation, so any later rise means that "a" ran once more.
    const int runs = sessiontest::strandRuns.load();
    session.setGraphText(chainText("{}", 2.0));
    const EvaluationResult& result = session.evaluateFrame({});
    ASSERT_NE(result.strands, nullptr);
    // The source puts the point at x = 0 and the second node moves it by 2, so 2 shows that the
    // changed node did run, while the unchanged counter shows that "a" did not.
    EXPECT_EQ(result.strands->strandPoints(0)->x, 2.0f);
    EXPECT_EQ(sessiontest::strandRuns.load(), runs) << "the unchanged source ran again";
}

// "a" (SessionTestStrands) and 999 SessionTestOffset nodes after it, each moving by 0.25 and the
// last by `last`, named beyond ASCII and placed on the canvas.
std::string longChainText(double last) {
    nlohmann::json nodes = nlohmann::json::array(
        {{{"name", "a"}, {"type", "SessionTestStrands"}, {"ui", {{"x", 0.5}, {"y", -1}}}}});
    nlohmann::json connections = nlohmann::json::array();
    std::string previous = "a";
    // i runs from 1 to 999 and links each node to the one before it, giving 1000 nodes with "a"
    // and 999 connections. Node 999 takes `last`, so two texts with different `last` values differ
    // in that one parameter.
    for (int i = 1; i < 1000; ++i) {
        const std::string name = "d\u00e9cal\u00e9 " + std::to_string(i);
        nodes.push_back({{"name", name},
                         {"type", "SessionTestOffset"},
                         {"params", {{"dx", i == 999 ? last : 0.25}}},
                         {"ui", {{"x", 240.5 * i}, {"y", i % 7}}}});
        connections.push_back({{"from", previous}, {"to", name}, {"input", "strands"}});
        previous = name;
    }
    return nlohmann::json{{"nodes", nodes}, {"connections", connections}, {"output", previous}}
        .dump();
}

TEST(GroomSession, ALargeGraphTextGivesWhatTheJsonLibrarysReadingOfItGives) {
    GroomSession session(sessiontest::groomOf(longChainText(0.25)));
    // Evaluated before the text changes, so that there are results for the unchanged nodes to be
    // reused.
    session.evaluateFrame({});
    const std::string text = longChainText(0.5);
    session.setGraphText(text);
    // The reference result: the whole text is parsed by the JSON library and written back. However
    // setGraphText reads the text, its document and live graph must write out the same, including
    // names beyond ASCII and canvas positions.
    const std::string read = writeGraphJson(readGraphJson(nlohmann::json::parse(text)));
    // Compared inside EXPECT_TRUE, which keeps two texts of 1000 nodes out of a failure message.
    EXPECT_TRUE(writeGraphJson(*session.document()) == read);
    EXPECT_TRUE(writeGraphJson(*session.liveGraph()) == read);
    const int runs = sessiontest::strandRuns.load();
    const EvaluationResult& result = session.evaluateFrame({});
    ASSERT_NE(result.strands, nullptr);
    // 998 nodes move by 0.25 and the last by 0.5: 249.5 + 0.5 = 250. Quarters and halves are exact
    // in a float, so an exact comparison holds even after 999 additions.
    EXPECT_EQ(result.strands->strandPoints(0)->x, 998 * 0.25f + 0.5f);
    EXPECT_EQ(sessiontest::strandRuns.load(), runs) << "the unchanged source ran again";

    // Back to the first text: the document a session opened on it reads.
    session.setGraphText(longChainText(0.25));
    const GroomSession opened(sessiontest::groomOf(longChainText(0.25)));
    EXPECT_TRUE(writeGraphJson(*session.document()) == writeGraphJson(*opened.document()));
    // All 999 offsets are 0.25 again, which gives 249.75. A result left over from the second text
    // would give 250.
    EXPECT_EQ(session.evaluateFrame({}).strands->strandPoints(0)->x, 999 * 0.25f);
}

TEST(GroomSession, BlankGuideDataGivesNoHierarchyAtOpeningAndTheEmptyOneWhenSet) {
    GroomData groom = chainGroom();
    // Whitespace alone counts as no guide data when a session opens, so the pointer is null and no
    // error is noted.
    groom.hierarchy = " \t\r\n";
    GroomSession session(std::move(groom));
    EXPECT_EQ(session.hierarchy(), nullptr);
    EXPECT_TRUE(session.sectionErrors().empty());

    // The same kind of text given to the setter yields an empty hierarchy instead of null. Callers
    // can thus tell "set to nothing" from "not there".
    session.setGuideData(" ");
    ASSERT_NE(session.hierarchy(), nullptr);
    EXPECT_TRUE(session.hierarchy()->guides.empty());
    EXPECT_TRUE(session.sectionErrors().empty());

    const uint64_t revision = session.hierarchyRevision();
    // Unreadable text gives null, not the empty hierarchy, and still raises the revision by one.
    session.setGuideData("{");
    EXPECT_EQ(session.hierarchy(), nullptr);
    EXPECT_EQ(session.hierarchyRevision(), revision + 1);
    ASSERT_EQ(session.sectionErrors().size(), 1u);
    EXPECT_EQ(session.sectionErrors()[0].rfind("guideData: ", 0), 0u);

    auto given = std::make_shared<GuideHierarchy>();
    // A hierarchy given as an object replaces the text as the source, so the old text and its
    // error are both dropped.
    session.setHierarchy(given);
    EXPECT_EQ(session.hierarchy(), given);
    EXPECT_TRUE(session.groom().hierarchy.empty()) << "the text is stale";
    EXPECT_TRUE(session.sectionErrors().empty());
}

TEST(GroomSession, AnEqualSectionTextIsNeitherReadNorBlendedAgain) {
    GroomData groom = chainGroom();
    groom.scalp = sessiontest::squareScalp();
    GroomSession session(std::move(groom));
    auto hierarchy = std::make_shared<GuideHierarchy>();
    // A group with one guide of two points gives the corrective layer something to act on; its
    // offset list holds six numbers, three for each of the two points.
    hierarchy->addGuide(hierarchy->addGroup("g", 0), {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}}, {}, 1);
    session.setHierarchy(hierarchy);
    const std::string parts =
        R"({"parts":[{"name":"p","points":[[0,0.2,0.2],[0,0.5,0.2],[1,0.3,0.3]]}]})";
    const std::string flow = R"({"pins":[{"face":1,"u":0.25,"v":0.5,"dir":[1,0,0]}]})";
    const std::string correctives =
        R"({"layers":[{"name":"fix","time":1,"offsets":{"1":[0,0,0,1,0,0]}}]})";
    session.setPartData(parts);
    session.setFlowData(flow);
    session.setCorrectiveData(correctives);
    // If a text could not be read, its section would be empty, and comparing storage addresses
    // below would prove nothing.
    ASSERT_EQ(session.sectionErrors(), std::vector<std::string>{});
    std::vector<std::string> warnings;
    std::vector<SessionMessage> messages;
    // Blends the correctives into the active hierarchy, which is read below. The call is repeated
    // after the same texts are set again, since the blending takes place here and not in the
    // setters.
    session.prepareInputs(1.0, warnings, messages);
    // A section read again lands in new storage.
    const void* partStorage = session.parts().parts.data();
    const void* pinStorage = session.flow().pins.data();
    const void* layerStorage = session.correctives().layers.data();
    const uint64_t revision = session.correctivesRevision();
    // The pointer is held as well as compared, so the hierarchy stays alive and a newly blended
    // one can't turn up at the same address.
    const auto active = session.activeHierarchy();
    ASSERT_NE(active, nullptr);

    session.setPartData(parts);
    session.setFlowData(flow);
    session.setCorrectiveData(correctives);
    session.prepareInputs(1.0, warnings, messages);
    EXPECT_EQ(session.parts().parts.data(), partStorage) << "the part text was read again";
    EXPECT_EQ(session.flow().pins.data(), pinStorage) << "the flow text was read again";
    EXPECT_EQ(session.correctives().layers.data(), layerStorage)
        << "the corrective text was read again";
    EXPECT_EQ(session.correctivesRevision(), revision);
    EXPECT_EQ(session.activeHierarchy(), active) << "the correctives were blended again";
}

TEST(GroomSession, ChangingOneSculptNodeKeepsTheSharedEditsOfTheOthers) {
    GroomSession session(chainGroom());
    session.setSculptData(
        R"({"one":{"guides":{"1":[0.5,0.1,0,1]}},"two":{"guides":{"2":[0.5,0.2,0,1]}}})");
    ASSERT_EQ(session.sculptEdits().size(), 2u) << "sculpt text not read";
    const auto one = session.sculptNodeEdits("one");
    const auto two = session.sculptNodeEdits("two");
    ASSERT_NE(one, nullptr);
    const uint64_t shot = session.shotRevision();
    // The text differs from the first in the second guide's 0.2, now 0.3. Edits are compared node
    // by node, so "one" keeps its shared object and "two" gets a new one.
    session.setSculptData(
        R"({"one":{"guides":{"1":[0.5,0.1,0,1]}},"two":{"guides":{"2":[0.5,0.3,0,1]}}})");
    EXPECT_EQ(session.sculptNodeEdits("one"), one);
    EXPECT_NE(session.sculptNodeEdits("two"), two);
    // One text raises the shot revision once.
    EXPECT_EQ(session.shotRevision(), shot + 1);

    // An array instead of an object makes the section unreadable, and then the edits of all nodes
    // go, including those of "one".
    session.setSculptData("[]");
    EXPECT_TRUE(session.sculptEdits().empty());
    EXPECT_EQ(session.sculptNodeEdits("one"), nullptr);
    ASSERT_EQ(session.sectionErrors().size(), 1u);
    EXPECT_EQ(session.sectionErrors()[0].rfind("sculptData: ", 0), 0u);
}

TEST(GroomSession, AScalpOfTheSameContentKeyKeepsTheHeldMesh) {
    GroomSession session(chainGroom());
    const auto held = sessiontest::squareScalp();
    session.setScalp(held);
    // A second mesh object with the same content: the one already held stays, so whoever shares
    // that pointer sees no change.
    session.setScalp(sessiontest::squareScalp());
    EXPECT_EQ(session.groom().scalp, held);
    const auto moved = sessiontest::squareScalp(1.0f);
    // The argument changes the content and with it the key, so this mesh does replace the held
    // one.
    session.setScalp(moved);
    EXPECT_EQ(session.groom().scalp, moved);
}

TEST(GroomSession, ScalpListsAndNamedMeshesDropNullMeshesAndKeepAnEqualList) {
    GroomSession session(chainGroom());
    const auto arm = sessiontest::squareScalp();
    // An entry without a mesh is dropped on the way in, so readers of the list find meshes there
    // and no null pointers.
    session.setScalps({{"arm", arm}, {"gone", nullptr}});
    ASSERT_EQ(session.groom().scalps.size(), 1u);
    session.setScalps({{"arm", sessiontest::squareScalp()}});
    EXPECT_EQ(session.groom().scalps[0].mesh, arm) << "same names and content keys";

    session.setNamedMeshes({{"body", arm}, {"none", nullptr}});
    EXPECT_EQ(session.groom().colliders.size(), 1u);
    // Setting a null mesh under a name removes the entry with that name.
    session.setNamedMesh("body", nullptr);
    EXPECT_TRUE(session.groom().colliders.empty());
}

TEST(GroomSession, NamedMeshesKeepTheMeshGivenAndTheSameMeshesEvaluateNothing) {
    GroomSession session(chainGroom());
    const std::shared_ptr<const ScalpMesh> prop = sessiontest::squareScalp();
    session.setNamedMeshes({{"prop", prop}});
    EXPECT_EQ(session.groom().colliders.at("prop"), prop) << "the mesh itself, not a copy";
    session.evaluateFrame({});
    const uint64_t evaluations = session.nodeEvaluations();
    // The map is built anew but holds the same mesh, so the evaluation that follows finds nothing
    // changed and no node runs.
    session.setNamedMeshes({{"prop", prop}});
    session.evaluateFrame({});
    EXPECT_EQ(session.nodeEvaluations(), evaluations);
}

TEST(GroomSession, ScalpMapsSetTheCatalogueWhichTheHostCanNoLongerReplace) {
    GroomSession session(chainGroom());
    // As long as no scalp maps are set, the host's catalogue is taken over as given.
    session.setMapCatalogue({{"host", MapCatalogEntry{}}});
    EXPECT_EQ(session.groom().maps.count("host"), 1u);
    session.setScalpMapsText(R"({"density":{"kind":"texture","texture":"d.png","channels":1}})");
    EXPECT_EQ(session.groom().maps.count("density"), 1u);
    // Scalp maps now determine the catalogue, so the host's call has no effect and "host" does not
    // come back.
    session.setMapCatalogue({{"host", MapCatalogEntry{}}});
    EXPECT_EQ(session.groom().maps.count("host"), 0u);

    session.setScalpMapsText("{");
    // A text that can't be read empties the maps and the catalogue made from them: "density" is
    // gone too, and "host" is not restored.
    EXPECT_TRUE(session.scalpMaps().empty());
    EXPECT_TRUE(session.groom().maps.empty());
    ASSERT_EQ(session.sectionErrors().size(), 1u);
    EXPECT_EQ(session.sectionErrors()[0].rfind("scalpMaps: ", 0), 0u);
}

TEST(GroomSession, AnEmptyResolverFunctionRemovesTheResolver) {
    GroomSession session(chainGroom());
    session.setPathResolver([](const std::string& path) { return "/x/" + path; });
    ASSERT_NE(session.pathResolver(), nullptr);
    EXPECT_EQ((*session.pathResolver())("a"), "/x/a");
    // A default-made resolver holds no function. The session then returns a null pointer instead
    // of a pointer to an empty function, so callers need to test the pointer alone.
    session.setPathResolver(PathResolver{});
    EXPECT_EQ(session.pathResolver(), nullptr);
}

TEST(GroomSession, CachingReachesTheEvaluatedGraphsNotTheDocument) {
    GroomSession session(chainGroom());
    session.setCaching(false);
    // Document and live graph are separate copies: the switch acts on the graph that is evaluated,
    // and the document keeps its own value.
    EXPECT_FALSE(session.liveGraph()->graph.caching);
    EXPECT_TRUE(session.document()->graph.caching);
    // The new text makes a new live graph, whose caching would be on by itself. The session has to
    // remember the switch and apply it again.
    session.setGraphText(chainText("{}", 1.0));
    EXPECT_FALSE(session.liveGraph()->graph.caching) << "a new graph takes the switch";
}

} // namespace
} // namespace velloran
