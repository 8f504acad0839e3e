/*
 * Checks that curves, their parameters and their transform decode from an archive to exact
 * expected values. Each test opens an Archive, finds the object by name, builds a CurvesReader on
 * it and then asks for samples through a SampleSelector. Three tests read fixture files and skip
 * when these are absent; the last assembles its own archive bytes with OgawaBuilder and needs no
 * fixture. The rule that recurs is clamping: a property that stores fewer samples than the
 * positions answers later indices with its last one.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/Archive.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/XformReader.h"

#include <gtest/gtest.h>

namespace velloran::abc {
namespace {

using namespace ogawatest;

TEST(CurvesReaderTest, ReferenceFileWithThreeFrames) {
    const std::string path = fixturePath("curves_three_frames.abc");
    // GTEST_SKIP returns from the test body, so a missing fixture is reported as skipped and the
    // Archive constructor isn't reached with an absent path.
    if (!fileExists(path))
        GTEST_SKIP() << "the shared fixture folder is absent: " << path;
    const Archive archive(path);
    EXPECT_EQ(archive.libraryVersion(), 10812);
    const Object hair = archive.top().findChild("hair");
    const XformReader xform(hair);
    EXPECT_EQ(xform.sampleCount(), 3u);
    // Sample count and constancy are separate: the transform has three samples, yet counts as
    // constant.
    EXPECT_TRUE(xform.isConstant());
    EXPECT_TRUE(xform.sample(SampleSelector::atIndex(1)).matrix().isIdentity());
    // ASSERT stops the test here, because everything below reads through a CurvesReader built on
    // this object's child.
    ASSERT_TRUE(CurvesReader::matches(hair.child(0).metadata()));
    const CurvesReader curves(hair.findChild("hairShape"));
    ASSERT_EQ(curves.sampleCount(), 3u);
    EXPECT_EQ(archive.maxSampleCount(1), 3u);
    const std::vector<int32_t> counts{4, 3, 5};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        // Frame f lies at (f + 1) / 24 s, so frame 0 is at about 0.0417 s and frame 2 at 0.125 s.
        // Selecting by these times must reach the same samples as the indices 0 to 2.
        const double time = (f + 1) / 24.0;
        EXPECT_DOUBLE_EQ(curves.timeSampling().sampleTime(std::size_t(f)), time);
        const SampleSelector at = SampleSelector::atTime(time);
        const CurvesReader::Sample s = curves.read(at);
        EXPECT_EQ(s.vertexCounts, counts);
        EXPECT_EQ(s.type, CurveType::Linear);
        EXPECT_EQ(s.wrap, CurvePeriodicity::NonPeriodic);
        // The expected arrays are flat, one curve after another: 4 + 3 + 5 = 12 entries. Entry 5,
        // for instance, is point 1 of curve 1, at position (1, 1, f). Vector comparison is exact,
        // so the floats must come out bit-equal in value, not merely close.
        std::vector<Vec3f> points;
        std::vector<float> widths;
        std::vector<float> wetness;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < counts[std::size_t(c)]; ++i) {
                points.push_back({float(c), float(i), float(f)});
                // The width restarts at 0.01 on each curve and doesn't depend on f, which agrees
                // with the widths being constant over the file.
                widths.push_back(0.01f * float(i + 1));
                // Wetness depends on f as well as i: point 3 of a curve has 3.0 at frame 0 and 4.0
                // at frame 2. This is why it must not be reported as constant.
                wetness.push_back(0.5f * float(f) + float(i));
            }
        EXPECT_EQ(s.positions, points);
        EXPECT_EQ(curves.widths().scope(), GeometryScope::Vertex);
        EXPECT_EQ(curves.widths().readExpanded<float>(at), widths);
        // Uniform scope on curves means one value per curve, so three UVs are expected where the
        // widths have twelve values.
        EXPECT_EQ(curves.uvs().scope(), GeometryScope::Uniform);
        EXPECT_EQ(curves.uvs().readExpanded<V2f>(at),
                  (std::vector<V2f>{{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}}));
        const GeomParam ids(curves.arbGeomParams(), "strandId");
        EXPECT_TRUE(GeomParam::matches(ids.header(), ParamType::UInt64));
        EXPECT_EQ(ids.scope(), GeometryScope::Uniform);
        EXPECT_EQ(ids.readExpanded<uint64_t>(at), (std::vector<uint64_t>{7, 8, 9}));
        const GeomParam wet(curves.arbGeomParams(), "wetness");
        EXPECT_TRUE(GeomParam::matches(wet.header(), ParamType::Float));
        EXPECT_EQ(wet.scope(), GeometryScope::Vertex);
        EXPECT_EQ(wet.readExpanded<float>(at), wetness);
    }
    // Constancy belongs to the whole property, not to a selected sample, so it is checked once
    // outside the frame loop.
    EXPECT_TRUE(curves.widths().isConstant());
    EXPECT_TRUE(GeomParam(curves.arbGeomParams(), "strandId").isConstant());
    EXPECT_FALSE(GeomParam(curves.arbGeomParams(), "wetness").isConstant());
}

TEST(CurvesReaderTest, ReferenceFileWithAnEmptyFrame) {
    const std::string path = fixturePath("curves_empty_frame.abc");
    if (!fileExists(path))
        GTEST_SKIP() << "the shared fixture folder is absent: " << path;
    const Archive archive(path);
    const CurvesReader curves(archive.top().findChild("curves"));
    ASSERT_EQ(curves.sampleCount(), 3u);
    EXPECT_FALSE(curves.isConstant());
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 1, 0}};
    const std::vector<float> widths{0.1f, 0.2f};
    // The full frames on both sides of the empty one must keep their two points, so an empty
    // sample may not shift or shorten its neighbours.
    for (const std::size_t i : {0, 2}) {
        const CurvesReader::Sample s = curves.read(SampleSelector::atIndex(i));
        EXPECT_EQ(s.positions, points);
        EXPECT_EQ(s.vertexCounts, std::vector<int32_t>{2});
        EXPECT_EQ(curves.widths().readExpanded<float>(SampleSelector::atIndex(i)), widths);
    }
    // The time 2/24 s has to land on the middle sample, since either neighbour would return two
    // points.
    const CurvesReader::Sample empty = curves.read(SampleSelector::atTime(2.0 / 24.0));
    EXPECT_TRUE(empty.positions.empty());
    EXPECT_TRUE(empty.vertexCounts.empty());
    // A frame without points has bounds equal to a default-constructed box.
    EXPECT_EQ(empty.selfBounds, Box3d{});
    EXPECT_TRUE(curves.widths().readExpanded<float>(SampleSelector::atIndex(1)).empty());
}

TEST(CurvesReaderTest, ReferenceFileWithPropertiesWrittenOnce) {
    const std::string path = fixturePath("curves_param_written_once.abc");
    if (!fileExists(path))
        GTEST_SKIP() << "the shared fixture folder is absent: " << path;
    const Archive archive(path);
    const Object object = archive.top().findChild("curves");
    const CurvesReader curves(object);
    ASSERT_EQ(curves.sampleCount(), 3u);
    const GeomParam writtenOnce(curves.arbGeomParams(), "writtenOnce");
    // The single stored sample is the precondition of this test: with three, the reads below would
    // prove nothing about clamping.
    ASSERT_EQ(writtenOnce.sampleCount(), 1u);
    const ScalarProperty visible = object.properties().scalar("visible");
    ASSERT_EQ(visible.sampleCount(), 1u);
    // Index 3 is one past the last positions sample. It must give z = 2 like index 2, while the
    // properties stored once give their sole value at all four indices.
    for (const int64_t i : {0, 1, 2, 3}) {
        SCOPED_TRACE("index " + std::to_string(i));
        const auto at = SampleSelector::atIndex(i);
        // The template argument is spelled out because i is an int64_t and 2 an int, from which
        // std::min can't deduce one type.
        const float z = float(std::min<int64_t>(i, 2));
        EXPECT_EQ(curves.read(at).positions, (std::vector<Vec3f>{{0, 0, z}, {0, 1, z}}));
        EXPECT_EQ(writtenOnce.readExpanded<float>(at), std::vector<float>{42});
        EXPECT_EQ(writtenOnce.readIndexed<float>(at).values, std::vector<float>{42});
        EXPECT_EQ(visible.read<int8_t>(at), std::vector<int8_t>{1});
    }
    // Selection by time has to fall back on the sole sample just as selection by index does.
    const auto late = SampleSelector::atTime(3.0 / 24.0);
    EXPECT_EQ(writtenOnce.readExpanded<float>(late), std::vector<float>{42});
    EXPECT_EQ(visible.read<int8_t>(late), std::vector<int8_t>{1});
}

// /curves: one two-point curve whose positions move to z = 0, 1, 2 over three samples, beside
// schema properties, widths, an indexed "uv" and "visible" that store fewer samples, as files
// that write unchanging properties once do: "nVertices", "curveBasisAndType", ".selfBnds",
// "width", the UV values and "visible" one sample, the UV indices two.
std::string curvesWithPropertiesWrittenOnce() {
    // Fixes the sixth header argument at 1 and derives the seventh from the sample count: true for
    // one stored sample, false for the compounds with 0 and for properties with 2 or 3.
    const auto property = [](uint32_t kind, uint32_t pod, uint32_t extent, const char* name,
                             uint64_t samples, const char* metadata = "") {
        return headerFields(kind, pod, extent, name, samples, 1, samples == 1, metadata);
    };
    const char* const vertexParam = "geoScope=vtx;isGeomParam=true;podExtent=1;podName=float32_t";
    const char* const uvParam = "geoScope=vtx;interpretation=vector;isGeomParam=true;"
                                "podExtent=2;podName=float32_t";
    OgawaBuilder file;
    // Entries of the array properties, kind 2, come in pairs: the sample, then a second block,
    // which is empty here. One empty block serves all pairs. The scalar properties, kind 1, list
    // the sample alone.
    const uint64_t none = file.data("");
    std::vector<uint64_t> positions;
    for (const float z : {0.0f, 1.0f, 2.0f}) {
        positions.push_back(file.sample(fromFloats({0, 0, z, 0, 1, z})));
        positions.push_back(none);
    }
    // Read back as the box (0, 1, 2) to (3, 4, 5), which doesn't enclose the points. A reader that
    // computed bounds from positions would therefore fail the test.
    const std::vector<double> bounds{0, 1, 2, 3, 4, 5};
    const std::vector<uint32_t> firstIndices{0, 1};
    // Swapping the indices makes the expanded UVs change from (0.5, 0.5), (1, 1) to (1, 1), (0.5,
    // 0.5) although the values stay the same.
    const std::vector<uint32_t> laterIndices{1, 0};
    BuiltProperty uv{property(0, 0, 0, "uv", 0, uvParam), {}, {}};
    // Values and indices clamp separately: at index 2 the values come from their sample 0 and the
    // indices from their sample 1.
    uv.children = {
        {property(2, 10, 2, ".vals", 1, uvParam),
         {file.sample(fromFloats({0.5f, 0.5f, 1, 1})), none},
         {}},
        {property(2, 5, 1, ".indices", 2),
         {file.sample(rawBytes(firstIndices)), none, file.sample(rawBytes(laterIndices)), none},
         {}}};
    // The bytes of "curveBasisAndType" are given with an explicit length of 4, because a string
    // built from the literal alone would end before its trailing zero byte.
    BuiltProperty geom{
        property(0, 0, 0, ".geom", 0, "schema=AbcGeom_Curve_v2;schemaBaseType=AbcGeom_GeomBase_v1"),
        {},
        {{property(1, 11, 6, ".selfBnds", 1, "interpretation=box"),
          {file.sample(rawBytes(bounds))},
          {}},
         {property(2, 10, 3, "P", 3, "interpretation=point"), positions, {}},
         {property(2, 6, 1, "nVertices", 1),
          {file.sample(rawBytes(std::vector<int32_t>{2})), none},
          {}},
         {property(1, 1, 4, "curveBasisAndType", 1),
          {file.sample(std::string("\x01\x01\x02\x00", 4))},
          {}},
         {property(2, 10, 1, "width", 1, vertexParam),
          {file.sample(fromFloats({0.1f, 0.2f})), none},
          {}},
         uv}};
    const BuiltProperty visible{
        property(1, 2, 1, "visible", 1), {file.sample(std::string(1, '\x01'))}, {}};
    // "visible" sits beside ".geom" on the object, not inside it, so it is read through the
    // object's properties and not through CurvesReader.
    BuiltObject top{"ABC",
                    "",
                    {},
                    {{"curves",
                      "schema=AbcGeom_Curve_v2;schemaBaseType=AbcGeom_GeomBase_v1;"
                      "schemaObjTitle=AbcGeom_Curve_v2:.geom",
                      {geom, visible},
                      {}}}};
    // buildObject is an argument of archiveRoot, so the blocks of the object tree are in the file
    // before the root is written, and bytes() is taken last.
    archiveRoot(file, buildObject(file, top),
                timeSamplingRecord(1, 1.0, {0.0}) +
                    timeSamplingRecord(3, 1.0 / 24.0, {1.0 / 24.0}));
    return file.bytes();
}

TEST(CurvesReaderTest, PropertiesWithFewerSamplesReadTheirLastAtLaterIndices) {
    const std::string path = scratchPath("written_once.abc");
    writeFile(path, curvesWithPropertiesWrittenOnce());
    const Archive archive(path);
    const Object object = archive.top().findChild("curves");
    const CurvesReader curves(object);
    ASSERT_EQ(curves.sampleCount(), 3u);
    ASSERT_TRUE(curves.uvs().isIndexed());
    const ScalarProperty visible = object.properties().scalar("visible");
    // Indices outside 0 to 2 are clamped: -2 reads as 0, while 3 and 1000 read as 2. The UVs
    // change at index 1 and then stay, since their indices have just two samples.
    const struct {
        int64_t index;
        float z;
        std::vector<V2f> uvs;
    } cases[] = {
        {-2, 0, {{0.5f, 0.5f}, {1, 1}}}, {0, 0, {{0.5f, 0.5f}, {1, 1}}},
        {1, 1, {{1, 1}, {0.5f, 0.5f}}},  {2, 2, {{1, 1}, {0.5f, 0.5f}}},
        {3, 2, {{1, 1}, {0.5f, 0.5f}}},  {1000, 2, {{1, 1}, {0.5f, 0.5f}}},
    };
    // One Sample goes through all the cases, so read() must replace its contents; appending would
    // leave four points after the second case.
    CurvesReader::Sample reused;
    for (const auto& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        const auto at = SampleSelector::atIndex(c.index);
        curves.read(at, reused);
        EXPECT_EQ(reused.positions, (std::vector<Vec3f>{{0, 0, c.z}, {0, 1, c.z}}));
        EXPECT_EQ(reused.vertexCounts, std::vector<int32_t>{2});
        EXPECT_EQ(reused.type, CurveType::Linear);
        EXPECT_EQ(reused.wrap, CurvePeriodicity::Periodic);
        EXPECT_EQ(reused.basis, CurveBasis::BSpline);
        EXPECT_EQ(reused.selfBounds, (Box3d{{0, 1, 2}, {3, 4, 5}}));
        EXPECT_EQ(curves.widths().readExpanded<float>(at), (std::vector<float>{0.1f, 0.2f}));
        EXPECT_EQ(curves.uvs().readExpanded<V2f>(at), c.uvs);
        EXPECT_EQ(visible.read<int8_t>(at), std::vector<int8_t>{1});
    }
}

} // namespace
} // namespace velloran::abc
