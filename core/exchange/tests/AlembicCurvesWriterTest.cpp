/*
 * Writes strands, groups of strands and scale meshes through AlembicCurvesWriter, then reopens the
 * archive to check what was stored. Frames go to a temporary file beside the target, and the
 * target is put in place when the writer is closed or destroyed in the normal way. Tests that read
 * the result therefore keep the writer in a block of its own and open the path after that block.
 * The first frame written settles the kind of frames, the groups, the channels and a hidden
 * visibility for the frames after it.
 */
#include "OgawaBytes.h"
#include "curvesTestFiles.h"

#include "exchange/AlembicCurvesWriter.h"

#include "exchange/AlembicCurvesReader.h"
#include "exchange/AlembicError.h"
#include "exchange/CurveArrays.h"
#include "exchange/alembic/MeshReader.h"
#include "exchange/alembic/XformReader.h"
#include "mesh/ScaleMesh.h"
#include "mesh/ScalpMesh.h"
#include "strands/InstanceSet.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

using abc::ogawatest::errorOf;
using abc::ogawatest::fileExists;
using abc::ogawatest::readFile;
using abc::ogawatest::scratchPath;
using abc::ogawatest::writeFile;
using curvestest::childNames;
using curvestest::frameSeconds;
using curvestest::metaOf;
using curvestest::objectAt;
using curvestest::paramOf;
using curvestest::strandsOf;
using curvestest::valuesAt;

// A unit square of two triangles with UVs equal to the corners' x and y; (u, v) = (0.5, 0.25)
// on triangle 0 lies at UV (0.75, 0.25).
ScalpMesh uvSquare() {
    ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    // Three UVs per triangle in corner order, so the two shared corners appear twice. With u
    // weighing the second corner, v the third and the rest the first, the root used below gives
    // 0.25 * (0, 0) + 0.5 * (1, 0) + 0.25 * (1, 1) = (0.75, 0.25).
    scalp.setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    return scalp;
}

// Strands with colours, a per-strand and a per-point channel, rooted on the square.
StrandSet lookedStrands(const std::vector<uint64_t>& counts) {
    StrandSet strands = strandsOf(counts);
    std::vector<StrandRoot>& roots = strands.roots.mutate(strands.arrayMutex);
    // The strands share one root on triangle 0, so a single UV value is expected for all of them.
    for (std::size_t s = 0; s < roots.size(); ++s)
        roots[s] = {0, 0.5f, 0.25f};
    strands.addStrandChannel("colorR", 0.5f);
    strands.addStrandChannel("colorG", 0.25f);
    strands.addStrandChannel("colorB", 1.0f);
    strands.addStrandChannel("clumpId", 3.0f);
    std::vector<float>& wet = strands.addPointChannel("wetness", 0.0f);
    for (std::size_t k = 0; k < wet.size(); ++k)
        wet[k] = static_cast<float>(k);
    return strands;
}

TEST(AlembicCurvesWriter, WritesThePlainLayoutFrameByFrame) {
    const std::string path = scratchPath("out.abc");
    // A file left by an earlier run would break the check below that the target does not exist
    // before close().
    std::filesystem::remove(path);
    const StrandSet strands = lookedStrands({3, 5});
    const ScalpMesh scalp = uvSquare();
    {
        AlembicCurvesOptions options;
        options.pointChannels = true;
        AlembicCurvesWriter writer(path, "hair", 0.0, frameSeconds, options);
        for (int f = 0; f < 3; ++f)
            writer.writeStrands(strands, &scalp);
        // Asked before close(), as the list is empty afterwards.
        EXPECT_EQ(writer.objectPaths(), std::vector<std::string>{"/hair/hairShape"});
        // The frames so far are in one temporary sibling; the target appears with close(), so
        // nothing half-written is found at that path.
        EXPECT_EQ(temporarySiblings(path).size(), 1u);
        EXPECT_FALSE(fileExists(path));
        writer.close();
    }
    EXPECT_TRUE(temporarySiblings(path).empty());
    const abc::Archive archive(path);
    EXPECT_EQ(childNames(archive.top()), std::vector<std::string>{"hair"});
    EXPECT_EQ(abc::XformReader(objectAt(archive, "hair")).sampleCount(), 3u);
    EXPECT_EQ(childNames(objectAt(archive, "hair")), std::vector<std::string>{"hairShape"});
    const abc::CurvesReader curves(objectAt(archive, "hair/hairShape"));
    ASSERT_EQ(curves.sampleCount(), 3u);
    for (std::size_t f = 0; f < 3; ++f)
        EXPECT_DOUBLE_EQ(curves.timeSampling().sampleTime(f),
                         static_cast<double>(f) * frameSeconds);
    const abc::CompoundProperty geom =
        objectAt(archive, "hair/hairShape").properties().compound(".geom");
    // Type, wrap, basis, basis: linear and non-periodic, so the curves run straight from point to
    // point.
    EXPECT_EQ(geom.scalar("curveBasisAndType").read<uint8_t>(abc::SampleSelector::atIndex(0)),
              (std::vector<uint8_t>{1, 0, 1, 1}));
    EXPECT_EQ(curves.widths().scope(), abc::GeometryScope::Vertex);
    // Without uvsPerPoint there is one UV per strand, taken from the scalp at its root; both
    // strands have the same root.
    EXPECT_EQ(curves.uvs().scope(), abc::GeometryScope::Uniform);
    EXPECT_EQ(valuesAt<abc::V2f>(curves.uvs()),
              (std::vector<abc::V2f>{{0.75f, 0.25f}, {0.75f, 0.25f}}));

    struct Param {
        std::string name;
        std::string podName;
        std::string scope;
        std::string interpretation;
    };
    // "strandId" is stored as 64-bit integers and not as floats like the channels, so ids come
    // back unchanged: a float holds all whole numbers exactly only up to 2^24.
    for (const Param& p :
         {Param{"strandId", "uint64_t", "uni", ""}, Param{"Cd", "float32_t", "uni", "rgb"},
          Param{"clumpId", "float32_t", "uni", ""}, Param{"wetness", "float32_t", "vtx", ""}}) {
        const abc::GeomParam param = paramOf(curves, p.name);
        ASSERT_TRUE(param.valid()) << p.name;
        EXPECT_EQ(metaOf(param, "podName"), p.podName) << p.name;
        EXPECT_EQ(metaOf(param, "geoScope"), p.scope) << p.name;
        EXPECT_EQ(metaOf(param, "interpretation"), p.interpretation) << p.name;
        EXPECT_EQ(param.sampleCount(), 3u) << p.name;
    }
    // The expected colours come from CurveArrays on the same strands, so this checks that the file
    // holds what that class yields, not how the colours are made.
    EXPECT_EQ(valuesAt<Vec3f>(paramOf(curves, "Cd")),
              CurveArrays(strands, nullptr, CurveArrays::visibleColorsFlag).strandColors);
    // Colour channels feed "Cd" and travel as channels too.
    EXPECT_TRUE(paramOf(curves, "colorR").valid());

    // The reader takes back ids, widths and the vertex channels.
    const StrandSet back = AlembicCurvesReader(path, "").read(frameSeconds);
    EXPECT_EQ(back.ids.get(), strands.ids.get());
    EXPECT_EQ(back.points.get(), strands.points.get());
    EXPECT_EQ(back.widths.get(), strands.widths.get());
    ASSERT_NE(back.pointChannel("wetness"), nullptr);
    EXPECT_EQ(*back.pointChannel("wetness"), *strands.pointChannel("wetness"));
}

TEST(AlembicCurvesWriter, UvsPerPointRepeatTheRootUvAndNoScalpMeansNoUvs) {
    const StrandSet strands = lookedStrands({5});
    const ScalpMesh scalp = uvSquare();
    const std::string perPoint = scratchPath("perPoint.abc");
    const std::string noScalp = scratchPath("noScalp.abc");
    {
        AlembicCurvesOptions options;
        options.uvsPerPoint = true;
        AlembicCurvesWriter writer(perPoint, "hair", 0.0, frameSeconds, options);
        writer.writeStrands(strands, &scalp);
        AlembicCurvesWriter plain(noScalp, "hair", 0.0, frameSeconds);
        // No scalp is passed, so the root cannot be turned into a UV, and the property is left out
        // instead of being filled with zeros.
        plain.writeStrands(strands);
    }
    const abc::Archive archive(perPoint);
    const abc::CurvesReader curves(objectAt(archive, "hair/hairShape"));
    EXPECT_EQ(curves.uvs().scope(), abc::GeometryScope::Vertex);
    EXPECT_EQ(valuesAt<abc::V2f>(curves.uvs()), std::vector<abc::V2f>(5, {0.75f, 0.25f}));
    const abc::Archive without(noScalp);
    EXPECT_FALSE(abc::CurvesReader(objectAt(without, "hair/hairShape")).uvs().valid());
}

TEST(AlembicCurvesWriter, OptionsAreCheckedBeforeAnythingIsCreated) {
    const std::string path = scratchPath("bad.abc");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float scale;
        uint64_t points;
        std::string message;
    };
    // NaN compares false with everything, so a test for scale <= 0 would let it through, and
    // infinity passes a test for scale > 0. The check has to cover both.
    for (const Case& c :
         {Case{0.0f, 0, "the scale must be positive"}, Case{-1.0f, 0, "the scale must be positive"},
          Case{std::nanf(""), 0, "the scale must be positive"},
          Case{inf, 0, "the scale must be positive"},
          Case{1.0f, 1, "strands need at least 2 points"}, Case{1.0f, 5000, "no error"}}) {
        AlembicCurvesOptions options;
        options.scale = c.scale;
        options.pointsPerStrand = c.points;
        EXPECT_EQ(errorOf([&] { AlembicCurvesWriter(path, "hair", 0.0, frameSeconds, options); }),
                  c.message)
            << c.scale << " " << c.points;
    }
    // A frame step of 0 is refused with the message for a file that cannot be created, so this one
    // starts with the path, unlike the messages about options.
    EXPECT_EQ(errorOf([&] {
                  AlembicCurvesWriter(path, "hair", 0.0, 0.0);
              }).rfind("cannot create '" + path + "': ", 0),
              0u);
    // Failed constructors must not leave a temporary file, and the one accepted case was destroyed
    // at once, which completed its file.
    EXPECT_TRUE(temporarySiblings(path).empty());
}

TEST(AlembicCurvesWriter, ScaleResamplingAndWidths) {
    StrandSet strands = strandsOf({6});
    // Leaves 4 widths for 6 points, so the last two points have none. Written without scaling,
    // those two get 1.
    strands.widths.mutate(strands.arrayMutex).resize(4);
    struct Case {
        AlembicCurvesOptions options;
        std::size_t points;
        std::vector<float> widths;
    };
    AlembicCurvesOptions scaled;
    scaled.scale = 0.01f;
    AlembicCurvesOptions resampled;
    resampled.pointsPerStrand = 8;
    const Case cases[] = {
        {{}, 6, {0.1f, 0.2f, 0.3f, 0.4f, 1.0f, 1.0f}},
        // Widths that are not per point come out of the scaling as 1, scaled.
        {scaled, 6, std::vector<float>(6, 0.01f)},
        {resampled, 8, {}},
    };
    for (const Case& c : cases) {
        const std::string path = scratchPath("widths.abc");
        {
            AlembicCurvesWriter writer(path, "hair", 0.0, frameSeconds, c.options);
            writer.writeStrands(strands);
        }
        const abc::Archive archive(path);
        const abc::CurvesReader curves(objectAt(archive, "hair/hairShape"));
        const abc::CurvesReader::Sample sample = curves.read(abc::SampleSelector::atIndex(0));
        EXPECT_EQ(sample.vertexCounts, std::vector<int32_t>{static_cast<int32_t>(c.points)});
        // An empty list means the widths are not compared; the resampled case checks its 8 points
        // alone.
        if (c.widths.empty())
            continue;
        const std::vector<float> widths = valuesAt<float>(curves.widths());
        ASSERT_EQ(widths.size(), c.widths.size());
        for (std::size_t k = 0; k < widths.size(); ++k)
            EXPECT_FLOAT_EQ(widths[k], c.widths[k]) << k;
        // Point 5 lies at y = 5, so a scale of 0.01 must give 0.05: positions are scaled along
        // with the widths.
        EXPECT_FLOAT_EQ(sample.positions[5].y, 5.0f * c.options.scale);
    }
}

TEST(AlembicCurvesWriter, RootWidthsAreFilledFromTheStrand) {
    StrandSet strands = strandsOf({3});
    // The strand's widths are 0.1, 0.2 and 0.3 before this. The zero at the root is written as
    // 0.3, the strand's widest value and here also its last, while the 0.2 stays.
    strands.widths.mutate(strands.arrayMutex)[0] = 0.0f;
    const std::string path = scratchPath("roots.abc");
    {
        AlembicCurvesOptions options;
        options.fillRootWidths = true;
        AlembicCurvesWriter writer(path, "hair", 0.0, frameSeconds, options);
        writer.writeStrands(strands);
    }
    const abc::Archive archive(path);
    const abc::CurvesReader curves(objectAt(archive, "hair/hairShape"));
    EXPECT_EQ(valuesAt<float>(curves.widths()), (std::vector<float>{0.3f, 0.2f, 0.3f}));
    // The caller's strands stay as they were.
    EXPECT_EQ(strands.widths.get()[0], 0.0f);
}

TEST(AlembicCurvesWriter, ChannelsAreFixedByTheFirstFrame) {
    StrandSet first = strandsOf({2, 2});
    // "Cd" and "strandId" are names of parameters the writer makes itself. A channel of such a
    // name is not written, so "strandId" appears once and there is no "Cd" for these strands.
    first.addStrandChannel("Cd", 1.0f);
    first.addStrandChannel("strandId", 1.0f);
    first.addStrandChannel("roughness", 0.5f);
    first.addPointChannel("roughness", 0.7f); // named like a strand channel: not written
    first.addPointChannel("wetness", 0.25f);
    StrandSet later = strandsOf({2, 2});
    // A channel that first turns up on the second frame is not added, as it would have no value
    // for the first.
    later.addStrandChannel("late", 2.0f);
    const std::string path = scratchPath("channels.abc");
    {
        AlembicCurvesOptions options;
        options.pointChannels = true;
        AlembicCurvesWriter writer(path, "hair", 0.0, frameSeconds, options);
        writer.writeStrands(first);
        // This frame lacks "roughness" and "wetness"; the gap is filled with zeros, so both
        // parameters still have a value at this frame.
        writer.writeStrands(later);
    }
    const abc::Archive archive(path);
    const abc::CurvesReader curves(objectAt(archive, "hair/hairShape"));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < curves.arbGeomParams().propertyCount(); ++i)
        names.push_back(curves.arbGeomParams().propertyHeader(i).name);
    EXPECT_EQ(names, (std::vector<std::string>{"strandId", "roughness", "wetness"}));
    EXPECT_EQ(metaOf(paramOf(curves, "roughness"), "geoScope"), "uni");
    EXPECT_EQ(valuesAt<float>(paramOf(curves, "roughness"), 0), std::vector<float>(2, 0.5f));
    EXPECT_EQ(valuesAt<float>(paramOf(curves, "roughness"), 1), std::vector<float>(2, 0.0f));
    EXPECT_EQ(valuesAt<float>(paramOf(curves, "wetness"), 0), std::vector<float>(4, 0.25f));
    EXPECT_EQ(valuesAt<float>(paramOf(curves, "wetness"), 1), std::vector<float>(4, 0.0f));
}

TEST(AlembicCurvesWriter, HiddenStrandsGetAHiddenVisibilityOnEveryFrame) {
    StrandSet strands = strandsOf({2});
    auto instances = std::make_shared<InstanceSet>();
    instances->hideStrands = true;
    strands.instances = instances;
    const std::string path = scratchPath("hidden.abc");
    {
        AlembicCurvesWriter writer(path, "hair", 0.0, frameSeconds);
        writer.writeStrands(strands);
        // This frame has no instance set to hide its strands, yet it is stored as hidden too: the
        // first frame has settled it.
        writer.writeStrands(strandsOf({2}));
    }
    const abc::Archive archive(path);
    const abc::ScalarProperty visible =
        objectAt(archive, "hair/hairShape").properties().scalar("visible");
    ASSERT_TRUE(visible.valid());
    EXPECT_EQ(visible.sampleCount(), 2u);
    for (int64_t f = 0; f < 2; ++f)
        EXPECT_EQ(visible.read<int8_t>(abc::SampleSelector::atIndex(f)), std::vector<int8_t>{0});
}

// Two quads: scale 0 owns triangles 0-1, scale 1 triangles 2-3.
ScaleMesh twoQuadScales() {
    ScaleMesh mesh;
    // Quad q starts at x = 2 * q and has four vertices of its own, 4 * q to 4 * q + 3, so the two
    // scales share none.
    for (int q = 0; q < 2; ++q)
        for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
            mesh.positions.push_back({static_cast<float>(x + 2 * q), static_cast<float>(y), 0});
            mesh.normals.push_back({0, 0, 1});
            mesh.uvs.push_back({static_cast<float>(x), static_cast<float>(y)});
            mesh.colors.push_back({static_cast<float>(q), 0.5f, 0});
        }
    mesh.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    // The records differ in variant, random number, root UV and root colour, so a value read back
    // tells its scale: variants 1 and 2, random numbers 0.25 and 0.5. Their triangle ranges start
    // at 0 and 2.
    for (uint32_t q = 0; q < 2; ++q) {
        ScaleRecord record;
        record.variant = static_cast<uint16_t>(q + 1);
        record.firstTriangle = 2 * q;
        record.triangleCount = 2;
        record.random = 0.25f * static_cast<float>(q + 1);
        record.rootUV = {0.1f * static_cast<float>(q), 0.2f};
        record.rootColor = {static_cast<float>(q), 1, 0};
        mesh.scales.push_back(record);
    }
    return mesh;
}

TEST(AlembicCurvesWriter, WritesTheScalesMeshBesideTheCurves) {
    const ScaleMesh scales = twoQuadScales();
    const std::string path = scratchPath("scales.abc");
    {
        AlembicCurvesWriter writer(path, "hair", 0.0, frameSeconds);
        writer.writeStrands(strandsOf({2}), nullptr, &scales);
        // Given no scales here, the mesh still gets a sample, so its frames stay in step with the
        // curves.
        writer.writeStrands(strandsOf({2}));
    }
    const abc::Archive archive(path);
    EXPECT_EQ(childNames(objectAt(archive, "hair")),
              (std::vector<std::string>{"hairShape", "scales"}));
    const abc::MeshReader mesh(objectAt(archive, "hair/scales/scalesShape"));
    ASSERT_EQ(mesh.sampleCount(), 2u);
    const abc::MeshReader::Sample sample = mesh.read(abc::SampleSelector::atIndex(0));
    // The last two corners of each triangle are swapped, (0, 1, 2) to (0, 2, 1), which turns the
    // winding round. The UVs are stored per corner and have to be swapped along: the second one is
    // that of vertex 2, (1, 1).
    EXPECT_EQ(sample.faceIndices, (std::vector<int32_t>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
    EXPECT_EQ(sample.faceCounts, std::vector<int32_t>(4, 3));
    EXPECT_EQ(mesh.uvs().scope(), abc::GeometryScope::FaceVarying);
    EXPECT_EQ(mesh.normals().scope(), abc::GeometryScope::FaceVarying);
    const std::vector<abc::V2f> uvs = valuesAt<abc::V2f>(mesh.uvs());
    ASSERT_EQ(uvs.size(), 12u);
    EXPECT_EQ(uvs[1], (abc::V2f{1, 1})); // corner c of triangle (0, 1, 2)
    // Values of a scale are repeated for each of its triangles. "scaleId" carries the record's
    // random number, not an index: 0.25 for triangles 0 and 1, 0.5 for 2 and 3.
    EXPECT_EQ(valuesAt<float>(paramOf(mesh, "scaleId")),
              (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(valuesAt<int32_t>(paramOf(mesh, "scaleVariant")), (std::vector<int32_t>{1, 1, 2, 2}));
    EXPECT_EQ(valuesAt<abc::V2f>(paramOf(mesh, "scaleUV"))[2], (abc::V2f{0.1f, 0.2f}));
    EXPECT_EQ(valuesAt<Vec3f>(paramOf(mesh, "scaleRootColor"))[3], (Vec3f{1, 1, 0}));
    // Colours stay per vertex: one for each of the 8 vertices, not for the 12 triangle corners.
    EXPECT_EQ(metaOf(paramOf(mesh, "scaleColor"), "geoScope"), "vtx");
    EXPECT_EQ(valuesAt<Vec3f>(paramOf(mesh, "scaleColor")).size(), 8u);
    // A frame without scales stores an empty mesh.
    EXPECT_TRUE(mesh.read(abc::SampleSelector::atIndex(1)).positions.empty());
}

TEST(AlembicCurvesWriter, AScaleMeshBreakingItsListsIsRefusedBeforeWriting) {
    ScaleMesh broken = twoQuadScales();
    // The vertices are numbered 0 to 7, so 8 is the smallest index that must be refused.
    broken.indices[4] = 8;
    ScaleMesh shortColors = twoQuadScales();
    // Leaves 7 colours for 8 vertices, a mismatch between the lists while the indices are valid.
    shortColors.colors.pop_back();
    const std::string path = scratchPath("brokenScales.abc");
    {
        AlembicCurvesWriter writer(path, "hair", 0.0, frameSeconds);
        for (const ScaleMesh* scales : {&broken, &shortColors})
            EXPECT_EQ(errorOf([&] { writer.writeStrands(strandsOf({2}), nullptr, scales); }),
                      "cannot write the scales: the scale mesh's lists do not match its vertices");
    }
    const abc::Archive archive(path);
    // The strands of the refused calls are absent too, so the scales have to be checked before the
    // curves object is made.
    EXPECT_EQ(childNames(objectAt(archive, "hair")), std::vector<std::string>{});
}

TEST(AlembicCurvesWriter, GroupsGetSafeUniqueObjectNames) {
    const StrandSet a = strandsOf({2});
    const StrandSet b = strandsOf({3, 3});
    const std::string single = scratchPath("single.abc");
    const std::string several = scratchPath("several.abc");
    {
        AlembicCurvesWriter one(single, "hair", 0.0, frameSeconds);
        // One group alone gets no level of its own: its curves become /hair/hairShape, as without
        // groups.
        one.writeStrandGroups({{"a", &a, 0}});
        AlembicCurvesWriter three(several, "hair", 0.0, frameSeconds);
        // "a b" and "a?b" both turn into a_b, so the second gets the suffix _2, and the empty name
        // becomes group. The last number is points per strand: 4 for "a?b" turns its strands of 3
        // points into strands of 4.
        three.writeStrandGroups({{"a b", &a, 0}, {"a?b", &b, 4}, {"", &a, 0}});
        EXPECT_EQ(three.objectPaths(),
                  (std::vector<std::string>{"/hair/a_b/a_bShape", "/hair/a_b_2/a_b_2Shape",
                                            "/hair/group/groupShape"}));
        // A missing group is written with no curves; a new one is ignored.
        three.writeStrandGroups({{"a b", &a, 0}, {"new", &b, 0}});
    }
    const abc::Archive one(single);
    EXPECT_EQ(childNames(objectAt(one, "hair")), std::vector<std::string>{"hairShape"});
    const abc::Archive three(several);
    EXPECT_EQ(childNames(objectAt(three, "hair")),
              (std::vector<std::string>{"a_b", "a_b_2", "group"}));
    const abc::CurvesReader second(objectAt(three, "hair/a_b_2/a_b_2Shape"));
    EXPECT_EQ(second.read(abc::SampleSelector::atIndex(0)).vertexCounts,
              (std::vector<int32_t>{4, 4}));
    // The group left out of the second frame still has a sample there, an empty one, so its later
    // samples would keep their frame numbers.
    EXPECT_TRUE(second.read(abc::SampleSelector::atIndex(1)).vertexCounts.empty());
    EXPECT_EQ(abc::XformReader(objectAt(three, "hair/a_b")).sampleCount(), 2u);
}

TEST(AlembicCurvesWriter, TheKindOfFramesAndTheLifecycleAreEnforced) {
    const StrandSet a = strandsOf({2});
    const std::string path = scratchPath("lifecycle.abc");
    AlembicCurvesWriter groups(path, "hair", 0.0, frameSeconds);
    // The refused call does not count as a first frame: the next one may still choose the groups.
    EXPECT_EQ(errorOf([&] {
                  groups.writeStrandGroups({{"a", &a, 0}, {"a", &a, 0}});
              }),
              "two groups named 'a'");
    groups.writeStrandGroups({{"a", &a, 0}, {"b", &a, 0}});
    // Repeated names are refused while the groups are being chosen; here they are fixed already,
    // and the same call as above passes.
    EXPECT_EQ(errorOf([&] { groups.writeStrandGroups({{"a", &a, 0}, {"a", &a, 0}}); }), "no error");
    EXPECT_EQ(errorOf([&] { groups.writeStrands(a); }), "the strands were written in groups");
    groups.close();
    EXPECT_EQ(errorOf([&] { groups.close(); }), "no error");
    // The closed state is reported ahead of the mismatch between plain and grouped frames, which
    // would apply here as well.
    EXPECT_EQ(errorOf([&] { groups.writeStrands(a); }), "writer is closed");
    EXPECT_EQ(groups.objectPaths(), std::vector<std::string>{});

    AlembicCurvesWriter plain(scratchPath("plain.abc"), "hair", 0.0, frameSeconds);
    plain.writeStrands(a);
    EXPECT_EQ(errorOf([&] {
                  plain.writeStrandGroups({{"a", &a, 0}});
              }),
              "the strands were written without groups");
}

TEST(AlembicCurvesWriter, DestroyedWhileUnwindingLeavesTheTargetAsItWas) {
    const std::string path = scratchPath("unwind.abc");
    writeFile(path, "a good file");
    try {
        AlembicCurvesWriter writer(path, "hair", 0.0, frameSeconds);
        writer.writeStrands(strandsOf({2}));
        // The exception leaves the block with the writer still open. Its destructor then drops the
        // temporary file; on a normal exit, as in the block further down, it completes the file
        // and replaces the target.
        throw std::runtime_error("export failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readFile(path), "a good file");
    EXPECT_TRUE(temporarySiblings(path).empty());
    {
        AlembicCurvesWriter writer(path, "hair", 0.0, frameSeconds);
        writer.writeStrands(strandsOf({2}));
    }
    EXPECT_NE(readFile(path), "a good file");
}

} // namespace
} // namespace velloran
