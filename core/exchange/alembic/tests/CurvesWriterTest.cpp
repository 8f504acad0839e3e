/*
 * Writes curves with ArchiveWriter and CurvesWriter, closes the archive and checks through Archive
 * and CurvesReader what was stored. The frame() helper supplies the data, and a CurvesSample
 * refers to its widths and UVs through spans, so the vectors must live until set() has returned.
 * The tests cover complete frames, frames that are empty or lack widths, and samples that set()
 * must refuse without writing a part of them. In each of them close() comes before the archive is
 * opened for reading.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/XformReader.h"
#include "exchange/alembic/XformWriter.h"

#include <gtest/gtest.h>

namespace velloran::abc {
namespace {

using ogawatest::scratchPath;

// Three curves of 4, 3 and 5 points; point i of curve s at frame f is (s, i, f).
struct Frame {
    std::vector<Vec3f> points;
    // frame() loops over these counts, so their sum, 12, is also the number of points, widths and
    // point UVs.
    std::vector<int32_t> counts{4, 3, 5};
    std::vector<float> widths;
    // One UV per curve, three in all, for uniform scope; pointUvs has twelve for vertex scope.
    std::vector<V2f> curveUvs;
    std::vector<V2f> pointUvs;
};

// The frame number enters z alone, so widths and UVs repeat from frame to frame and must read back
// as constant. In frame 2, point 2 of curve 1 is (1, 2, 2), with width 0.03 and point UV (0.5,
// 0.5).
Frame frame(int f) {
    Frame fr;
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < fr.counts[static_cast<std::size_t>(s)]; ++i) {
            fr.points.push_back({float(s), float(i), float(f)});
            fr.widths.push_back(0.01f * float(i + 1));
            fr.pointUvs.push_back({float(s) * 0.5f, float(i) * 0.25f});
        }
    fr.curveUvs = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    return fr;
}

TEST(CurvesWriterTest, FramesReadBackWithWidthsAndUvsOfEitherScope) {
    for (const GeometryScope scope : {GeometryScope::Uniform, GeometryScope::Vertex}) {
        SCOPED_TRACE(scope == GeometryScope::Uniform ? "per curve" : "per point");
        // Both rounds use the same name; the readers of the first round go out of scope before the
        // second round writes.
        const std::string path = scratchPath("out.abc");
        {
            ArchiveWriter writer(path);
            // Step first, then start: sample 2 lies at 1 + 2/24 s, as checked below.
            const uint32_t ts = writer.addTimeSampling(TimeSampling::uniform(1.0 / 24.0, 1.0));
            XformWriter hair = writer.top().addXform("hair", ts);
            CurvesWriter curves = hair.addCurves("hairShape", ts);
            for (int f = 0; f < 3; ++f) {
                // The spans set below point into this frame, which lives for one pass of the loop,
                // so a new CurvesSample is filled for each frame.
                const Frame fr = frame(f);
                CurvesSample s;
                s.positions = fr.points;
                s.vertexCounts = fr.counts;
                // Widths and UVs are optional; assigning a span is what makes them present, and
                // reset() takes them away again.
                s.widths = std::span<const float>(fr.widths);
                s.uvs = std::span<const V2f>(scope == GeometryScope::Uniform ? fr.curveUvs
                                                                             : fr.pointUvs);
                s.uvScope = scope;
                // Setting the identity on each frame gives the transform three samples, which
                // still count as constant because they are equal.
                hair.setIdentity();
                curves.set(s);
            }
            writer.close();
        }
        const Archive archive(path);
        const Object hairObject = archive.top().child(0);
        const XformReader hair(hairObject);
        EXPECT_EQ(hair.sampleCount(), 3u);
        EXPECT_TRUE(hair.isConstant());
        EXPECT_TRUE(hair.sample(SampleSelector::atIndex(2)).matrix().isIdentity());
        EXPECT_TRUE(hair.sample(SampleSelector::atIndex(2)).inherits);
        const CurvesReader curves(hairObject.findChild("hairShape"));
        EXPECT_EQ(curves.object().fullName(), "/hair/hairShape");
        EXPECT_EQ(curves.sampleCount(), 3u);
        EXPECT_FALSE(curves.isConstant());
        EXPECT_DOUBLE_EQ(curves.timeSampling().sampleTime(2), 1.0 + 2.0 / 24.0);
        ASSERT_TRUE(curves.widths().valid());
        ASSERT_TRUE(curves.uvs().valid());
        EXPECT_EQ(curves.widths().scope(), GeometryScope::Vertex);
        EXPECT_EQ(curves.uvs().scope(), scope);
        EXPECT_TRUE(curves.widths().isConstant());
        EXPECT_TRUE(curves.uvs().isConstant());
        for (int f = 0; f < 3; ++f) {
            const Frame fr = frame(f);
            const SampleSelector at = SampleSelector::atTime(1.0 + f / 24.0);
            const CurvesReader::Sample s = curves.read(at);
            EXPECT_EQ(s.positions, fr.points);
            EXPECT_EQ(s.vertexCounts, fr.counts);
            // The written samples leave type, wrap and basis alone, so these three lines pin down
            // the defaults of CurvesSample.
            EXPECT_EQ(s.type, CurveType::Linear);
            EXPECT_EQ(s.wrap, CurvePeriodicity::NonPeriodic);
            EXPECT_EQ(s.basis, CurveBasis::Bezier);
            // No bounds were passed in. The box follows from the points: x is the curve, 0 to 2, y
            // the point, 0 to 4 on the five-point curve, and z the frame, with no depth.
            EXPECT_EQ(s.selfBounds, (Box3d{{0, 0, double(f)}, {2, 4, double(f)}}));
            EXPECT_EQ(curves.widths().readExpanded<float>(at), fr.widths);
            EXPECT_EQ(curves.uvs().readExpanded<V2f>(at),
                      scope == GeometryScope::Uniform ? fr.curveUvs : fr.pointUvs);
        }
    }
}

TEST(CurvesWriterTest, EmptyFramesAndLateOptionalPartsReadBackEmpty) {
    const std::string path = scratchPath("out.abc");
    const Frame full = frame(0);
    {
        ArchiveWriter writer(path);
        CurvesWriter curves = writer.top().addCurves("c", 0);
        CurvesSample empty;
        // Widths don't exist yet at this sample. Once they start at the second one, the first must
        // count as an empty widths sample, which keeps widths and positions at four samples each.
        curves.set(empty);
        CurvesSample withWidths;
        withWidths.positions = full.points;
        withWidths.vertexCounts = full.counts;
        withWidths.widths = std::span<const float>(full.widths);
        curves.set(withWidths);
        // A sample that omits widths after they have begun repeats the previous ones, hence 12
        // expected widths here as well.
        CurvesSample withoutWidths = withWidths;
        withoutWidths.widths.reset();
        curves.set(withoutWidths);
        curves.set(empty);
        writer.close();
    }
    const Archive archive(path);
    const CurvesReader curves(archive.top().child(0));
    ASSERT_EQ(curves.sampleCount(), 4u);
    ASSERT_EQ(curves.widths().sampleCount(), 4u);
    const std::vector<std::size_t> pointCounts{0, full.points.size(), full.points.size(), 0};
    const std::vector<std::size_t> widthCounts{0, full.widths.size(), full.widths.size(),
                                               full.widths.size()};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CurvesReader::Sample s = curves.read(SampleSelector::atIndex(i));
        EXPECT_EQ(s.positions.size(), pointCounts[i]);
        EXPECT_EQ(s.vertexCounts.size(), pointCounts[i] == 0 ? 0u : 3u);
        EXPECT_EQ(curves.widths().readExpanded<float>(SampleSelector::atIndex(i)).size(),
                  widthCounts[i]);
    }
    EXPECT_EQ(curves.read(SampleSelector::atIndex(3)).selfBounds, Box3d{});
}

TEST(CurvesWriterTest, InconsistentSamplesAreRefusedAndNothingIsWritten) {
    const std::string path = scratchPath("out.abc");
    ArchiveWriter writer(path);
    CurvesWriter curves = writer.top().addCurves("c", 0);
    const Frame fr = frame(0);
    // These add up to 12, the number of points, so comparing the sum isn't enough: each count has
    // to be tested for its sign.
    const std::vector<int32_t> negative{4, -1, 9};
    // The sum is 11 against 12 points.
    const std::vector<int32_t> tooFew{4, 3, 4};
    const std::vector<float> shortWidths(fr.widths.begin(), fr.widths.end() - 1);
    struct Case {
        const char* name;
        CurvesSample sample;
    };
    std::vector<Case> cases;
    // Starts each case from a valid sample, so the one change made to it is the reason for
    // refusal. The spans refer to fr, which outlives the cases.
    const auto base = [&] {
        CurvesSample s;
        s.positions = fr.points;
        s.vertexCounts = fr.counts;
        return s;
    };
    cases.push_back({"a negative vertex count", base()});
    cases.back().sample.vertexCounts = negative;
    cases.push_back({"counts short of the positions", base()});
    cases.back().sample.vertexCounts = tooFew;
    cases.push_back({"one width short", base()});
    cases.back().sample.widths = std::span<const float>(shortWidths);
    // The scope is left at its default, which expects one UV per curve: 12 values are given where
    // 3 belong.
    cases.push_back({"per-curve UVs per point", base()});
    cases.back().sample.uvs = std::span<const V2f>(fr.pointUvs);
    cases.push_back({"face-varying UVs on curves", base()});
    cases.back().sample.uvs = std::span<const V2f>(fr.pointUvs);
    cases.back().sample.uvScope = GeometryScope::FaceVarying;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A try block replaces EXPECT_THROW because the message is checked too. rfind with
        // position 0 returns 0 just when the text starts with the given prefix, which names the
        // path and the object.
        try {
            curves.set(c.sample);
            ADD_FAILURE() << "accepted";
        } catch (const AlembicError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("cannot write '" + path + "': '/c' ", 0), 0u)
                << e.what();
        }
    }
    CurvesSample good = base();
    good.uvs = std::span<const V2f>(fr.curveUvs);
    // Accepting a sample after five refusals shows that a refused set() leaves the writer usable.
    curves.set(good);
    // Twelve UVs are the right number for vertex scope. The sample is refused because the sample
    // before it fixed the scope as uniform.
    CurvesSample otherScope = base();
    otherScope.uvs = std::span<const V2f>(fr.pointUvs);
    otherScope.uvScope = GeometryScope::Vertex;
    EXPECT_THROW(curves.set(otherScope), AlembicError);
    writer.close();
    // The Archive is a temporary that ends with this statement, so the reader itself has to keep
    // alive what later calls need.
    const CurvesReader reader(Archive(path).top().child(0));
    // A refused set() that had stored some properties before throwing would show up here as a
    // count above 1.
    EXPECT_EQ(reader.sampleCount(), 1u);
    EXPECT_EQ(reader.selfBounds().sampleCount(), 1u);
    EXPECT_EQ(reader.uvs().sampleCount(), 1u);
}

} // namespace
} // namespace velloran::abc
