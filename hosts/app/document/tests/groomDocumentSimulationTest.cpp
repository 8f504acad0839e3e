/*
 * Runs, bakes and invalidates simulations through the document and follows the results in three
 * places: the document's cache entries, the session's bakes and frames, and the cache files on
 * disk. simulate reports a bad frame in its messages, while bakeSimulation throws, and thrownBy
 * turns that into text to compare. A finished bake gives each Simulate node a file, an entry and a
 * bake in the session, which must agree with one another. The tests of stopped, failing and
 * invalidated bakes check what is left of the three. Some clear modified by hand first, so that it
 * tells what the next step alone did.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "exportGroom.h"
#include "thrownBy.h"

#include "session/GroomSession.h"
#include "simulation/BakedSimulation.h"
#include "simulation/readSimulationCache.h"
#include "simulation/simulatePresets.h"
#include "strands/frameRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace velloran::app::documenttest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The last frame the session simulated for the node; 0 when none.
int32_t lastSimulatedFrame(const GroomDocument& document, const std::string& node) {
    // Takes the end of the node's last simulated range. A node that is not listed and one without
    // ranges both give 0, so 0 cannot be told from a run that ended at frame 0.
    for (const SimulationStats& stats : document.session().simulateNodes())
        if (stats.name == node && !stats.ranges.empty())
            return stats.ranges.back().second;
    return 0;
}

// A progress callback that stops the run at once.
bool stopAtOnce(int, int) { return false; }

// A saved two-node simulation groom in the folder: Simulate1 feeding Simulate2.
std::unique_ptr<GroomDocument> twoSimulations(const TemporaryFolder& folder) {
    // The groom's path matters as much as its nodes: bakes go to a hero_sim folder beside
    // hero.groom, which is where the tests look for them.
    return documentOf(simulationGroomFile({"Simulate1", "Simulate2"}), folder.file("hero.groom"));
}

TEST(GroomDocumentSimulation, TheFrameRoundsHalfAwayFromZero) {
    struct Case {
        double frame;
        int32_t last;
    };
    for (const Case& c : {Case{12.5, 13}, Case{-12.5, -13}, Case{12.49, 12}}) {
        // The start frame of -20 lies before all three targets, so the run to -12.5 has frames to
        // simulate as well. Halves go away from zero, 12.5 to 13 and -12.5 to -13, while 12.49
        // goes down to 12.
        std::unique_ptr<GroomDocument> document =
            documentOf(simulationGroomFile({"Simulate1"}, {{"startFrame", -20}}));
        const SimulationResult run = document->simulate(c.frame);
        // Calling front is fine here although the list should be empty: the message after an
        // EXPECT is only built when the check fails, and then there is an entry.
        EXPECT_TRUE(run.messages.empty()) << c.frame << ": " << run.messages.front();
        EXPECT_EQ(lastSimulatedFrame(*document, "Simulate1"), c.last) << c.frame;
    }
}

TEST(GroomDocumentSimulation, AFrameOutsideTheIntegersRunsAndBakesNothing) {
    struct Case {
        double frame;
        std::string message;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // The last case is the narrow one: 2147483647 is the largest int32_t, and 2147483647.5 would
    // round to one above it. A check made before rounding, or a plain cast, would get it wrong.
    const Case cases[] = {
        {std::nan(""), "cannot simulate to frame nan"},
        {infinity, "cannot simulate to frame inf"},
        {-infinity, "cannot simulate to frame -inf"},
        {1e12, "cannot simulate to frame 1e+12"},
        {2147483647.5, "cannot simulate to frame 2147483647.5"},
    };
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = twoSimulations(folder);
    for (const Case& c : cases) {
        const SimulationResult run = document->simulate(c.frame);
        EXPECT_EQ(run.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(run.frames, 0);
        // The same text as from simulate, but thrown, since a bake returns its paths and has no
        // messages to fill.
        EXPECT_EQ(thrownBy([&] { document->bakeSimulation(c.frame); }), c.message);
    }
    // Checked once after all the cases: no frame was simulated, no bake folder was created, and
    // the document holds no entry and no change.
    EXPECT_EQ(lastSimulatedFrame(*document, "Simulate1"), 0);
    EXPECT_FALSE(fs::exists(folder.file("hero_sim")));
    EXPECT_TRUE(document->simCacheEntries().empty());
    EXPECT_FALSE(document->modified);
}

TEST(GroomDocumentSimulation, PresetsRefusedChangeNothing) {
    struct Case {
        std::string node;
        std::string preset;
        std::string message;
    };
    // The unknown node comes first, then a node of the wrong type, then a preset that does not
    // exist. Preset names are matched by exact case, so Default is refused although default
    // exists.
    const Case cases[] = {
        {"x", "default", "no node 'x'"},
        {"scatter", "default", "'scatter' is not a Simulate node"},
        {"Simulate1", "wet", "no Simulate preset 'wet' (default, fur)"},
        {"Simulate1", "Default", "no Simulate preset 'Default' (default, fur)"},
    };
    std::unique_ptr<GroomDocument> document = documentOf(simulationGroomFile({"Simulate1"}));
    const DocumentState before = stateOf(*document);
    for (const Case& c : cases) {
        EXPECT_EQ(document->applySimulatePreset(c.node, c.preset), c.message);
        expectState(*document, before);
    }
}

TEST(GroomDocumentSimulation, APresetSetsItsValuesAsOneStep) {
    // Goes through the list of presets itself, so a preset added later is tested without a change
    // here.
    for (const SimulatePreset& preset : simulatePresets()) {
        SCOPED_TRACE(preset.name);
        // Both nodes start with values of their own. The startFrame of 5 shows that params outside
        // the preset are kept, and the bend of 0.01 shows whether the second node was touched.
        std::unique_ptr<GroomDocument> document = documentOf(
            simulationGroomFile({"Simulate1", "Simulate2"}, {{"startFrame", 5}, {"bend", 0.01}}));
        ASSERT_EQ(document->applySimulatePreset("Simulate1", preset.name), "");
        EXPECT_EQ(document->undoText(), "Undo " + preset.label + " settings on Simulate1");
        EXPECT_EQ(document->undoSteps().size(), 1u);
        EXPECT_TRUE(document->modified);
        // The expected values are read from the preset's own JSON, so retuning a preset does not
        // break this test.
        const json values = json::parse(simulatePreset(preset.name));
        const json& params = (*document->node("Simulate1"))["params"];
        for (const auto& [key, value] : values.items())
            EXPECT_EQ(params[key], value) << key;
        EXPECT_EQ(params["startFrame"], 5);
        // The other Simulate node keeps its own values, and the session took the graph.
        EXPECT_EQ((*document->node("Simulate2"))["params"]["bend"], 0.01);
        // Compares the graphs as text, so the session's copy has to match in every node and not
        // just in the one changed.
        EXPECT_EQ(sessionGraph(*document), document->graphJson.dump());
    }
}

TEST(GroomDocumentSimulation, APresetOnANodeWithoutParamsGivesItSome) {
    std::unique_ptr<GroomDocument> document = documentOf(simulationGroomFile({"Simulate1"}));
    // Erased straight in the graph, without a command. The preset then has to create the params
    // object, which ends up holding the preset's values and nothing else.
    document->node("Simulate1")->erase("params");
    ASSERT_EQ(document->applySimulatePreset("Simulate1", "fur"), "");
    EXPECT_EQ((*document->node("Simulate1"))["params"], json::parse(simulatePreset("fur")));
}

TEST(GroomDocumentSimulation, BakePaths) {
    TemporaryFolder folder;
    // A groom that was never saved has no folder of its own, so its bakes go below the temporary
    // folder. Pointing TMPDIR into the test's folder makes that path predictable.
    ScopedVariable temporary("TMPDIR", folder.file("").c_str());
    std::unique_ptr<GroomDocument> unsaved = documentOf(simulationGroomFile({"Simulate1"}));
    // Compared as paths and not as strings, since fs::path treats a doubled separator like a
    // single one.
    EXPECT_EQ(fs::path(unsaved->simulationBakePath("Simulate1")),
              fs::path(folder.file("velloran_sim/groom_Simulate1.abc")));
    std::unique_ptr<GroomDocument> saved =
        documentOf(simulationGroomFile({"Simulate1"}), "shots/hero.groom");
    // For a saved groom the file name without its extension appears twice: in the folder hero_sim
    // beside the groom, and in front of the node's name.
    EXPECT_EQ(saved->simulationBakePath("Simulate1"), "shots/hero_sim/hero_Simulate1.abc");
}

TEST(GroomDocumentSimulation, TwoNodesBakeTwoCachesThatPlayBack) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = twoSimulations(folder);
    // The session's order of names is the order of the returned paths, so paths[i] belongs to
    // names[i] below.
    const std::vector<std::string> names = document->session().simulationNodeNames();
    ASSERT_EQ(names.size(), 2u);
    // The bake rounds its frame as simulate does: 3.4 becomes 3, which the end time of three
    // frames at 24 per second confirms further down.
    const std::vector<std::string> paths = document->bakeSimulation(3.4);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(document->modified);
    ASSERT_EQ(document->simCacheEntries().size(), 2u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(paths[i], document->simulationBakePath(names[i]));
        EXPECT_EQ(paths[i], folder.file("hero_sim/hero_" + names[i] + ".abc"));
        const SimCacheRef& entry = document->simCacheEntries().at(names[i]);
        EXPECT_EQ(entry.file, paths[i]);
        EXPECT_EQ(entry.object, "");
        // The stamp is the hash of the node's simulation settings. The entry and the loaded bake
        // both carry it, which ties a cache to the settings it was made with.
        EXPECT_EQ(entry.stamp, document->session().simulationSettingsHash(names[i]));
        EXPECT_NE(entry.stamp, 0u);
        const std::shared_ptr<const BakedSimulation> bake =
            document->session().bakedSimulation(names[i]);
        ASSERT_NE(bake, nullptr);
        EXPECT_EQ(bake->path, paths[i]);
        EXPECT_EQ(bake->key, entry.stamp);
        // A time in seconds comes from a division, hence the small tolerance.
        EXPECT_NEAR(bake->endTime, framesToSeconds(3, 24), 1e-9);
        ASSERT_NE(bake->frameReader(framesToSeconds(2, 24)), nullptr);
    }
    // The saved groom lists both bakes.
    EXPECT_EQ(document->currentFile().simCaches.size(), 2u);
}

TEST(GroomDocumentSimulation, AGraphWithoutSimulateNodesBakesNothing) {
    std::unique_ptr<GroomDocument> document = documentOf(exportGroomFile());
    EXPECT_EQ(thrownBy([&] { document->bakeSimulation(10); }),
              "the graph has no Simulate node to bake");
    EXPECT_FALSE(document->modified);
}

TEST(GroomDocumentSimulation, AStoppedBakeWritesNothing) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = twoSimulations(folder);
    // The callback returns false when first called, so the run ends well short of frame 48. Files
    // are only written after a complete run, so not even the folder appears.
    EXPECT_EQ(thrownBy([&] { document->bakeSimulation(48, stopAtOnce); }),
              "the simulation stopped before frame 48: nothing baked");
    EXPECT_FALSE(fs::exists(folder.file("hero_sim")));
    EXPECT_TRUE(document->simCacheEntries().empty());
    EXPECT_FALSE(document->modified);
}

TEST(GroomDocumentSimulation, AStoppedBakeLeavesTheEarlierBakesPlaying) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = twoSimulations(folder);
    const std::vector<std::string> paths = document->bakeSimulation(3);
    const std::map<std::string, SimCacheRef> entries = document->simCacheEntries();
    // Keeps the bake objects themselves. The comparison of pointers further down then fails even
    // if the session had merely loaded an equal bake again.
    std::map<std::string, std::shared_ptr<const BakedSimulation>> bakes;
    for (const auto& [name, entry] : entries)
        bakes[name] = document->session().bakedSimulation(name);
    document->modified = false;

    EXPECT_EQ(thrownBy([&] { document->bakeSimulation(48, stopAtOnce); }),
              "the simulation stopped before frame 48: nothing baked");
    EXPECT_FALSE(document->modified);
    ASSERT_EQ(document->simCacheEntries().size(), entries.size());
    for (const auto& [name, entry] : entries) {
        SCOPED_TRACE(name);
        EXPECT_EQ(document->simCacheEntries().at(name).file, entry.file);
        EXPECT_EQ(document->simCacheEntries().at(name).stamp, entry.stamp);
        EXPECT_EQ(document->session().bakedSimulation(name), bakes.at(name));
        // Reads the cache from disk with its earlier stamp. An end at frame 3 shows that the
        // stopped run to 48 did not overwrite the file.
        EXPECT_NEAR(readSimulationCache(entry.file, "", entry.stamp)->endTime,
                    framesToSeconds(3, 24), 1e-9);
    }
}

TEST(GroomDocumentSimulation, ABakeFailingOnItsSecondNodeKeepsEachNodeConsistent) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = twoSimulations(folder);
    const std::vector<std::string> names = document->session().simulationNodeNames();
    document->bakeSimulation(2);
    // Taken before the second bake, so that the session can be shown to hold this very object
    // afterwards.
    const std::shared_ptr<const BakedSimulation> earlierSecond =
        document->session().bakedSimulation(names[1]);
    const SimCacheRef secondEntry = document->simCacheEntries().at(names[1]);
    document->modified = false;
    // A folder where the second node's cache goes: its file cannot replace it.
    fs::remove(secondEntry.file);
    // The child inside keeps the folder from being empty, so a plain fs::remove could not clear it
    // out of the way either.
    fs::create_directories(secondEntry.file + "/blocked");

    // Only requires that something is thrown; the wording is left open because the failure comes
    // from the file system.
    EXPECT_NE(thrownBy([&] { document->bakeSimulation(4); }), "");
    // The first node is baked anew and listed so; the second plays its earlier bake.
    EXPECT_TRUE(document->modified);
    // Nodes are baked one after the other and nothing is rolled back. The first node therefore has
    // a new bake to frame 4, with its entry and the session agreeing, although the call as a whole
    // failed.
    const std::shared_ptr<const BakedSimulation> first =
        document->session().bakedSimulation(names[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->endTime, framesToSeconds(4, 24), 1e-9);
    EXPECT_EQ(document->simCacheEntries().at(names[0]).file, first->path);
    EXPECT_EQ(document->session().bakedSimulation(names[1]), earlierSecond);
    EXPECT_EQ(document->simCacheEntries().at(names[1]).file, secondEntry.file);
}

TEST(GroomDocumentSimulation, InvalidatingWithoutABakeDropsTheFramesAlone) {
    std::unique_ptr<GroomDocument> document = documentOf(simulationGroomFile({"Simulate1"}));
    ASSERT_TRUE(document->simulate(3).messages.empty());
    // Makes sure there are frames to drop; without this the check for null below would prove
    // nothing.
    ASSERT_NE(document->session().simulationFrames("Simulate1", 2), nullptr);
    document->invalidateSimulation();
    // Simulated frames live in the session and are no part of the groom file, so dropping them is
    // no change to save.
    EXPECT_FALSE(document->modified);
    EXPECT_EQ(document->session().simulationFrames("Simulate1", 2), nullptr);
}

TEST(GroomDocumentSimulation, InvalidatingABakeForgetsItAndLeavesTheFiles) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = twoSimulations(folder);
    const std::vector<std::string> paths = document->bakeSimulation(3);
    // The bake has set the flag, so it is cleared to see what invalidating does. Dropping the
    // entries changes what the groom file lists, hence the flag is expected again.
    document->modified = false;
    document->invalidateSimulation();
    EXPECT_TRUE(document->modified);
    EXPECT_TRUE(document->simCacheEntries().empty());
    for (const std::string& name : document->session().simulationNodeNames()) {
        EXPECT_EQ(document->session().bakedSimulation(name), nullptr) << name;
        EXPECT_EQ(document->session().simulationFrames(name, 2), nullptr) << name;
    }
    // Only the references are dropped. The files stay on disk, so whoever wants the space back has
    // to delete them separately.
    for (const std::string& path : paths)
        EXPECT_TRUE(fs::exists(path)) << path;
}

} // namespace
} // namespace velloran::app::documenttest
