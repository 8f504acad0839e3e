/*
 * Checks reading curves back from Alembic archives, both for a point in time and sample by sample.
 * The archives come from three places: writeCurves drives the regular writers, handMadeCurvesFile
 * assembles the bytes itself for content those writers do not produce, and some tests open shared
 * fixture files and skip when these are absent. A test puts a finished archive at a path and then
 * opens it by that path, so the file has to be complete before it is read. Expected values are
 * often chosen to tell which sample, curve and point they came from.
 */
#include "OgawaBytes.h"

#include "exchange/AlembicCurvesReader.h"

#include "exchange/AlembicError.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/XformWriter.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velloran {
namespace {

using abc::ogawatest::errorOf;
using abc::ogawatest::fixturePath;
using abc::ogawatest::scratchPath;

// One sample of curves: counts and points, optional per-point widths.
struct Frame {
    // One entry per curve, whose points lie back to back in `points`: counts {2, 3} make curve 0
    // of points 0 and 1 and curve 1 of points 2 to 4.
    std::vector<int32_t> counts;
    std::vector<Vec3f> points;
    std::vector<float> widths;
};

// Writes the frames as /<xform>/<curves> (or /<curves> without an xform name), one sample a
// second from 1.0; `more` adds parameters or objects.
std::string writeCurves(const std::string& name, const std::vector<Frame>& frames,
                        const std::string& xformName = "hair",
                        const std::function<void(abc::CurvesWriter&, std::size_t)>& perFrame = {},
                        const std::function<void(abc::ArchiveWriter&, uint32_t)>& more = {}) {
    const std::string path = scratchPath(name);
    abc::ArchiveWriter writer(path);
    const uint32_t ts = writer.addTimeSampling(abc::TimeSampling::uniform(1.0, 1.0));
    abc::ObjectWriter parent = writer.top();
    if (!xformName.empty()) {
        abc::XformWriter xform = parent.addXform(xformName, ts);
        // The transform gets as many samples as the curves, each an identity, so it leaves the
        // points where the tests expect them.
        for (std::size_t f = 0; f < frames.size(); ++f)
            xform.setIdentity();
        parent = xform;
    }
    // With no frames the loop below does not run and the curves object stays without samples,
    // which StoredSamplesComeBackOneByOne uses.
    abc::CurvesWriter curves =
        parent.addCurves(xformName.empty() ? "curves" : xformName + "Shape", ts);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        abc::CurvesSample sample;
        sample.positions = frames[f].points;
        sample.vertexCounts = frames[f].counts;
        if (!frames[f].widths.empty())
            sample.widths = std::span<const float>(frames[f].widths);
        curves.set(sample);
        if (perFrame)
            perFrame(curves, f);
    }
    // Runs last, so the objects it adds come after the curves above. The tests count on this order
    // when they compare ids or widths of several objects as one list.
    if (more)
        more(writer, ts);
    writer.close();
    return path;
}

// Two curves of 2 and 3 points that share one z, so the z read back tells which sample, or which
// mix of two, it came from: halfway between curvePair(0) and curvePair(4) it is 2.
Frame curvePair(float z) {
    return {{2, 3}, {{0, 0, z}, {0, 1, z}, {1, 0, z}, {1, 1, z}, {1, 2, z}}, {}};
}

// Returns a copy, so it can take the temporary that read() returns and the result outlives it.
std::vector<Vec3f> pointsOf(const StrandSet& strands) { return strands.points.get(); }
std::vector<uint64_t> idsOf(const StrandSet& strands) { return strands.ids.get(); }

// The samples lie at 1.0 and 2.0 with z 0 and 4. Time 1.25 gives 0 + 0.25 * 4 = 1, and times
// before the first or after the last sample give that sample unchanged. The comparison is exact,
// so at 1.0 + 5e-8 the reader must take the stored sample: a blend would leave z at about 2e-7.
TEST(AlembicCurvesReader, BlendsPositionsBetweenTheSamplesAroundTheTime) {
    const std::string path = writeCurves("blend.abc", {curvePair(0.0f), curvePair(4.0f)});
    const AlembicCurvesReader reader(path, "");
    struct Case {
        double time;
        float z;
    };
    const Case cases[] = {{1.0, 0.0f},        {1.25, 1.0f},       {1.75, 3.0f}, {2.0, 4.0f},
                          {1.0 + 5e-8, 0.0f}, {2.0 - 5e-8, 4.0f}, {0.0, 0.0f},  {9.0, 4.0f}};
    for (const Case& c : cases) {
        const StrandSet strands = reader.read(c.time);
        ASSERT_EQ(strands.strandCount(), 2u) << c.time;
        EXPECT_EQ(strands.strandPointCount(1), 3u);
        for (const Vec3f& p : pointsOf(strands))
            EXPECT_EQ(p.z, c.z) << c.time;
    }
    double start = -1.0;
    double end = -1.0;
    EXPECT_TRUE(reader.timeRange(&start, &end));
    EXPECT_EQ(start, 1.0);
    EXPECT_EQ(end, 2.0);
    EXPECT_TRUE(reader.timeRange(nullptr, nullptr));
}

TEST(AlembicCurvesReader, SamplesOfAnotherTopologyAreNotBlended) {
    Frame later = curvePair(4.0f);
    // {3, 2} and {2, 3} both make five points, so the reader has to compare the counts themselves;
    // comparing the number of points would blend curves split at different places.
    later.counts = {3, 2};
    const AlembicCurvesReader reader(writeCurves("topology.abc", {curvePair(0.0f), later}), "");
    // The nearest sample alone, the earlier one on a tie.
    EXPECT_EQ(pointsOf(reader.read(1.25)), curvePair(0.0f).points);
    EXPECT_EQ(pointsOf(reader.read(1.5)), curvePair(0.0f).points);
    EXPECT_EQ(reader.read(1.75).strandPointCount(0), 3u);
    EXPECT_EQ(pointsOf(reader.read(1.75)), later.points);
}

TEST(AlembicCurvesReader, IdsAreStoredOrHashedFromTheObjectsFullName) {
    const std::string path = writeCurves(
        "ids.abc", {curvePair(0.0f), curvePair(1.0f)}, "hair",
        [](abc::CurvesWriter& curves, std::size_t f) {
            // One id for two curves, and on the first frame alone: this covers both a list too
            // short for the curves and a frame without ids of its own.
            if (f == 0)
                curves.addParam("strandId", abc::ParamType::UInt64, abc::GeometryScope::Uniform)
                    .set(std::span<const uint64_t>(std::vector<uint64_t>{41}));
        },
        [](abc::ArchiveWriter& writer, uint32_t ts) {
            abc::CurvesWriter bare = writer.top().addCurves("bare", ts);
            const Frame frame = curvePair(7.0f);
            bare.set({frame.points, frame.counts, std::nullopt, std::nullopt});
        });
    const AlembicCurvesReader reader(path, "");
    const StrandSet strands = reader.read(2.0);
    ASSERT_EQ(strands.strandCount(), 4u);
    // A short "strandId" gives the rest hashed ids; every frame reads the same ids.
    const auto nameHash = [](const std::string& name) {
        // Repeats the expected hash: seeded with the name's length, then taking in the bytes in
        // order. The cast through unsigned char keeps bytes above 127 from being sign-extended
        // where char is signed.
        uint64_t h = hashMix(name.size());
        for (const char c : name)
            h = hashCombine(h, static_cast<uint64_t>(static_cast<unsigned char>(c)));
        return h;
    };
    const uint64_t hairHash = nameHash("/hair/hairShape");
    const uint64_t bareHash = nameHash("/bare");
    // The curve's index within its own object goes into the hash, so `bare` starts again at 0
    // although its curves are strands 2 and 3 of the set.
    EXPECT_EQ(idsOf(strands), (std::vector<uint64_t>{41, hashCombine(hairHash, uint64_t{1}),
                                                     hashCombine(bareHash, uint64_t{0}),
                                                     hashCombine(bareHash, uint64_t{1})}));
    EXPECT_EQ(idsOf(reader.read(1.0)), idsOf(strands));
}

TEST(AlembicCurvesReader, WidthsAndAttributesPerPoint) {
    Frame first = curvePair(0.0f);
    first.widths = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    const std::string path = writeCurves(
        "channels.abc", {first}, "hair",
        [](abc::CurvesWriter& curves, std::size_t) {
            // Two values for two curves fit the Uniform scope, but such a parameter is not taken
            // over as a strand channel: the list of strand channel names stays empty.
            curves.addParam("perCurve", abc::ParamType::Float, abc::GeometryScope::Uniform)
                .set(std::span<const float>(std::vector<float>{1.0f, 2.0f}));
            // One value for five points does not fit the Vertex scope, so the parameter is left
            // out of the point channels.
            curves.addParam("short", abc::ParamType::Float, abc::GeometryScope::Vertex)
                .set(std::span<const float>(std::vector<float>{1.0f}));
        },
        [](abc::ArchiveWriter& writer, uint32_t ts) {
            abc::CurvesWriter other = writer.top().addCurves("other", ts);
            const Frame frame = {{2}, {{5, 0, 0}, {5, 1, 0}}, {}};
            abc::CurvesSample sample{frame.points, frame.counts, std::nullopt, std::nullopt};
            other.set(sample);
            // This object alone has "roughness". The channel still covers the whole set, with 0
            // for the five points of the first object.
            other.addParam("roughness", abc::ParamType::Float, abc::GeometryScope::Vertex)
                .set(std::span<const float>(std::vector<float>{0.25f, 0.75f}));
        });
    const StrandSet strands = AlembicCurvesReader(path, "").read(1.0);
    ASSERT_EQ(strands.strandCount(), 3u);
    EXPECT_EQ(strands.widths.get(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(strands.pointChannelNames(), std::vector<std::string>{"roughness"});
    EXPECT_EQ(*strands.pointChannel("roughness"),
              (std::vector<float>{0, 0, 0, 0, 0, 0.25f, 0.75f}));
    EXPECT_TRUE(strands.strandChannelNames().empty());
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        EXPECT_EQ(strands.roots.get()[i], StrandRoot{});
}

TEST(AlembicCurvesReader, TheObjectNameSelectsASubtree) {
    const std::string path = writeCurves(
        "scope.abc", {curvePair(0.0f)}, "hair", {}, [](abc::ArchiveWriter& writer, uint32_t ts) {
            abc::XformWriter fur = writer.top().addXform("fur", ts);
            abc::CurvesWriter curves = fur.addCurves("hair", ts);
            const Frame frame = {{2, 0}, {{9, 0, 0}, {9, 1, 0}}, {}};
            curves.set({frame.points, frame.counts, std::nullopt, std::nullopt});
        });
    // The name is compared with object names, not with paths: "hair" finds the transform with 2
    // strands below it and /fur/hair with 2 more, 4 together, while "/hair" finds nothing. A name
    // without a match gives an empty set, not an error.
    struct Case {
        const char* name;
        uint64_t strands;
    };
    // "hair" names the xform above hairShape and the curves under fur.
    const Case cases[] = {{"", 4},          {"hair", 4},  {"fur", 2},
                          {"hairShape", 2}, {"/hair", 0}, {"nothing", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AlembicCurvesReader(path, c.name).read(1.0).strandCount(), c.strands) << c.name;
    // A curve of no points is a strand without points.
    const StrandSet fur = AlembicCurvesReader(path, "fur").read(1.0);
    EXPECT_EQ(fur.strandPointCount(1), 0u);
    // A value that must survive: with a single sample there is no range, and timeRange returns
    // false without touching the output.
    double start = 5.0;
    EXPECT_FALSE(AlembicCurvesReader(path, "").timeRange(&start, nullptr));
    EXPECT_EQ(start, 5.0);
}

TEST(AlembicCurvesReader, FilesThatCannotBeOpenedNameThePathOnce) {
    const std::string missing = scratchPath("missing.abc");
    const std::string message = errorOf([&] { AlembicCurvesReader reader(missing, ""); });
    // rfind from position 0 can match at the start alone, which makes it a starts-with test. What
    // follows the colon is left open.
    EXPECT_EQ(message.rfind("cannot read '" + missing + "': ", 0), 0u) << message;
    EXPECT_EQ(message.find("cannot read", 1), std::string::npos) << message;

    const std::string text = scratchPath("text.abc");
    abc::ogawatest::writeFile(text, "not an archive");
    EXPECT_EQ(errorOf([&] {
                  AlembicCurvesReader reader(text, "");
              }).rfind("cannot read '" + text + "': ", 0),
              0u);
}

TEST(AlembicCurvesReader, ReferenceFileWithThreeFrames) {
    const std::string path = fixturePath("curves_three_frames.abc");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "the shared fixture folder is absent: " << path;
    const AlembicCurvesReader reader(path, "");
    const StrandSet strands = reader.read(2.0 / 24.0);
    ASSERT_EQ(strands.strandCount(), 3u);
    EXPECT_EQ(idsOf(strands), (std::vector<uint64_t>{7, 8, 9}));
    const std::vector<float>* wetness = strands.pointChannel("wetness");
    ASSERT_NE(wetness, nullptr);
    uint64_t k = 0;
    for (uint64_t s = 0; s < 3; ++s)
        for (uint64_t i = 0; i < strands.strandPointCount(s); ++i, ++k) {
            EXPECT_EQ(strands.points.get()[k], (Vec3f{float(s), float(i), 1.0f}));
            EXPECT_FLOAT_EQ(strands.widths.get()[k], 0.01f * float(i + 1));
            EXPECT_FLOAT_EQ((*wetness)[k], 0.5f + float(i));
        }
    // A quarter past the first sample: positions blend, the attribute is the nearest sample's.
    const StrandSet between = reader.read(1.25 / 24.0);
    EXPECT_FLOAT_EQ(between.points.get()[1].z, 0.25f);
    // The first two samples hold 1 and 1.5 for this point; a blend would give 1.125, the nearest
    // sample gives 1.
    EXPECT_FLOAT_EQ((*between.pointChannel("wetness"))[1], 1.0f);
    double start = 0.0;
    double end = 0.0;
    ASSERT_TRUE(reader.timeRange(&start, &end));
    EXPECT_DOUBLE_EQ(start, 1.0 / 24.0);
    EXPECT_DOUBLE_EQ(end, 3.0 / 24.0);
}

TEST(AlembicCurvesReader, ReferenceFilesWithTransformsAndAnEmptyFrame) {
    const std::string xforms = fixturePath("xform_ops_acyclic.abc");
    const std::string empty = fixturePath("curves_empty_frame.abc");
    if (!std::filesystem::exists(xforms) || !std::filesystem::exists(empty))
        GTEST_SKIP() << "the shared fixture folder is absent: " << xforms;
    // The child does not inherit: only its own translation applies, at every time.
    for (const double time : {0.0, 0.5, 1.0})
        EXPECT_EQ(pointsOf(AlembicCurvesReader(xforms, "parent").read(time)),
                  (std::vector<Vec3f>{{0, 0, 5}, {0, 0, 6}}))
            << time;
    const AlembicCurvesReader reader(empty, "");
    EXPECT_EQ(reader.read(2.0 / 24.0).strandCount(), 0u);
    // The samples around this time hold one curve and none. They cannot be blended, so the nearer
    // one is returned with its own points and widths.
    const StrandSet nearFirst = reader.read(1.25 / 24.0);
    ASSERT_EQ(nearFirst.strandCount(), 1u);
    EXPECT_EQ(pointsOf(nearFirst), (std::vector<Vec3f>{{0, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(nearFirst.widths.get(), (std::vector<float>{0.1f, 0.2f}));
}

// Widths as other programs store them: a scope, and indices when the values are indexed.
struct HandMadeWidths {
    std::vector<float> values;
    std::string scope;
    // Element i uses values[indices[i]]: values {0.3, 0.7} with indices {1, 0} give 0.7 and then
    // 0.3. Empty means the values are stored directly.
    std::vector<uint32_t> indices = {};
};

// One sample of curves under /hair/hairShape built byte by byte, for counts and widths the
// writers do not produce.
struct HandMadeCurves {
    std::vector<Vec3f> points;
    std::vector<int32_t> counts;
    bool withPositions = true;
    // Unset means no "width" property; set but without values, the property exists and its sample
    // is empty.
    std::optional<HandMadeWidths> widths = std::nullopt;
    // Type, wrap, basis, basis: linear, non-periodic unless given.
    std::string basisAndType = std::string("\x01\x00\x01\x01", 4);
};

// Stores the sample bytes in `file` as it goes and keeps what that returns in the property tree,
// so the object has to be built into that same builder.
abc::ogawatest::BuiltObject handMadeCurvesObject(abc::ogawatest::OgawaBuilder& file,
                                                 const HandMadeCurves& c, const std::string& name) {
    using namespace abc::ogawatest;
    const uint64_t empty = file.data("");
    // An array property gets two entries per sample, the raw values and a second block that is
    // empty here; the scalar properties below list their sample alone.
    const auto array = [&](const std::string& raw) {
        return std::vector<uint64_t>{file.sample(raw), empty};
    };
    std::vector<BuiltProperty> geom{
        {headerFields(1, 11, 6, ".selfBnds", 1, 0, true, "interpretation=box"),
         {file.sample(std::string(48, '\0'))},
         {}},
        {headerFields(2, 6, 1, "nVertices", 1, 0, true), array(rawBytes(c.counts)), {}},
        {headerFields(1, 1, 4, "curveBasisAndType", 1, 0, true), {file.sample(c.basisAndType)}, {}},
    };
    if (c.withPositions)
        geom.push_back(
            {headerFields(2, 10, 3, "P", 1, 0, true, "geoScope=vtx;interpretation=point"),
             array(rawBytes(c.points)),
             {}});
    if (c.widths) {
        const std::string meta = "arrayExtent=1;geoScope=" + c.widths->scope +
                                 ";isGeomParam=true;podExtent=1;podName=float32_t";
        if (c.widths->indices.empty()) {
            geom.push_back({headerFields(2, 10, 1, "width", 1, 0, true, meta),
                            array(rawBytes(c.widths->values)),
                            {}});
        } else {
            // Indexed widths turn "width" from an array into a compound of the same name, with the
            // distinct values in ".vals" and the element numbers in ".indices".
            geom.push_back({headerFields(0, 0, 0, "width", 0, 0, false, meta),
                            {},
                            {{headerFields(2, 10, 1, ".vals", 1, 0, true, meta),
                              array(rawBytes(c.widths->values)),
                              {}},
                             {headerFields(2, 5, 1, ".indices", 1, 0, true),
                              array(rawBytes(c.widths->indices)),
                              {}}}});
        }
    }
    const BuiltProperty compound{
        headerFields(0, 0, 0, ".geom", 0, 0, false,
                     "schema=AbcGeom_Curve_v2;schemaBaseType=AbcGeom_GeomBase_v1"),
        {},
        geom};
    return {name,
            "schema=AbcGeom_Curve_v2;schemaBaseType=AbcGeom_GeomBase_v1;"
            "schemaObjTitle=AbcGeom_Curve_v2:.geom",
            {compound},
            {}};
}

// The curves under /hair as hairShape, hairShape1, ... in order.
std::string handMadeCurvesFile(const std::vector<HandMadeCurves>& objects) {
    using namespace abc::ogawatest;
    OgawaBuilder file;
    std::vector<BuiltObject> children;
    // The first name has no number and the second object is hairShape1, so a message naming
    // hairShape2 means the third entry.
    for (std::size_t i = 0; i < objects.size(); ++i)
        children.push_back(handMadeCurvesObject(
            file, objects[i], "hairShape" + (i == 0 ? std::string() : std::to_string(i))));
    const BuiltObject hair{
        "hair",
        "schema=AbcGeom_Xform_v3;schemaObjTitle=AbcGeom_Xform_v3:.xform",
        {{headerFields(0, 0, 0, ".xform", 0, 0, false, "schema=AbcGeom_Xform_v3"), {}, {}}},
        children};
    const BuiltObject top{"ABC", "", {}, {hair}};
    // The root takes the result of building the top object, and the bytes are fetched once the
    // root is in. The time given is 0.0, where the tests read these files.
    archiveRoot(file, buildObject(file, top), timeSamplingRecord(1, 1.0, {0.0}));
    return file.bytes();
}

std::string handMadeCurvesFile(const HandMadeCurves& c) {
    // The vector is spelled out: a bare {c} would pick this overload again and recurse without
    // end.
    return handMadeCurvesFile(std::vector<HandMadeCurves>{c});
}

// One fault per case: 4 + 6 exceeds the 8 points, {4, -1} adds up to 3 and would slip past a check
// of the sum alone, and {4, 4} fits, so that the missing positions are the one fault.
TEST(AlembicCurvesReader, DamagedSamplesAreRefusedWithTheObjectsName) {
    const std::vector<Vec3f> eight(8, Vec3f{0, 0, 0});
    const struct {
        const char* name;
        HandMadeCurves curves;
        const char* detail;
    } cases[] = {
        {"counts past the points",
         {eight, {4, 6}},
         "/hair/hairShape: the vertex counts add up to 10 points but the sample holds 8"},
        {"negative count",
         {eight, {4, -1}},
         "/hair/hairShape: curve 1 has a negative vertex count"},
        {"no positions",
         {eight, {4, 4}, false},
         "/hair/hairShape: a curves sample has no positions or vertex counts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchPath("damaged.abc");
        abc::ogawatest::writeFile(path, handMadeCurvesFile(c.curves));
        const std::string prefix = "cannot read '" + path + "': ";
        EXPECT_EQ(errorOf([&] { readCurvesFile(path, 0.0, ""); }), prefix + c.detail);
        // "/hair/hairShape" is 15 characters long, so the insertion turns "/hair/hairShape: ..."
        // into "/hair/hairShape sample 0: ...", the form used when samples are read one by one.
        EXPECT_EQ(errorOf([&] { readCurveSamples(path, ""); }),
                  prefix + std::string(c.detail).insert(15, " sample 0"));
    }
    const std::string fine = scratchPath("fine.abc");
    abc::ogawatest::writeFile(fine, handMadeCurvesFile({eight, {4, 3}}));
    EXPECT_EQ(readCurvesFile(fine, 0.0, "").pointCount(), 7u) << "extra points are ignored";
}

// The curves have 2 and 3 points, so a scope needs 1, 2 or 5 elements. An element's value is
// repeated over the points it covers: {0.1, 0.2} per curve becomes 0.1 twice and 0.2 three times.
// A width property whose sample is empty reads as 1.
TEST(AlembicCurvesReader, WidthsOfEveryScopeReachEveryPoint) {
    const std::vector<Vec3f> five(5, Vec3f{0, 0, 0});
    const struct {
        const char* name;
        HandMadeWidths widths;
        std::vector<float> perPoint;
    } cases[] = {
        {"one for all", {{0.01f}, "con"}, {0.01f, 0.01f, 0.01f, 0.01f, 0.01f}},
        {"one per curve", {{0.1f, 0.2f}, "uni"}, {0.1f, 0.1f, 0.2f, 0.2f, 0.2f}},
        {"one per point", {{1, 2, 3, 4, 5}, "vtx"}, {1, 2, 3, 4, 5}},
        {"indexed per curve", {{0.3f, 0.7f}, "uni", {1, 0}}, {0.7f, 0.7f, 0.3f, 0.3f, 0.3f}},
        {"indexed per point",
         {{0.05f}, "vtx", {0, 0, 0, 0, 0}},
         {0.05f, 0.05f, 0.05f, 0.05f, 0.05f}},
        {"an empty sample", {{}, "vtx"}, {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchPath("widths.abc");
        abc::ogawatest::writeFile(path, handMadeCurvesFile({five, {2, 3}, true, c.widths}));
        EXPECT_EQ(readCurvesFile(path, 0.0, "").widths.get(), c.perPoint);
        // The name goes without its "Shape" ending here: "hair" finds hairShape.
        const std::vector<CurveSample> samples = readCurveSamples(path, "hair");
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_EQ(samples[0].strands.widths.get(), c.perPoint);
    }
}

TEST(AlembicCurvesReader, VaryingWidthsSpreadAlongEachCurve) {
    // Values linear in the parameter spread to values linear in the point index, so each
    // expected point width is exact up to rounding.
    const auto bytes = [](char type, char wrap, char basis) {
        // Braces make a string of exactly these four characters, zeros included; a plain literal
        // would end at the first zero.
        return std::string{type, wrap, basis, basis};
    };
    // Varying values sit at the segment ends, so their number follows from the step between
    // segments. Cubic Bezier moves 3 points a segment: 7 points make 2 segments with 3 values, 4
    // points make 1 segment with 2. The 5 values therefore split as {0, 3, 6} and {10, 40}.
    const struct {
        const char* name;
        std::string basisAndType;
        // Steps differ by basis: 1 point for B-spline and Catmull-Rom, 2 for Hermite, 4 for the
        // power basis. So a 5-point B-spline has 2 segments and 3 values, a 4-point Hermite curve
        // 1 and 2, and an 8-point power curve 2 and 3.
        std::vector<int32_t> counts;
        std::vector<float> values;
        // Values are interpolated by point index over the whole curve: {0, 1, 2} over 5 points
        // advance 0.5 a point. A periodic curve has as many values as segments and runs from the
        // last back to the first: {0, 6} on 6 points gives 0, 2, 4, 6, 4, 2. A linear curve has a
        // value per point, and a curve of one point takes one value.
        std::vector<float> perPoint;
    } cases[] = {
        {"cubic Bezier",
         bytes(0, 0, 1),
         {7, 4},
         {0, 3, 6, 10, 40},
         {0, 1, 2, 3, 4, 5, 6, 10, 20, 30, 40}},
        {"periodic cubic Bezier wraps to the first value",
         bytes(0, 1, 1),
         {6},
         {0, 6},
         {0, 2, 4, 6, 4, 2}},
        {"cubic B-spline", bytes(0, 0, 2), {5}, {0, 1, 2}, {0, 0.5f, 1, 1.5f, 2}},
        {"periodic Catmull-Rom", bytes(0, 1, 3), {3}, {1, 2, 3}, {1, 2, 3}},
        {"cubic Hermite", bytes(0, 0, 4), {4}, {0, 3}, {0, 1, 2, 3}},
        {"cubic power basis", bytes(0, 0, 5), {8}, {0, 7, 14}, {0, 2, 4, 6, 8, 10, 12, 14}},
        {"linear", bytes(1, 0, 1), {2, 3}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"a curve of one point", bytes(0, 0, 1), {1, 4}, {5, 0, 3}, {5, 0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandMadeCurves curves;
        curves.points.assign(c.perPoint.size(), Vec3f{0, 0, 0});
        curves.counts = c.counts;
        curves.widths = HandMadeWidths{c.values, "var"};
        curves.basisAndType = c.basisAndType;
        const std::string path = scratchPath("varying.abc");
        abc::ogawatest::writeFile(path, handMadeCurvesFile(curves));
        std::vector<std::string> warnings;
        const std::vector<float> read = readCurvesFile(path, 0.0, "", &warnings).widths.get();
        // Values that did not fit would read as width 1 with a warning, so the empty list shows
        // that they were matched to the curves.
        EXPECT_EQ(warnings, std::vector<std::string>{});
        ASSERT_EQ(read.size(), c.perPoint.size());
        for (std::size_t k = 0; k < read.size(); ++k)
            EXPECT_NEAR(read[k], c.perPoint[k], 1e-5f) << "point " << k;
        const std::vector<CurveSample> samples = readCurveSamples(path, "hair");
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_EQ(samples[0].strands.widths.get(), read);
    }
}

// The first object gives 3 values per curve for 2 curves. The third stores varying widths under
// type byte 2, for which no spreading is done. Both fall back to 1 with a warning that names the
// object, while the second keeps its 1 to 5.
TEST(AlembicCurvesReader, WidthsThatFitNoScopeWarnAndReadAsOne) {
    const std::vector<Vec3f> five(5, Vec3f{0, 0, 0});
    const std::string path = scratchPath("widths.abc");
    // The second object's widths are fine: the first one's must not keep it from being read.
    abc::ogawatest::writeFile(
        path, handMadeCurvesFile(
                  {{five, {2, 3}, true, {{{1, 2, 3}, "uni"}}},
                   {five, {5}, true, {{{1, 2, 3, 4, 5}, "vtx"}}},
                   {five, {5}, true, {{{7, 8}, "var"}}, std::string("\x02\x00\x01\x01", 4)}}));
    const std::string warning =
        "widths of /hair/hairShape in '" + path + "' do not match the curves: read with width 1";
    const std::string variableOrder =
        "widths of /hair/hairShape2 in '" + path + "' do not match the curves: read with width 1";
    std::vector<std::string> warnings;
    const StrandSet strands = readCurvesFile(path, 0.0, "", &warnings);
    EXPECT_EQ(warnings, (std::vector<std::string>{warning, variableOrder}));
    EXPECT_EQ(strands.widths.get(),
              (std::vector<float>{1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 1, 1, 1, 1, 1}));
    EXPECT_EQ(readCurvesFile(path, 0.0, "").pointCount(), 15u) << "without a list, still read";

    warnings.clear();
    // An empty name takes the first curves object here, so the third one adds neither a sample nor
    // a warning.
    const std::vector<CurveSample> samples = readCurveSamples(path, "", &warnings);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].strands.widths.get(), std::vector<float>(5, 1.0f));
    EXPECT_EQ(warnings, std::vector<std::string>{"widths of /hair/hairShape sample 0 in '" + path +
                                                 "' do not match the curves: read with width 1"});
}

TEST(AlembicCurvesReader, StoredSamplesComeBackOneByOne) {
    Frame first = curvePair(0.0f);
    first.widths = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    const std::string path = writeCurves(
        "samples.abc", {first, curvePair(1.0f), curvePair(2.0f)}, "hair",
        [](abc::CurvesWriter& curves, std::size_t f) {
            if (f == 0)
                curves.addParam("strandId", abc::ParamType::UInt64, abc::GeometryScope::Uniform)
                    .set(std::span<const uint64_t>(std::vector<uint64_t>{41}));
        });
    const std::vector<CurveSample> samples = readCurveSamples(path, "hair");
    ASSERT_EQ(samples.size(), 3u);
    for (std::size_t m = 0; m < 3; ++m) {
        EXPECT_DOUBLE_EQ(samples[m].time, 1.0 + static_cast<double>(m));
        // Missing ids are filled differently here: the second curve gets its index 1, where
        // AlembicCurvesReader would give a hash of the object's name and the index.
        EXPECT_EQ(idsOf(samples[m].strands), (std::vector<uint64_t>{41, 1}));
        EXPECT_EQ(pointsOf(samples[m].strands), curvePair(static_cast<float>(m)).points);
    }
    EXPECT_EQ(samples[0].strands.widths.get(), first.widths);
    // Widths given once repeat on the later samples.
    EXPECT_EQ(samples[2].strands.widths.get(), first.widths);
    EXPECT_EQ(readCurveSamples(path, "").size(), 3u);
    // AlembicCurvesReader returns an empty set for a name that matches nothing; here it is an
    // error, and the message shows the name with "Shape" appended.
    EXPECT_EQ(errorOf([&] { readCurveSamples(path, "x"); }),
              "cannot read '" + path + "': no curves named 'xShape'");
    // The curves object in this file holds no samples, which gives an empty list and not an error.
    const std::string none = writeCurves("none.abc", {}, "", {}, {});
    EXPECT_EQ(readCurveSamples(none, "").size(), 0u);
}

TEST(AlembicCurvesReader, AStrandIdOfAnotherTypeFailsTheRead) {
    const std::string path = writeCurves(
        "floatIds.abc", {curvePair(0.0f)}, "hair", [](abc::CurvesWriter& curves, std::size_t) {
            // Two values for two curves: the number is right, so the type alone makes the read
            // fail. Ids of the wrong type are not replaced by hashed ones.
            curves.addParam("strandId", abc::ParamType::Float, abc::GeometryScope::Uniform)
                .set(std::span<const float>(std::vector<float>{1.0f, 2.0f}));
        });
    EXPECT_EQ(
        errorOf([&] { readCurvesFile(path, 1.0, ""); }).rfind("cannot read '" + path + "': ", 0),
        0u);
}

TEST(AlembicCurvesReader, ReferenceFilesReadWithTheValuesTheirWriterStored) {
    const std::string three = fixturePath("curves_three_frames.abc");
    const std::string xforms = fixturePath("xform_ops_acyclic.abc");
    const std::string empty = fixturePath("curves_empty_frame.abc");
    if (!std::filesystem::exists(three))
        GTEST_SKIP() << "the shared fixture folder is absent: " << three;
    const AlembicCurvesReader reader(three, "");
    const StrandSet first = reader.read(1.0 / 24.0);
    // Strand s covers offsets[s] up to offsets[s + 1], so these are strands of 4, 3 and 5 points,
    // and the last entry is the total of 12.
    EXPECT_EQ(first.offsets.get(), (std::vector<uint64_t>{0, 4, 7, 12}));
    EXPECT_EQ(first.points.get()[4 + 2], (Vec3f{1, 2, 0}));
    EXPECT_FLOAT_EQ((*first.pointChannel("wetness"))[0], 0.0f);
    // Position and attribute part ways: z blends from 0 to 1 and reaches 0.75, while the attribute
    // is 0.5, the value of the nearer second sample.
    const StrandSet late = reader.read(1.75 / 24.0);
    EXPECT_FLOAT_EQ(late.points.get()[0].z, 0.75f);
    EXPECT_FLOAT_EQ((*late.pointChannel("wetness"))[0], 0.5f);
    EXPECT_FLOAT_EQ((*reader.read(1.25 / 24.0).pointChannel("wetness"))[0], 0.0f);

    const AlembicCurvesReader moving(xforms, "");
    for (const double time : {0.0, 0.25, 0.6, 1.0}) {
        const StrandSet strands = moving.read(time);
        EXPECT_EQ(pointsOf(strands), (std::vector<Vec3f>{{0, 0, 5}, {0, 0, 6}})) << time;
        EXPECT_EQ(idsOf(strands), std::vector<uint64_t>{0xB81D0D2CFDD8174Eull}) << time;
    }
    double start = -1.0;
    double end = -1.0;
    ASSERT_TRUE(moving.timeRange(&start, &end));
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 1.0);

    const StrandSet once = AlembicCurvesReader(empty, "").read(1.0 / 24.0);
    EXPECT_EQ(idsOf(once), std::vector<uint64_t>{0x2A56D5662D18805Aull});
    EXPECT_EQ(once.widths.get(), (std::vector<float>{0.1f, 0.2f}));
}

} // namespace
} // namespace velloran
