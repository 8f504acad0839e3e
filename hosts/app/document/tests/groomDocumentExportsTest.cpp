/*
 * Exports a fixture groom through the four exporters of GroomDocument and reads the written files
 * back to check frames, times, names, strands and failures. Most tests loop over a table of
 * Exporter entries, so one body covers several formats through a member pointer. The fixture graph
 * holds a node named "probe" whose settings make strands drift, fail or split into groups, which
 * gives each test a known result. Control runs from the options through one evaluation per frame
 * to the file, with the progress callback able to end the loop early.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "exportGroom.h"
#include "exportProbe.h"
#include "exportReadBack.h"
#include "thrownBy.h"

#include "exchange/AlembicCurvesReader.h"
#include "session/EvaluationRequest.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/frameRate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace velloran::app::documenttest {
namespace {

using nlohmann::json;
using Export = ExportResult (GroomDocument::*)(const std::string&, const ExportOptions&,
                                               const ExportProgress&);

// One row per export method. They share a signature, so a test calls
// (*document.*exporter.run)(...); the outer parentheses are needed because a call binds tighter
// than the member pointer operator. The extension also tells the tests which reader suits the
// file.
struct Exporter {
    const char* name;
    Export run;
    const char* extension;
};

const Exporter alembic{"alembic", &GroomDocument::exportAlembic, ".abc"};
const Exporter usd{"usd", &GroomDocument::exportUsd, ".usda"};
const Exporter unreal{"unreal", &GroomDocument::exportUnreal, ".abc"};
const Exporter unity{"unity", &GroomDocument::exportUnity, ".abc"};
const Exporter allExporters[] = {alembic, usd, unreal, unity};

// The range includes both ends when the step lands on the end: 1 to 3 by 1 gives three frames.
// Frames may be fractional.
ExportOptions frameRange(double start, double end, double step = 1.0) {
    ExportOptions options;
    options.frameStart = start;
    options.frameEnd = end;
    options.frameStep = step;
    return options;
}

// Whether the curves object of that full name holds guides: "guides", "guides_group1".
bool holdsGuides(const std::string& name) {
    // Only the last path component counts: in "/g/guides_group1" the last slash is at 2, so six
    // characters from 3 are compared. Without a slash, npos + 1 wraps to 0 and the comparison
    // starts at the beginning.
    return name.compare(name.rfind('/') + 1, 6, "guides") == 0;
}

// The names of the file's curves objects.
std::vector<std::string> objectNames(const std::string& path) {
    // The order of the file is kept, and the test of the groups compares the whole list in that
    // order.
    std::vector<std::string> names;
    for (const CurvesObject& object : curvesObjects(path))
        names.push_back(object.name);
    return names;
}

// A groom that moves makes samples of different frames differ, so a frame evaluated at the wrong
// time shows up in the points.
const json drifting = {{"drift", 2.0}};

TEST(GroomDocumentExports, TheRangeGivesItsFramesAtTheirTimes) {
    struct Case {
        double start, end, step;
        std::vector<double> frames;
    };
    // A step of zero or less, or an end before the start, falls back to the start frame alone: 4
    // to 9 by -1 exports just frame 4. Fractional steps are kept, so 1 to 2 by 0.5 gives three
    // frames.
    const Case cases[] = {
        {1, 1, 0, {1}},
        {4, 9, 0, {4}},
        {4, 9, -1, {4}},
        {4, 2, 1, {4}},
        {1, 2, 0.5, {1, 1.5, 2}},
        // 0.3 / 0.1 computes as 2.9999999999999996: the tolerance keeps the last frame.
        {0, 0.3, 0.1, {0, 0.1, 0.2, 0.1 * 3}},
    };
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(exportGroomFile(drifting));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " by " << c.step);
        const ExportOptions options = frameRange(c.start, c.end, c.step);

        // Each case writes to the same two paths, so an export also has to replace the file left
        // by the case before; leftover samples would break the counts below.
        const std::string abc = folder.file("frames.abc");
        const ExportResult written = document->exportAlembic(abc, options, {});
        EXPECT_EQ(written.files, std::vector<std::string>{abc});
        EXPECT_EQ(written.frames, c.frames.size());
        EXPECT_FALSE(written.stopped);
        const std::vector<CurvesObject> objects = curvesObjects(abc);
        ASSERT_EQ(objects.size(), 1u);
        // Both the transform and the shape take their name from the file name without its
        // extension.
        EXPECT_EQ(objects[0].name, "/frames/framesShape");
        ASSERT_EQ(objects[0].times.size(), c.frames.size());
        // Alembic samples are stored in seconds: at 24 frames per second frame 1.5 lies at 0.0625.
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_DOUBLE_EQ(objects[0].times[i], c.frames[i] / 24.0) << i;
        EXPECT_EQ(objects[0].curves, written.count);
        EXPECT_GT(written.count, 0u);

        const std::string layer = folder.file("frames.usda");
        EXPECT_EQ(document->exportUsd(layer, options, {}).frames, c.frames.size());
        // The USD layer stores frame numbers instead of seconds. They are compared exactly, so the
        // last code of the range 0 to 0.3 has to be 0.30000000000000004, the value of 0.1 * 3, and
        // not the end of the range itself.
        EXPECT_EQ(usdTimeCodes(fileText(layer)), c.frames);
    }
}

TEST(GroomDocumentExports, EachFrameIsEvaluatedAtItsOwnTime) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(exportGroomFile(drifting));
    const std::string path = folder.file("drift.abc");
    document->exportAlembic(path, frameRange(1, 3), {});
    AlembicCurvesReader reader(path, "");
    // Positions are compared with those of the first written frame, so the undrifted position
    // cancels out. Frame 3 is then expected at 2 x 2 / 24, about 0.1667, from frame 1.
    const float first = reader.read(1.0 / 24.0).points.get()[0].x;
    for (int frame = 2; frame <= 3; ++frame) {
        // The probe moves every point by 2 x the time in seconds.
        const float moved = reader.read(frame / 24.0).points.get()[0].x - first;
        EXPECT_NEAR(moved, 2.0 * (frame - 1) / 24.0, 1e-5) << frame;
    }
}

TEST(GroomDocumentExports, NtscFramesFallOnExactTimes) {
    TemporaryFolder folder;
    GroomFile file = exportGroomFile();
    // At this rate a frame lasts 1001 / 30000 seconds, so frame 30 falls on 1.001 and frame 31 on
    // about 1.034367.
    file.framesPerSecond = 30000.0 / 1001.0;
    std::unique_ptr<GroomDocument> document = documentOf(std::move(file));
    // The USD exporter is left out because its time codes are frame numbers, which do not depend
    // on the rate.
    for (const Exporter& exporter : {alembic, unreal, unity}) {
        SCOPED_TRACE(exporter.name);
        const std::string path = folder.file(std::string(exporter.name) + ".abc");
        (*document.*exporter.run)(path, frameRange(30, 31), {});
        for (const CurvesObject& object : curvesObjects(path)) {
            // The groom layout writes its guides on the first frame alone.
            ASSERT_GE(object.times.size(), 1u) << object.name;
            // The comparison is exact on purpose: the time has to be the double written as 1.001,
            // without a rounding error from dividing by a rate that is itself rounded.
            EXPECT_EQ(object.times[0], 1.001) << object.name;
            if (object.times.size() > 1) {
                EXPECT_DOUBLE_EQ(object.times[1], 31.0 * 1001.0 / 30000.0) << object.name;
            }
        }
    }
}

TEST(GroomDocumentExports, AStopStillClosesAndListsTheFile) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(exportGroomFile(drifting));
    for (const Exporter& exporter : allExporters) {
        SCOPED_TRACE(exporter.name);
        const std::string path =
            folder.file(std::string("stopped_") + exporter.name + exporter.extension);
        std::vector<std::pair<std::size_t, std::size_t>> calls;
        // The callback runs after a frame is finished, so refusing at the first call still leaves
        // that frame in the file. The five frames of the range stay the total, which gives the
        // single call {1, 5}.
        const ExportResult result = (*document.*exporter.run)(
            path, frameRange(1, 5), [&](std::size_t done, std::size_t total) {
                calls.emplace_back(done, total);
                return false;
            });
        EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 5}}));
        EXPECT_EQ(result.frames, 1u);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.files, std::vector<std::string>{path});
        // Comparing member pointers singles out the USD exporter, whose text layer is checked by
        // its time codes; the others write Alembic and are read through their curves objects.
        if (exporter.run == &GroomDocument::exportUsd) {
            EXPECT_EQ(usdTimeCodes(fileText(path)), std::vector<double>{1});
            continue;
        }
        const std::vector<CurvesObject> objects = curvesObjects(path);
        ASSERT_FALSE(objects.empty());
        // Reading the archive back shows that it was closed properly after the stop, with one
        // sample for each object, strands and guides alike.
        for (const CurvesObject& object : objects)
            EXPECT_EQ(object.times, std::vector<double>{1.0 / 24.0}) << object.name;
    }
}

TEST(GroomDocumentExports, TheMissingFoldersOfThePathAreMade) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(exportGroomFile());
    for (const Exporter& exporter : allExporters) {
        SCOPED_TRACE(exporter.name);
        // Two levels of folders are missing, and each exporter gets a tree of its own, so none can
        // profit from folders made by an earlier one. The path has to be listed exactly as it was
        // passed in.
        const std::string path =
            folder.file(std::string("new_") + exporter.name + "/deeper/hair" + exporter.extension);
        const ExportResult result = (*document.*exporter.run)(path, frameRange(1, 1), {});
        EXPECT_EQ(result.files, std::vector<std::string>{path});
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
}

TEST(GroomDocumentExports, ProgressCountsEveryFrame) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(exportGroomFile());
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const ExportResult result = document->exportUsd(folder.file("all.usda"), frameRange(1, 3),
                                                    [&](std::size_t done, std::size_t total) {
                                                        calls.emplace_back(done, total);
                                                        return true;
                                                    });
    // The calls come in order, once per frame and with a constant total. A callback that returns
    // true at the last frame leaves the result unstopped.
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(result.frames, 3u);
    EXPECT_FALSE(result.stopped);
}

TEST(GroomDocumentExports, AFailedEvaluationReturnsNothing) {
    TemporaryFolder folder;
    struct Case {
        const char* outcome;
        std::string message;
    };
    // An evaluation can fail in two ways: the probe delivers no strands, or it raises its own
    // error. Both have to surface as an exception from the export, not as an empty file.
    for (const Case& c :
         {Case{"none", "the groom gave no strands"}, Case{"fail", exportProbeFailure}}) {
        GroomFile file = exportGroomFile({{"outcome", c.outcome}});
        // Without a strand set the Output node would fail first: the probe is the output.
        json graph = json::parse(file.graph);
        graph["output"] = "probe";
        file.graph = graph.dump();
        std::unique_ptr<GroomDocument> document = documentOf(std::move(file));
        for (const Exporter& exporter : allExporters) {
            SCOPED_TRACE(std::string(c.outcome) + " " + exporter.name);
            // Into a folder of its own, made for the export.
            const std::string newFolder = folder.file(std::string(c.outcome) + "_" + exporter.name);
            const std::string path = newFolder + "/" + c.outcome + exporter.extension;
            // The text is searched for a part because the exporters may put context around the
            // message. An export that did not throw would give an empty text and fail the check.
            const std::string message =
                thrownBy([&] { (*document.*exporter.run)(path, frameRange(1, 2), {}); });
            EXPECT_THAT(message, testing::HasSubstr(c.message));
            // Alembic archives are discarded while a failure unwinds, and then the folder made
            // for them; a USD layer keeps the frames done before.
            if (std::string(exporter.extension) == ".abc") {
                EXPECT_FALSE(std::filesystem::exists(path));
                EXPECT_FALSE(std::filesystem::exists(newFolder));
            }
        }
    }
}

TEST(GroomDocumentExports, WarningsAndAdviceDoNotStopTheExport) {
    TemporaryFolder folder;
    for (const Exporter& exporter : allExporters) {
        SCOPED_TRACE(exporter.name);
        GroomFile file = exportGroomFile();
        // Following a scalp without a rest pose gets advice; sculpt data that cannot be read is
        // a warning.
        file.followScalp = true;
        // Each exporter gets a new document, so the warnings and messages read below come from its
        // own export and not from an earlier one.
        std::unique_ptr<GroomDocument> document = documentOf(std::move(file));
        document->session().setSculptData("{not json");
        const ExportResult result = (*document.*exporter.run)(
            folder.file(std::string("warned_") + exporter.name + exporter.extension),
            frameRange(1, 1), {});
        EXPECT_EQ(result.frames, 1u);
        // The last result is that of the exported frame, which shows that the problems were really
        // raised during the export. Without the two checks for empty lists the test could pass
        // without meeting a warning or a message.
        const EvaluationResult& evaluated = document->session().lastResult();
        EXPECT_FALSE(evaluated.warnings.empty());
        ASSERT_FALSE(evaluated.messages.empty());
        for (const SessionMessage& message : evaluated.messages)
            EXPECT_FALSE(message.error) << message.text;
    }
}

TEST(GroomDocumentExports, TheExportEvaluatesARender) {
    // The probe moves the strands by 2 x the time, and runs in renders only or in the viewport
    // only.
    const auto document = [](const char* mode) {
        GroomFile file = exportGroomFile(drifting);
        json graph = json::parse(file.graph);
        for (json& node : graph["nodes"])
            if (node["name"] == "probe")
                node["evaluation"] = mode;
        file.graph = graph.dump();
        return documentOf(std::move(file));
    };
    const auto firstX = [](const std::shared_ptr<const StrandSet>& strands) {
        return strands->points.get()[0].x;
    };
    std::unique_ptr<GroomDocument> render = document("renderOnly");
    std::shared_ptr<const ScalpMesh> scalp;
    // At time 0 the drift is 0, so this is the undrifted position even though the probe runs. At
    // 0.5 seconds the drift is 2 x 0.5 = 1, hence still + 1. The scalp is an optional output that
    // the later calls leave out.
    const float still = firstX(render->evaluateForExport(0.0, 1.0f, &scalp));
    EXPECT_NE(scalp, nullptr);
    EXPECT_FLOAT_EQ(firstX(render->evaluateForExport(0.5, 1.0f)), still + 1.0f);
    // The viewport skips the render-only probe; the export skips a viewport-only one.
    EvaluationRequest viewport;
    // The time is that of the drifted export, so a probe that ran here would show as an offset of
    // 1.
    viewport.time = 0.5;
    viewport.interactive = true;
    EXPECT_FLOAT_EQ(firstX(render->scene->evaluate(viewport).strands), still);
    std::unique_ptr<GroomDocument> preview = document("viewportOnly");
    // Both documents come from the same fixture, so the position measured on the first one is also
    // the undrifted position of this one.
    EXPECT_FLOAT_EQ(firstX(preview->evaluateForExport(0.5, 1.0f)), still);
}

TEST(GroomDocumentExports, Names) {
    // Folders and extension are dropped, and characters such as a space or a hyphen become
    // underscores. A name that starts with a digit gets the prefix "groom". Replacement works on
    // bytes: the last path holds one letter of two UTF-8 bytes and so gives two underscores.
    const std::pair<std::string, std::string> names[] = {
        {"out/My Hair-v2.abc", "My_Hair_v2"},
        {"2024.usda", "groom2024"},
        {"123.abc", "groom123"},
        {"", "groom"},
        {"shots/\xc3\xa9.abc", "__"},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(GroomDocument::exportBaseName(path), name) << path;
    // The default export name comes from the path of the groom, without folder and extension; a
    // document made without a path uses "groom".
    std::unique_ptr<GroomDocument> unsaved = documentOf(exportGroomFile());
    EXPECT_EQ(unsaved->defaultExportName(), "groom");
    std::unique_ptr<GroomDocument> saved = documentOf(exportGroomFile(), "shots/hero.groom");
    EXPECT_EQ(saved->defaultExportName(), "hero");
}

TEST(GroomDocumentExports, TheUsdLayerNamesItsSourceAndUnits) {
    TemporaryFolder folder;
    const std::string path = folder.file("layer.usda");
    // A unit that is not known counts as centimetres: "furlong" gives the same 0.01 as "cm".
    const std::pair<std::string, std::string> units[] = {{"m", "1"},       {"mm", "0.001"},
                                                         {"in", "0.0254"}, {"ft", "0.3048"},
                                                         {"cm", "0.01"},   {"furlong", "0.01"}};
    for (const auto& [name, meters] : units) {
        GroomFile file = exportGroomFile();
        file.units = name;
        documentOf(std::move(file))->exportUsd(path, frameRange(1, 1), {});
        // The newline closes the match, so the whole number is compared: without it the expected 1
        // for metres would also be found at the start of 100.
        EXPECT_THAT(fileText(path), testing::HasSubstr("metersPerUnit = " + meters + "\n")) << name;
    }
    // This is the layer left by the last pass of the loop, from a groom without a path. Its
    // default prim is named after the exported file, while the source line below changes with the
    // path of the groom.
    const std::string layer = fileText(path);
    EXPECT_THAT(layer, testing::HasSubstr(": Velloran\"\n"));
    EXPECT_THAT(layer, testing::HasSubstr("defaultPrim = \"layer\""));
    const std::string groom = folder.file("shots/hero.groom");
    documentOf(exportGroomFile(), groom)->exportUsd(path, frameRange(1, 1), {});
    EXPECT_THAT(fileText(path), testing::HasSubstr(": " + groom + "\"\n"));
}

TEST(GroomDocumentExports, EngineOptionsAreCheckedBeforeAnyFile) {
    struct Case {
        const char* name;
        Exporter exporter;
        std::function<void(ExportOptions&)> change;
        std::string message;
    };
    const std::string points = "points per strand must be 0 or 2 to 4096";
    const std::string barbs = "barb points must be 0 or 2 to 4096";
    // The limits belong to the exporter as well as to the option. Unity resamples and scales, so
    // it refuses 5000 points and a scale of 0, whereas unreal accepts both; a negative point count
    // is refused by either. The barb options are checked for both.
    const Case cases[] = {
        {"unity 1 point", unity, [](ExportOptions& o) { o.pointsPerStrand = 1; }, points},
        {"unity 5000 points", unity, [](ExportOptions& o) { o.pointsPerStrand = 5000; }, points},
        {"unity -3 points", unity, [](ExportOptions& o) { o.pointsPerStrand = -3; }, points},
        {"unity 16 points", unity, [](ExportOptions& o) { o.pointsPerStrand = 16; }, ""},
        {"unreal 5000 points", unreal, [](ExportOptions& o) { o.pointsPerStrand = 5000; }, ""},
        {"unreal -3 points", unreal, [](ExportOptions& o) { o.pointsPerStrand = -3; }, points},
        {"unity barbs -1", unity, [](ExportOptions& o) { o.barbPoints = -1; }, barbs},
        {"unreal barbs -1", unreal, [](ExportOptions& o) { o.barbPoints = -1; }, barbs},
        {"unity barbs 1", unity, [](ExportOptions& o) { o.barbPoints = 1; }, barbs},
        {"unity density 0", unity, [](ExportOptions& o) { o.barbDensity = 0.0f; },
         "the barb density must be above 0 and at most 1"},
        {"unreal barb width 0", unreal, [](ExportOptions& o) { o.barbWidth = 0.0f; },
         "the barb width scale must be positive"},
        {"unity scale 0", unity, [](ExportOptions& o) { o.scale = 0.0f; },
         "the scale must be positive"},
        {"unreal scale 0", unreal, [](ExportOptions& o) { o.scale = 0.0f; }, ""},
    };
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(exportGroomFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(std::string(c.name) + ".abc");
        // Each case changes a single field of the default options, so the message can only come
        // from that field.
        ExportOptions options;
        c.change(options);
        EXPECT_EQ(thrownBy([&] { (*document.*c.exporter.run)(path, options, {}); }), c.message);
        // A refused option must leave no file behind, and an accepted one must have written it.
        // The check therefore proves both that validation comes first and that the valid cases
        // really export.
        EXPECT_EQ(std::filesystem::exists(path), c.message.empty());
    }
}

TEST(GroomDocumentExports, UnityResamplesAndScalesUnrealLeavesTheStrandsAsEvaluated) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(exportGroomFile());
    ExportOptions options;
    options.pointsPerStrand = 6;
    options.scale = 10.0f;
    // The strands are copied at 1/24 second, the time at which both files are read back, and
    // before the exports evaluate the groom again.
    const StrandSet evaluated = *document->evaluateForExport(framesToSeconds(1, 24), 1.0f);
    const std::string unityPath = folder.file("unity.abc");
    const std::string unrealPath = folder.file("unreal.abc");
    document->exportUnity(unityPath, options, {});
    document->exportUnreal(unrealPath, options, {});
    const StrandSet toUnity = readCurvesFile(unityPath, 1.0 / 24.0, "");
    ASSERT_EQ(toUnity.strandCount(), evaluated.strandCount());
    EXPECT_EQ(toUnity.uniformPointCount(), 6u);
    // The scale multiplies positions, so the highest point lies ten times as high. Resampling to
    // six points has to keep that highest point, or the extent would shrink.
    EXPECT_NEAR(toUnity.extent().max.y, 10.0f * evaluated.extent().max.y, 1e-3);
    // The unreal file may hold guides next to the strands, so the strands are asked for by name.
    // Their points must match the evaluated ones exactly, which rules out both resampling and
    // scaling.
    const StrandSet toUnreal = readCurvesFile(unrealPath, 1.0 / 24.0, "strands");
    ASSERT_EQ(toUnreal.strandCount(), evaluated.strandCount());
    EXPECT_EQ(toUnreal.points.get(), evaluated.points.get());
}

TEST(GroomDocumentExports, UnrealWritesThePrimaryGuidesUnityNone) {
    struct Case {
        const char* name;
        Exporter exporter;
        bool guides;
        bool childGuides;
        // The x of each guide written: the primary guides of five points, neither guide 4 of a
        // single point nor the children.
        std::vector<float> roots;
    };
    const Case cases[] = {
        {"unreal", unreal, true, false, {0.25f, 0.5f, 0.75f}},
        {"unreal two levels", unreal, true, true, {0.25f, 0.5f, 0.75f}},
        {"unreal without guides", unreal, false, true, {}},
        {"unity", unity, true, true, {}},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Child guides are part of the groom and not an export option, so each case needs its own
        // document.
        std::unique_ptr<GroomDocument> document =
            documentOf(exportGroomFile(json::object(), c.childGuides));
        ExportOptions options = frameRange(1, 2);
        options.guides = c.guides;
        const std::string path = folder.file(std::string(c.name) + ".abc");
        (*document.*c.exporter.run)(path, options, {});
        // Curves are counted per object and not per sample, so two exported frames still give
        // three guides.
        uint64_t written = 0;
        for (const CurvesObject& object : curvesObjects(path))
            if (holdsGuides(object.name))
                written += object.curves;
        ASSERT_EQ(written, c.roots.size());
        // Where no guides are expected the file has no guide curves to read, and the checks below
        // do not apply.
        if (written == 0)
            continue;
        const StrandSet guides = readCurvesFile(path, 1.0 / 24.0, "guides");
        ASSERT_EQ(guides.strandCount(), written);
        for (uint64_t g = 0; g < written; ++g) {
            EXPECT_EQ(guides.strandPointCount(g), 5u);
            EXPECT_FLOAT_EQ(guides.strandPoints(g)[0].x, c.roots[g]) << g;
        }
    }
}

TEST(GroomDocumentExports, GroomGroupsAreWrittenOnlyWhenAsked) {
    struct Case {
        const char* name;
        Exporter exporter;
        bool groups;
        std::vector<std::string> objects;
    };
    const Case cases[] = {
        {"unreal groups",
         unreal,
         true,
         {"/g/strands_group1", "/g/guides_group1", "/g/strands_group2"}},
        {"unreal no groups", unreal, false, {"/g/strands", "/g/guides"}},
        {"unity groups", unity, true, {"/g/group1/group1Shape", "/g/group2/group2Shape"}},
        {"unity no groups", unity, false, {"/g/gShape"}},
    };
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(exportGroomFile({{"groups", true}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportOptions options;
        options.groomGroups = c.groups;
        // Object names start with the name of the file, so each case writes g.abc into a folder of
        // its own to get the same root "/g".
        const std::string path = folder.file(std::string(c.name) + "/g.abc");
        std::filesystem::create_directories(folder.file(c.name));
        const ExportResult result = (*document.*c.exporter.run)(path, options, {});
        EXPECT_EQ(objectNames(path), c.objects);
        uint64_t strands = 0;
        for (const CurvesObject& object : curvesObjects(path))
            if (!holdsGuides(object.name))
                strands += object.curves;
        // The reported count covers the strands of all groups together and leaves out the guides,
        // whether or not the export was split.
        EXPECT_EQ(strands, result.count);
    }
}

} // namespace
} // namespace velloran::app::documenttest
