#include "OgawaBytes.h"

#include "exchange/alembic/Archive.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/XformReader.h"

#include <gtest/gtest.h>

namespace velloran::abc {
namespace {

using testing::fileExists;
using testing::fixturePath;

TEST(CurvesReaderTest, ReferenceFileWithThreeFrames) {
    const std::string path = fixturePath("curves_three_frames.abc");
    if (!fileExists(path))
        GTEST_SKIP() << "the shared fixture folder is absent: " << path;
    const Archive archive(path);
    EXPECT_EQ(archive.libraryVersion(), 10812);
    const Object hair = archive.top().findChild("hair");
    const XformReader xform(hair);
    EXPECT_EQ(xform.sampleCount(), 3u);
    EXPECT_TRUE(xform.isConstant());
    EXPECT_TRUE(xform.sample(SampleSelector::atIndex(1)).matrix().isIdentity());
    ASSERT_TRUE(CurvesReader::matches(hair.child(0).metadata()));
    const CurvesReader curves(hair.findChild("hairShape"));
    ASSERT_EQ(curves.sampleCount(), 3u);
    EXPECT_EQ(archive.maxSampleCount(1), 3u);
    const std::vector<int32_t> counts{4, 3, 5};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const double time = (f + 1) / 24.0;
        EXPECT_DOUBLE_EQ(curves.timeSampling().sampleTime(std::size_t(f)), time);
        const SampleSelector at = SampleSelector::atTime(time);
        const CurvesReader::Sample s = curves.read(at);
        EXPECT_EQ(s.vertexCounts, counts);
        EXPECT_EQ(s.type, CurveType::Linear);
        EXPECT_EQ(s.wrap, CurvePeriodicity::NonPeriodic);
        std::vector<Vec3f> points;
        std::vector<float> widths;
        std::vector<float> wetness;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < counts[std::size_t(c)]; ++i) {
                points.push_back({float(c), float(i), float(f)});
                widths.push_back(0.01f * float(i + 1));
                wetness.push_back(0.5f * float(f) + float(i));
            }
        EXPECT_EQ(s.positions, points);
        EXPECT_EQ(curves.widths().scope(), GeometryScope::Vertex);
        EXPECT_EQ(curves.widths().readExpanded<float>(at), widths);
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
    for (const std::size_t i : {0, 2}) {
        const CurvesReader::Sample s = curves.read(SampleSelector::atIndex(i));
        EXPECT_EQ(s.positions, points);
        EXPECT_EQ(s.vertexCounts, std::vector<int32_t>{2});
        EXPECT_EQ(curves.widths().readExpanded<float>(SampleSelector::atIndex(i)), widths);
    }
    const CurvesReader::Sample empty = curves.read(SampleSelector::atTime(2.0 / 24.0));
    EXPECT_TRUE(empty.positions.empty());
    EXPECT_TRUE(empty.vertexCounts.empty());
    EXPECT_EQ(empty.selfBounds, Box3d{});
    EXPECT_TRUE(curves.widths().readExpanded<float>(SampleSelector::atIndex(1)).empty());
}

} // namespace
} // namespace velloran::abc
