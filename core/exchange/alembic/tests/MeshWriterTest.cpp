/*
 * Writes small meshes through ArchiveWriter and MeshWriter, closes the archive, then reopens it
 * with Archive and MeshReader to compare what was stored with what went in. The same frame builder
 * supplies the input and the expected values, so both sides of a comparison come from one source.
 * One test covers an animated mesh with extra parameters, another covers omitted topology and an
 * empty mesh, and the last feeds inconsistent samples that have to raise AlembicError without
 * spoiling the writer. Reading starts after close() in each of them.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/MeshReader.h"
#include "exchange/alembic/MeshWriter.h"
#include "exchange/alembic/XformReader.h"
#include "exchange/alembic/XformWriter.h"

#include <gtest/gtest.h>

namespace velloran::abc {
namespace {

using ogawatest::scratchPath;

// Two triangles of a scale mesh: corners stored (a, c, b), values per corner and per triangle.
struct ScalesFrame {
    std::vector<Vec3f> points;
    std::vector<int32_t> indices{0, 2, 1, 1, 2, 3};
    std::vector<int32_t> counts{3, 3};
    std::vector<V2f> cornerUvs;
    std::vector<Vec3f> cornerNormals;
    std::vector<Vec3f> pointColors;
    std::vector<Vec3f> rootColors{{1, 0, 0}, {0, 1, 0}};
    std::vector<float> ids{7.0f, 8.0f};
    std::vector<V2f> scaleUvs{{0.25f, 0.5f}, {0.75f, 0.5f}};
    std::vector<int32_t> variants{0, 3};
};

// Only the z of point 0 depends on f, so two frames differ in their positions while topology, UVs
// and parameters stay equal. The tests rely on this to tell constant properties from animated
// ones.
ScalesFrame scalesFrame(int f) {
    ScalesFrame fr;
    fr.points = {{0, 0, float(f)}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // One UV and one normal per corner, in index order: indices 0, 2, 1, 1, 2, 3 give u = 0, 0.5,
    // 0.25, 0.25, 0.5, 0.75. That makes six entries against four points, so corner data can't pass
    // for point data.
    for (const int32_t i : fr.indices) {
        fr.cornerUvs.push_back({float(i) * 0.25f, 0.5f});
        fr.cornerNormals.push_back({0, 0, 1});
    }
    for (std::size_t i = 0; i < fr.points.size(); ++i)
        fr.pointColors.push_back({float(i) * 0.1f, 0.2f, 0.3f});
    return fr;
}

// Round trip of two frames, with parameters at vertex scope (four values, one per point) and
// uniform scope (two values, one per triangle).
TEST(MeshWriterTest, ScalesMeshReadsBackWithItsParameters) {
    const std::string path = scratchPath("scales.abc");
    {
        ArchiveWriter writer(path);
        // Frame 0 lies at 1.0 s and frame 1 at 1.04 s. The non-zero start means that a reader
        // ignoring the start time would pick wrong samples below.
        const uint32_t ts = writer.addTimeSampling(TimeSampling::uniform(0.04, 1.0));
        XformWriter scales = writer.top().addXform("hair", ts).addXform("scales", ts);
        MeshWriter mesh = scales.addMesh("scalesShape", ts);
        GeomParamWriter color = mesh.addParam("scaleColor", ParamType::C3f, GeometryScope::Vertex);
        GeomParamWriter rootColor =
            mesh.addParam("scaleRootColor", ParamType::C3f, GeometryScope::Uniform);
        GeomParamWriter id = mesh.addParam("scaleId", ParamType::Float, GeometryScope::Uniform);
        GeomParamWriter uv = mesh.addParam("scaleUV", ParamType::V2f, GeometryScope::Uniform);
        GeomParamWriter variant =
            mesh.addParam("scaleVariant", ParamType::Int32, GeometryScope::Uniform);
        // Each pass sets the transform, the mesh and every parameter once, so all of them end up
        // with two samples and frame f is sample f everywhere.
        for (int f = 0; f < 2; ++f) {
            const ScalesFrame fr = scalesFrame(f);
            scales.setIdentity();
            // The sample refers to the arrays of fr through spans, so fr has to stay alive until
            // the set() calls of this pass are done.
            MeshSample s;
            s.positions = fr.points;
            s.faceIndices = std::span<const int32_t>(fr.indices);
            s.faceCounts = std::span<const int32_t>(fr.counts);
            s.uvs = std::span<const V2f>(fr.cornerUvs);
            s.normals = std::span<const Vec3f>(fr.cornerNormals);
            mesh.set(s);
            color.set(fr.pointColors);
            rootColor.set(fr.rootColors);
            id.set(fr.ids);
            uv.set(fr.scaleUvs);
            variant.set(fr.variants);
        }
        writer.close();
    }
    const Archive archive(path);
    const Object scalesObject = archive.top().child(0).findChild("scales");
    // An assertion rather than an expectation, because the readers below can't work on an object
    // that wasn't found.
    ASSERT_TRUE(scalesObject.valid());
    EXPECT_EQ(XformReader(scalesObject).sampleCount(), 2u);
    const Object meshObject = scalesObject.findChild("scalesShape");
    ASSERT_TRUE(MeshReader::matches(meshObject.metadata()));
    const MeshReader mesh(meshObject);
    EXPECT_EQ(mesh.sampleCount(), 2u);
    // The moving point makes the mesh as a whole animated, although its indices and counts,
    // checked next, are constant over both samples.
    EXPECT_FALSE(mesh.isConstant());
    EXPECT_TRUE(mesh.faceIndices().isConstant());
    EXPECT_TRUE(mesh.faceCounts().isConstant());
    EXPECT_EQ(mesh.uvs().scope(), GeometryScope::FaceVarying);
    EXPECT_EQ(mesh.normals().scope(), GeometryScope::FaceVarying);
    EXPECT_EQ(mesh.normals().values().header().metadata.get("interpretation"), "normal");
    const CompoundProperty params = mesh.arbGeomParams();
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const ScalesFrame fr = scalesFrame(f);
        // Selecting by time exercises the stored sampling as well: 1.0 + 0.04 * 1 = 1.04 has to
        // land on sample 1.
        const SampleSelector at = SampleSelector::atTime(1.0 + 0.04 * f);
        const MeshReader::Sample s = mesh.read(at);
        EXPECT_EQ(s.positions, fr.points);
        EXPECT_EQ(s.faceIndices, fr.indices);
        EXPECT_EQ(s.faceCounts, fr.counts);
        // The test never supplies bounds, so these are derived from the positions. Point 0 at z =
        // f sets the upper z, giving a flat box for frame 0 and a depth of 1 for frame 1.
        EXPECT_EQ(s.selfBounds, (Box3d{{0, 0, 0}, {1, 1, double(f)}}));
        EXPECT_EQ(mesh.uvs().readExpanded<V2f>(at), fr.cornerUvs);
        EXPECT_EQ(mesh.normals().readExpanded<Vec3f>(at), fr.cornerNormals);
        EXPECT_EQ(GeomParam(params, "scaleColor").readExpanded<Vec3f>(at), fr.pointColors);
        EXPECT_EQ(GeomParam(params, "scaleRootColor").readExpanded<Vec3f>(at), fr.rootColors);
        EXPECT_EQ(GeomParam(params, "scaleId").readExpanded<float>(at), fr.ids);
        EXPECT_EQ(GeomParam(params, "scaleUV").readExpanded<V2f>(at), fr.scaleUvs);
        EXPECT_EQ(GeomParam(params, "scaleVariant").readExpanded<int32_t>(at), fr.variants);
    }
    EXPECT_EQ(GeomParam(params, "scaleColor").scope(), GeometryScope::Vertex);
    EXPECT_TRUE(GeomParam::matches(*params.findPropertyHeader("scaleColor"), ParamType::C3f));
}

// Covers two kinds of sparse input: a mesh sample with nothing set, and a second sample that
// carries positions only.
TEST(MeshWriterTest, LaterFramesRepeatTheTopologyAndEmptyMeshesAreValid) {
    const std::string path = scratchPath("out.abc");
    const ScalesFrame fr = scalesFrame(0);
    {
        ArchiveWriter writer(path);
        // The empty mesh is added first and the moving one second; the reading part finds them as
        // child 0 and child 1 by that order.
        MeshWriter empty = writer.top().addMesh("empty", 0);
        empty.set(MeshSample{});
        MeshWriter mesh = writer.top().addMesh("moving", 0);
        MeshSample first;
        first.positions = fr.points;
        first.faceIndices = std::span<const int32_t>(fr.indices);
        first.faceCounts = std::span<const int32_t>(fr.counts);
        mesh.set(first);
        const ScalesFrame next = scalesFrame(1);
        // Face indices and counts stay unset here, which stands for unchanged topology, not for a
        // mesh without faces.
        MeshSample positionsOnly;
        positionsOnly.positions = next.points;
        mesh.set(positionsOnly);
        writer.close();
    }
    const Archive archive(path);
    const MeshReader empty(archive.top().child(0));
    const MeshReader::Sample e = empty.read(SampleSelector::atIndex(0));
    EXPECT_TRUE(e.positions.empty());
    EXPECT_TRUE(e.faceIndices.empty());
    EXPECT_TRUE(e.faceCounts.empty());
    // With no points to enclose, the bounds equal a default-constructed box.
    EXPECT_EQ(e.selfBounds, Box3d{});
    EXPECT_FALSE(empty.uvs().valid());
    const MeshReader mesh(archive.top().child(1));
    // The omitted topology still counts as a sample, so index 1 resolves to the same faces as
    // index 0 and the property remains constant.
    EXPECT_EQ(mesh.faceIndices().sampleCount(), 2u);
    EXPECT_TRUE(mesh.faceIndices().isConstant());
    EXPECT_EQ(mesh.read(SampleSelector::atIndex(1)).faceIndices, fr.indices);
    EXPECT_EQ(mesh.read(SampleSelector::atIndex(1)).positions, scalesFrame(1).points);
}

// Each case spoils one aspect of an otherwise valid sample, so a refusal can be traced to that
// aspect. All cases go to the same mesh writer, which must still be usable at the end.
TEST(MeshWriterTest, InconsistentSamplesAreRefused) {
    const std::string path = scratchPath("out.abc");
    ArchiveWriter writer(path);
    MeshWriter mesh = writer.top().addMesh("m", 0);
    const ScalesFrame fr = scalesFrame(0);
    // Four points allow indices 0 to 3, so 4 is the smallest index that is out of range.
    const std::vector<int32_t> outside{0, 2, 4, 1, 2, 3};
    const std::vector<int32_t> negativeIndex{0, 2, -1, 1, 2, 3};
    // The counts add up to 5 while there are six indices.
    const std::vector<int32_t> shortCounts{3, 2};
    const std::vector<V2f> fewUvs(fr.cornerUvs.begin(), fr.cornerUvs.end() - 1);
    // Returns a fresh valid sample each time, so that changes to one case don't leak into the
    // next. Its spans point into fr, which outlives the cases.
    const auto base = [&] {
        MeshSample s;
        s.positions = fr.points;
        s.faceIndices = std::span<const int32_t>(fr.indices);
        s.faceCounts = std::span<const int32_t>(fr.counts);
        return s;
    };
    std::vector<std::pair<const char*, MeshSample>> cases;
    cases.emplace_back("indices without counts", base());
    cases.back().second.faceCounts.reset();
    cases.emplace_back("an index past the points", base());
    cases.back().second.faceIndices = std::span<const int32_t>(outside);
    cases.emplace_back("a negative index", base());
    cases.back().second.faceIndices = std::span<const int32_t>(negativeIndex);
    cases.emplace_back("counts short of the indices", base());
    cases.back().second.faceCounts = std::span<const int32_t>(shortCounts);
    cases.emplace_back("a UV short", base());
    cases.back().second.uvs = std::span<const V2f>(fewUvs);
    cases.emplace_back("normals per point", base());
    // The point colors serve merely as an array of four vectors: one per point, where this mesh
    // has six corners.
    cases.back().second.normals = std::span<const Vec3f>(fr.pointColors);
    for (const auto& [name, sample] : cases) {
        SCOPED_TRACE(name);
        try {
            mesh.set(sample);
            ADD_FAILURE() << "accepted";
        } catch (const AlembicError& e) {
            // rfind with start position 0 matches only at the beginning, so this is a prefix test:
            // the message must open with the file path and the object's path, whatever reason
            // follows.
            EXPECT_EQ(std::string(e.what()).rfind("cannot write '" + path + "': '/m' ", 0), 0u)
                << e.what();
        }
    }
    // A valid sample after all the refusals must be accepted, and the count of 1 below shows that
    // no refused sample was recorded.
    mesh.set(base());
    writer.close();
    EXPECT_EQ(MeshReader(Archive(path).top().child(0)).sampleCount(), 1u);
}

} // namespace
} // namespace velloran::abc
