/*
 * Covers the path of a graph preset: text is trimmed and checked, then applied, pasted or inserted
 * into a document, its sizes fitted to the scalp and its missing maps made, and the result told
 * through a PresetApplied record. These calls return an empty string on success and otherwise the
 * message. Many tests take the test groom's own graph, change its JSON through presetOf() and feed
 * it back. The later ones save user presets and look through the preset folders, which environment
 * variables choose, so ScopedVariable sets or clears them for a block.
 */
#include "app/document/Presets.h"

#include "app/document/GroomDocument.h"
#include "app/document/builtInFolder.h"
#include "app/document/builtInPresetFolder.h"

#include "../../../../core/strands/tests/fullDisk.h"
#include "documentFixtures.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velloran::app::documenttest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes when the statement ends, so the text is complete on disk on return.
// An existing file is replaced.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Whether `from` feeds the strands input of `to`.
bool feedsStrands(const GroomDocument& document, const std::string& from, const std::string& to) {
    for (const NodeConnection& connection : document.connections())
        if (connection.from == from && connection.to == to && connection.input == "strands")
            return true;
    return false;
}

// The test groom's graph as a preset, changed by `change`.
std::string presetOf(const GroomDocument& document, const std::function<void(json&)>& change) {
    json preset = json::parse(copyGraphText(document));
    change(preset);
    return preset.dump();
}

TEST(Presets, FencesAndOuterSpaceAreTrimmed) {
    // A fence goes only when its opening line stands by itself: the json fence and its line break
    // are cut, while a fence with the graph on the same line stays whole. The line break before
    // the closing fence remains, as in the second case.
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {" \r\n\t", ""},
        {"\n\n```json\n{\"nodes\":[]}\n```  ", "{\"nodes\":[]}\n"},
        {"```{\"nodes\":[]}```", "```{\"nodes\":[]}```"},
        {"```\n```", ""},
        {"  {} ", "{}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimPresetText(c.text), c.trimmed) << c.text;
}

TEST(Presets, TheReportNamesNodesFactorAndMaps) {
    PresetApplied wavy;
    wavy.title = "Wavy Bob";
    wavy.nodes = 14;
    wavy.fitted = true;
    wavy.sizeFactor = 0.5;
    wavy.mapsMade = {"clumps", "density"};
    EXPECT_EQ(presetReport(wavy),
              "Wavy Bob: 14 nodes, sizes fitted to this scalp (x0.5), made the maps clumps, "
              "density");
    // Factors show three significant digits: 1.23456 becomes 1.23, and 10000 needs five digits
    // before the point, so it turns to 1e+04.
    const struct {
        double factor;
        const char* shown;
    } factors[] = {{1.23456, "(x1.23)"}, {10000.0, "(x1e+04)"}, {0.5, "(x0.5)"}};
    for (const auto& f : factors) {
        PresetApplied record;
        record.fitted = true;
        record.sizeFactor = f.factor;
        EXPECT_NE(presetReport(record).find(f.shown), std::string::npos) << presetReport(record);
    }
    // One node and one map take the singular, and a record that is not fitted leaves out the part
    // about sizes.
    PresetApplied one;
    one.title = "T";
    one.nodes = 1;
    EXPECT_EQ(presetReport(one), "T: 1 node");
    one.mapsMade = {"clumps"};
    EXPECT_EQ(presetReport(one), "T: 1 node, made the map clumps");
}

TEST(Presets, AFencedGraphAppliesLikeTheBareOne) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // The title is empty, so the record and the undo step fall back to "the graph".
    const std::string preset = presetOf(*document, [](json& p) { p["about"]["title"] = ""; });
    PresetApplied record;
    ASSERT_EQ(applyPresetText(*document, "\n\n```json\n" + preset + "\n```   ", false, &record),
              "");
    EXPECT_EQ(record.title, "the graph");
    EXPECT_EQ(record.nodes, document->nodes().size());
    EXPECT_EQ(document->undoText(), "Undo preset the graph");
    // Kept from the fenced text, so that applying the bare text afterwards must give the same
    // graph.
    const json fenced = document->graphJson;
    ASSERT_EQ(applyPresetText(*document, preset, false), "");
    EXPECT_EQ(document->graphJson, fenced);
    // Fences on the JSON's own line are not trimmed, so the text no longer parses as a graph.
    EXPECT_EQ(applyPresetText(*document, "```" + preset + "```", false),
              "no Velloran graph in the text (no \"nodes\")");
}

TEST(Presets, SizesFitOnlyAPositiveNumberOnAScalp) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    ASSERT_EQ(presetScalpSize(*document), std::optional<double>(1.0));
    // The factor is the scalp's size over the preset's: 1.0 / 2.0 = 0.5. Size 1 gives 1.0 and does
    // not count as fitted; zero and the string "2" are no usable sizes and leave the factor at
    // 1.0.
    const struct {
        json size;
        double factor;
        bool fitted;
    } cases[] = {{2.0, 0.5, true}, {1, 1.0, false}, {0, 1.0, false}, {"2", 1.0, false}};
    for (const auto& c : cases) {
        PresetApplied record;
        ASSERT_EQ(applyPresetText(*document,
                                  presetOf(*document, [&](json& p) { p["size"] = c.size; }), false,
                                  &record),
                  "");
        EXPECT_DOUBLE_EQ(record.sizeFactor, c.factor) << c.size;
        EXPECT_EQ(record.fitted, c.fitted) << c.size;
    }

    // Without a scalp nothing is fitted.
    GroomFile file = document->currentFile();
    // The document is built from the file in memory, as open() refuses a groom without a scalp.
    // The maps are cleared along with the scalp they belong to.
    file.scalp = nullptr;
    file.maps.clear();
    GroomDocument bald(std::move(file), folder.file("test.groom"));
    EXPECT_EQ(presetScalpSize(bald), std::nullopt);
    PresetApplied record;
    ASSERT_EQ(
        applyPresetText(bald, presetOf(bald, [](json& p) { p["size"] = 2.0; }), false, &record),
        "");
    EXPECT_DOUBLE_EQ(record.sizeFactor, 1.0);
    EXPECT_FALSE(record.fitted);
}

TEST(Presets, ListedMapsTheGroomLacksAreMadeWithTheirColour) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // Of the two listed maps the groom already has density, so only clumps ends up in mapsMade.
    const std::string preset = presetOf(*document, [](json& p) {
        p["requires"]["maps"] = json::array(
            {{{"name", "clumps"}, {"kind", "vertices"}, {"value", 0.5}, {"color", {0.2, 0.3}}},
             {{"name", "density"}, {"kind", "vertices"}, {"value", 1.0}}});
    });
    PresetApplied record;
    ASSERT_EQ(applyPresetText(*document, preset, true, &record), "");
    EXPECT_EQ(record.mapsMade, std::vector<std::string>{"clumps"});
    // Four floats per vertex: the two colour numbers given fill the first channels, the missing
    // third takes `value` 0.5 and alpha is 1, which gives 0.2, 0.3, 0.5, 1.0.
    const ScalpMap& clumps = document->session().scalpMaps().at("clumps");
    ASSERT_GE(clumps.values.size(), 4u);
    EXPECT_EQ(std::vector<float>(clumps.values.begin(), clumps.values.begin() + 4),
              (std::vector<float>{0.2f, 0.3f, 0.5f, 1.0f}));
    // A paste never makes maps.
    PresetApplied pasted;
    ASSERT_EQ(pasteGraph(*document,
                         presetOf(*document,
                                  [](json& p) {
                                      p["requires"]["maps"] =
                                          json::array({{{"name", "other"}, {"kind", "vertices"}}});
                                  }),
                         &pasted),
              "");
    EXPECT_TRUE(pasted.mapsMade.empty());
    EXPECT_EQ(document->session().scalpMaps().count("other"), 0u);
}

TEST(Presets, PresetFilesAreMeasuredBeforeTheyAreRead) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // Without `about` the title has to come from the file name: wavy_bob becomes "Wavy bob".
    const std::string preset = presetOf(*document, [](json& p) { p.erase("about"); });
    const std::string exact = folder.file("wavy_bob.json");
    // Trailing spaces keep the JSON valid while they bring the file to exactly presetTextLimit
    // bytes, 4194304, the largest size still taken. The subtraction is unsigned, so the preset
    // itself must not be longer than the limit.
    writeFile(exact, preset + std::string(presetTextLimit - preset.size(), ' '));
    ASSERT_EQ(fs::file_size(exact), 4194304u);
    PresetApplied record;
    EXPECT_EQ(applyPresetFile(*document, exact, &record), "");
    EXPECT_EQ(record.title, "Wavy bob");

    const std::string over = folder.file("over.json");
    writeFile(over, preset + std::string(presetTextLimit - preset.size() + 1, ' '));
    EXPECT_EQ(applyPresetFile(*document, over), "the text is bigger than any groom's graph");
    EXPECT_EQ(insertPresetFile(*document, over, ""), "the preset is bigger than any groom's graph");

    // A sparse file of 5 GiB: refused from its size, never read.
    const std::string huge = folder.file("huge.json");
    writeFile(huge, "{");
    fs::resize_file(huge, 5ull << 30);
    EXPECT_EQ(applyPresetFile(*document, huge), "the text is bigger than any groom's graph");
    EXPECT_EQ(insertPresetFile(*document, huge, ""), "the preset is bigger than any groom's graph");

    const std::string missing = folder.file("missing.json");
    PresetApplied failed;
    // A stale title shows that the record is reset even when the file cannot be read.
    failed.title = "stale";
    EXPECT_EQ(applyPresetFile(*document, missing, &failed), "cannot read " + missing);
    EXPECT_EQ(failed.title, "");
    EXPECT_EQ(insertPresetFile(*document, missing, ""), "cannot read " + missing);
    writeFile(folder.file("words.json"), "hello");
    EXPECT_EQ(insertPresetFile(*document, folder.file("words.json"), ""),
              "no Velloran graph in " + folder.file("words.json"));
}

TEST(Presets, APresetWithAnEmptyTitleIsNamedByHowItCame) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const std::string preset = presetOf(*document, [](json& p) { p["about"]["title"] = ""; });
    const std::string path = folder.file("soft_curls.json");
    writeFile(path, preset);
    // The three ways share one preset with an empty title. Pasted text has no file name, so it is
    // "the graph"; the two file calls report "Soft curls" from soft_curls.json. Only the insertion
    // carries that name into the undo step.
    const struct {
        const char* name;
        std::function<std::string(PresetApplied&)> run;
        const char* title;
        const char* label;
    } cases[] = {
        {"pasted", [&](PresetApplied& r) { return pasteGraph(*document, preset, &r); }, "the graph",
         "Undo preset the graph"},
        {"applied from its file",
         [&](PresetApplied& r) { return applyPresetFile(*document, path, &r); }, "Soft curls",
         "Undo preset the graph"},
        {"inserted from its file",
         [&](PresetApplied& r) { return insertPresetFile(*document, path, "", &r); }, "Soft curls",
         "Undo insert Soft curls"},
    };
    for (const auto& c : cases) {
        PresetApplied record;
        ASSERT_EQ(c.run(record), "") << c.name;
        EXPECT_EQ(record.title, c.title) << c.name;
        EXPECT_EQ(document->undoText(), c.label) << c.name;
    }
}

TEST(Presets, AnInsertedLookIsOneNamedCompound) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const std::string path = folder.file("soft_curls.json");
    writeFile(path, presetOf(*document, [](json& p) {
                  p["about"]["title"] = "Soft Curls";
                  p["size"] = 2.0;
              }));
    const std::size_t nodes = document->nodes().size();
    const std::size_t steps = document->undoSteps().size();

    PresetApplied record;
    ASSERT_EQ(insertPresetFile(*document, path, "", &record), "");
    EXPECT_EQ(record.title, "Soft Curls");
    EXPECT_EQ(record.compoundName, "softCurls");
    EXPECT_EQ(record.afterNode, "");
    // The record counts the document's nodes after the insertion, not those inside the look: the
    // whole preset adds one Compound node, hence `nodes` + 1.
    EXPECT_EQ(record.nodes, nodes + 1);
    EXPECT_EQ(record.nodes, document->nodes().size());
    EXPECT_TRUE(record.fitted);
    EXPECT_DOUBLE_EQ(record.sizeFactor, 0.5);
    EXPECT_EQ(document->undoSteps().size(), steps + 1);
    EXPECT_EQ(document->undoText(), "Undo insert Soft Curls");
    ASSERT_NE(document->node("softCurls"), nullptr);
    EXPECT_EQ(document->node("softCurls")->at("type"), "Compound");
    // With no node chosen the look goes right before the Output: the compound takes over the
    // connection from resample and feeds the Output itself.
    EXPECT_TRUE(feedsStrands(*document, "resample", "softCurls"));
    EXPECT_TRUE(feedsStrands(*document, "softCurls", "output"));
    EXPECT_EQ(presetReport(record), "Soft Curls: " + std::to_string(nodes + 1) +
                                        " nodes, sizes fitted to this scalp (x0.5)");

    // After a chosen node, under the next free name, feeding the first look.
    PresetApplied after;
    ASSERT_EQ(insertPresetFile(*document, path, "resample", &after), "");
    EXPECT_EQ(after.compoundName, "softCurls1");
    EXPECT_EQ(after.afterNode, "resample");
    EXPECT_EQ(after.nodes, nodes + 2);
    // The chain is now resample, softCurls1, softCurls, output.
    EXPECT_TRUE(feedsStrands(*document, "resample", "softCurls1"));
    EXPECT_TRUE(feedsStrands(*document, "softCurls1", "softCurls"));
}

TEST(Presets, AnInsertionWithoutAPlaceChangesNoGraphButKeepsTheMadeMaps) {
    // The graph model keeps an Output in every graph: one that nothing feeds has no place
    // before it.
    const struct {
        const char* afterNode;
        const char* message;
    } cases[] = {
        {"", "nothing feeds the graph's Output: pick a node to insert after"},
        {"nobody", "no node named nobody to insert after"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = openTestGroom(folder);
        const std::string path = folder.file("look.json");
        // The preset is written before the disconnection, so its own graph still has a fed Output
        // and only the document lacks a place.
        writeFile(path, presetOf(*document, [](json& p) {
                      p["requires"]["maps"] =
                          json::array({{{"name", "clumps"}, {"kind", "vertices"}, {"value", 0.5}}});
                  }));
        ASSERT_EQ(document->disconnectInput("output", "strands"), "");
        const json graph = document->graphJson;
        // Counted after the disconnection, so the one step added below is the map's.
        const std::size_t steps = document->undoSteps().size();

        PresetApplied record;
        // This failure comes after reading, and unlike an unreadable file it leaves the caller's
        // record as it was.
        record.title = "untouched";
        EXPECT_EQ(insertPresetFile(*document, path, c.afterNode, &record), c.message);
        EXPECT_EQ(record.title, "untouched");
        EXPECT_EQ(document->graphJson, graph);
        // The map made before the insertion stays, as its own step.
        EXPECT_NE(document->findMap("clumps"), nullptr) << c.afterNode;
        EXPECT_EQ(document->undoSteps().size(), steps + 1);
        EXPECT_EQ(document->undoText(), "Undo create map clumps");
    }
}

TEST(Presets, PasteTakesOnlyAGraph) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const DocumentState before = stateOf(*document);
    EXPECT_EQ(pasteGraph(*document, " \n"), "the clipboard is empty");
    EXPECT_EQ(pasteGraph(*document, "hello"),
              "cannot paste the graph: no Velloran graph in the text (no \"nodes\")");
    // Five million bytes exceed the limit of 4194304, and the message shows that size is judged
    // before the text is parsed; as JSON this would be nested just as deep.
    EXPECT_EQ(pasteGraph(*document, std::string(5000000, '{')),
              "cannot paste the graph: the text is bigger than any groom's graph");
    EXPECT_EQ(pasteGraph(*document, document->copyNodes({"clump"})),
              "cannot paste the graph: the clipboard holds copied nodes, not a graph");
    expectState(*document, before);

    const json graph = document->graphJson;
    const std::size_t steps = document->undoSteps().size();
    PresetApplied record;
    // Pasting the document's own graph leaves the graph equal and still adds one undo step.
    ASSERT_EQ(pasteGraph(*document, copyGraphText(*document), &record), "");
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(document->undoSteps().size(), steps + 1);
    EXPECT_FALSE(record.fitted);
    EXPECT_EQ(record.title, "test");
}

TEST(Presets, UserPresetsAreCheckedAndReplacedWhole) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    {
        ScopedVariable user("VELLORAN_USER_PRESETS", nullptr);
        // The home variables are cleared too, so that no user folder can be derived from them and
        // the refusal is reached.
        ScopedVariable home("HOME", nullptr);
        ScopedVariable profile("USERPROFILE", nullptr);
        EXPECT_EQ(savePreset(*document, "x", false),
                  "no user preset folder (set VELLORAN_USER_PRESETS)");
    }
    ScopedVariable user("VELLORAN_USER_PRESETS", folder.file("presets").c_str());
    EXPECT_EQ(savePreset(*document, "", false), "a preset needs a name");
    EXPECT_EQ(savePreset(*document, "a/b", false), "a preset's name cannot hold /");

    std::string saved;
    ASSERT_EQ(savePreset(*document, "x", false, &saved), "");
    EXPECT_EQ(saved, folder.file("presets/x.json"));
    const std::string text = fileText(saved);
    // Guards the index size() - 2 below: the file must end in exactly one line break.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text[text.size() - 2], '\n');
    EXPECT_FALSE(json::parse(text).contains("about"));

    // The marker text tells a refused save, which keeps "old", from a replacing one, which brings
    // back `text`.
    writeFile(saved, "old");
    EXPECT_EQ(savePreset(*document, "x", false), "a preset named x exists");
    EXPECT_EQ(fileText(saved), "old");
    {
        // The file beside it cannot be written: the old preset stays whole.
        const testkit::FullDisk full;
        EXPECT_EQ(savePreset(*document, "x", true), "cannot write " + saved);
    }
    EXPECT_EQ(fileText(saved), "old");
    // The new text goes to a file beside the target first; after the failure that file must be
    // gone as well.
    EXPECT_TRUE(temporarySiblings(saved).empty());
    ASSERT_EQ(savePreset(*document, "x", true), "");
    EXPECT_EQ(fileText(saved), text);

    writeFile(folder.file("file"), "");
    // A regular file stands where the folder should be, so no preset can be created below it.
    ScopedVariable blocked("VELLORAN_USER_PRESETS", folder.file("file").c_str());
    EXPECT_EQ(savePreset(*document, "y", false), "cannot write " + folder.file("file/y.json"));
}

TEST(Presets, SearchFoldersRunFromThePathThroughTheUserFolderToTheBuiltInOne) {
    TemporaryFolder folder;
    const std::string builtIn = builtInPresetFolder();
    // The built-in folder is an empty string when none is found, and then the list is expected to
    // end without it.
    const auto endingInBuiltIn = [&](std::vector<std::string> folders) {
        if (!builtIn.empty())
            folders.push_back(builtIn);
        return folders;
    };
    {
        // Entries are split at semicolons, and the empty one between a and b is dropped.
        ScopedVariable path("VELLORAN_PRESET_PATH",
                            (folder.file("a") + ";;" + folder.file("b")).c_str());
        ScopedVariable user("VELLORAN_USER_PRESETS", folder.file("user").c_str());
        EXPECT_EQ(presetSearchFolders(),
                  endingInBuiltIn({folder.file("a"), folder.file("b"), folder.file("user")}));
    }
    ScopedVariable path("VELLORAN_PRESET_PATH", nullptr);
    ScopedVariable user("VELLORAN_USER_PRESETS", nullptr);
    ScopedVariable home("HOME", nullptr);
    ScopedVariable profile("USERPROFILE", nullptr);
    EXPECT_EQ(presetSearchFolders(), endingInBuiltIn({}));
}

TEST(Presets, TheCatalogueListsEachPresetOnceFromTheFirstFolderHoldingIt) {
    TemporaryFolder folder;
    fs::create_directories(folder.file("shared"));
    fs::create_directories(folder.file("user"));
    ScopedVariable path("VELLORAN_PRESET_PATH", folder.file("shared").c_str());
    ScopedVariable user("VELLORAN_USER_PRESETS", folder.file("user").c_str());
    // Both folders hold wavy_bob. The path's folder is searched before the user's, so "Wavy Bob"
    // is listed and "Mine" is hidden.
    writeFile(folder.file("shared/wavy_bob.json"),
              R"({"about":{"title":"Wavy Bob","category":"Short"},"nodes":[]})");
    writeFile(folder.file("user/wavy_bob.json"), R"({"about":{"title":"Mine"},"nodes":[]})");
    writeFile(folder.file("user/soft_curls.json"), R"({"nodes":[]})");
    writeFile(folder.file("user/notes.txt"), "not a preset");

    // The catalogue may also hold built-in presets, whose number this test cannot know, so only
    // entries below the temporary folder are compared.
    std::vector<PresetEntry> ours;
    for (PresetEntry& entry : loadPresetCatalog())
        if (entry.path.starts_with(folder.file("")))
            ours.push_back(std::move(entry));
    ASSERT_EQ(ours.size(), 2u);
    // soft_curls comes first although its folder is searched after the shared one: the entries do
    // not follow the folder order.
    EXPECT_EQ(ours[0].name, "soft_curls");
    EXPECT_EQ(ours[0].title, "Soft curls");
    EXPECT_EQ(ours[0].path, folder.file("user/soft_curls.json"));
    EXPECT_EQ(ours[1].name, "wavy_bob");
    EXPECT_EQ(ours[1].title, "Wavy Bob");
    EXPECT_EQ(ours[1].category, "Short");
    EXPECT_EQ(ours[1].path, folder.file("shared/wavy_bob.json"));
}

TEST(Presets, BuiltInFoldersAreBesideTheProgramOrInTheSourceTree) {
    TemporaryFolder program;
    TemporaryFolder tree;
    // With neither folder on disk the answer is an empty string, and an empty source tree path
    // gives the same.
    EXPECT_EQ(builtInFolderOf(program.file(""), tree.file(""), "presets"), "");
    EXPECT_EQ(builtInFolderOf(program.file(""), "", "presets"), "");
    fs::create_directories(tree.file("hosts/app/presets"));
    EXPECT_EQ(builtInFolderOf(program.file(""), tree.file(""), "presets"),
              tree.file("hosts/app/presets"));
    // The source tree's folder still exists, so this shows that the one beside the program wins.
    fs::create_directories(program.file("presets"));
    EXPECT_EQ(builtInFolderOf(program.file(""), tree.file(""), "presets"), program.file("presets"));
}

} // namespace
} // namespace velloran::app::documenttest
