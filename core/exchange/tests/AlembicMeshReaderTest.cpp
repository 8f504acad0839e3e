/*
 * Checks that a mesh is found, blended, transformed and triangulated as expected when an Alembic
 * archive is opened by path and mesh name. Well-formed scenes go through the archive writers by
 * way of writeQuadUnder, while damaged or unusual ones are assembled block by block with
 * OgawaBuilder. Each test puts its file at a scratch path, finishes it, and only then opens a
 * reader on it; the first test reads a shared fixture instead. Expected triangles and UVs follow
 * one rule throughout: a face fans out from its first corner with the winding reversed, and UVs
 * follow the corners in that new order.
 */
#include "OgawaBytes.h"

#include "exchange/AlembicMeshReader.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/MeshWriter.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/XformSample.h"
#include "exchange/alembic/XformWriter.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

using abc::ogawatest::errorOf;
using abc::ogawatest::fixturePath;
using abc::ogawatest::scratchPath;
using Triangles = std::vector<ScalpMesh::Triangle>;
using Uvs = std::vector<ScalpMesh::Uv>;

abc::XformOp translate(double x, double y, double z) {
    abc::XformOp op;
    op.type = abc::XformOpType::Translate;
    op.channels = {x, y, z};
    return op;
}

abc::XformOp scale(double s) {
    abc::XformOp op;
    op.type = abc::XformOpType::Scale;
    op.channels = {s, s, s};
    return op;
}

// Ops are listed outermost first, so in {turn, translate} the translation reaches a point before
// the turn. With inherits false the matrices of the xforms above are left out, which
// XformChainRules relies on.
abc::XformSample xformOf(std::vector<abc::XformOp> ops, bool inherits = true) {
    abc::XformSample sample;
    sample.ops = std::move(ops);
    sample.inherits = inherits;
    return sample;
}

// The corners run around the unit square in order, so z is the one value that tells two frames
// apart, and a blend of two quads is again a quad at the blended z.
std::vector<Vec3f> quadAt(float z) { return {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}; }

// A quad (0, 1, 2, 3) with one sample per frame, one every 0.5 s from 0, under the given
// xforms ("root", "x1", ...; outermost first, each with its own samples). The mesh's face-varying
// UVs are per corner (0.1 * corner, 0).
void writeQuadUnder(const std::string& path,
                    const std::vector<std::vector<abc::XformSample>>& xforms,
                    const std::vector<std::vector<Vec3f>>& frames) {
    abc::ArchiveWriter writer(path);
    // Sample f lies at 0.5 * f seconds. The xforms and the mesh share this sampling, so equal
    // sample numbers mean equal times.
    const uint32_t ts = writer.addTimeSampling(abc::TimeSampling::uniform(0.5, 0.0));
    // The parent moves down one level per xform, while chain keeps the writers so that samples can
    // be set later. With no xforms the mesh hangs directly from the top object.
    abc::ObjectWriter parent = writer.top();
    std::vector<abc::XformWriter> chain;
    for (std::size_t i = 0; i < xforms.size(); ++i) {
        chain.push_back(parent.addXform(i == 0 ? "root" : "x" + std::to_string(i), ts));
        parent = chain.back();
    }
    abc::MeshWriter mesh = parent.addMesh("quadShape", ts);
    const std::vector<int32_t> indices{0, 1, 2, 3};
    const std::vector<int32_t> counts{4};
    const std::vector<abc::V2f> uvs{{0, 0}, {0.1f, 0}, {0.2f, 0}, {0.3f, 0}};
    // The longest list decides the number of rounds, so a one-frame mesh under a two-sample xform
    // still gets both xform samples written.
    std::size_t sampleCount = frames.size();
    for (const auto& samples : xforms)
        sampleCount = std::max(sampleCount, samples.size());
    for (std::size_t f = 0; f < sampleCount; ++f) {
        for (std::size_t i = 0; i < xforms.size(); ++i)
            if (f < xforms[i].size())
                chain[i].set(xforms[i][f]);
        // The mesh has run out of frames but an xform may have more, so the loop goes on instead
        // of ending here.
        if (f >= frames.size())
            continue;
        abc::MeshSample sample;
        sample.positions = frames[f];
        // Topology and UVs go into the first sample alone. Later samples leave these optional
        // fields unset and carry just positions.
        if (f == 0) {
            sample.faceIndices = std::span<const int32_t>(indices);
            sample.faceCounts = std::span<const int32_t>(counts);
            sample.uvs = std::span<const abc::V2f>(uvs);
        }
        mesh.set(sample);
    }
    writer.close();
}

// The quad's fan is (0, 1, 2) and (0, 2, 3); swapping the last two corners of each gives (0, 2, 1)
// and (0, 3, 2).
const Triangles quadTriangles{{0, 2, 1}, {0, 3, 2}};
const Uvs quadUvs{{0, 0}, {0.2f, 0}, {0.1f, 0}, {0, 0}, {0.3f, 0}, {0.2f, 0}};

TEST(AlembicMeshReaderTest, ReferenceFileWithIndexedUvs) {
    const std::string path = fixturePath("mesh_indexed_uv.abc");
    if (!abc::ogawatest::fileExists(path))
        GTEST_SKIP() << "the shared fixture folder is absent: " << path;
    const AlembicMeshReader reader(path, "");
    EXPECT_EQ(reader.meshName(), "headShape");
    const std::shared_ptr<const ScalpMesh> mesh = reader.read(0.0);
    // The first two triangles are a reversed quad (0, 1, 2, 3); the third is a face (1, 4, 2) with
    // its winding turned to (1, 2, 4). The UVs below follow the same corner order, with the
    // indices already resolved.
    EXPECT_EQ(mesh->triangles(), (Triangles{{0, 2, 1}, {0, 3, 2}, {1, 2, 4}}));
    EXPECT_EQ(mesh->cornerUvs(),
              (Uvs{{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 1}, {0.5f, 1.5f}}));
    EXPECT_TRUE(mesh->polygons().empty());
    // Point 4 rises from z = 0 to z = 1 over 1/30 s, so halfway, at 1/60 s, it has to be at 0.5.
    // read() must deliver the same points as pointsAt() for the same time.
    for (const auto& [time, z] : {std::pair{0.0, 0.0f}, {1.0 / 60, 0.5f}, {1.0 / 30, 1.0f}}) {
        SCOPED_TRACE(time);
        const std::vector<Vec3f> points = reader.pointsAt(time);
        ASSERT_EQ(points.size(), 5u);
        EXPECT_EQ(points[4], (Vec3f{2, 0.5f, z}));
        EXPECT_EQ(reader.read(time)->points(), points);
    }
    EXPECT_TRUE(reader.isAnimated());
    // A start value of -1 lies outside the expected range, so an output that timeRange left
    // untouched would fail the checks below.
    double start = -1;
    double end = -1;
    ASSERT_TRUE(reader.timeRange(&start, &end));
    EXPECT_EQ(start, 0.0);
    EXPECT_DOUBLE_EQ(end, 1.0 / 30);
}

TEST(AlembicMeshReaderTest, FindsTheMeshByOwnNameWithItsXformChain) {
    // /root/head/headShape: root moves by (10, 0, 0), head scales by 2.
    const std::string path = scratchPath("head.abc");
    {
        // The inner scope ends the writers' lives before the readers below open the same path.
        abc::ArchiveWriter writer(path);
        abc::XformWriter root = writer.top().addXform("root", 0);
        abc::XformWriter head = root.addXform("head", 0);
        root.set(xformOf({translate(10, 0, 0)}));
        head.set(xformOf({scale(2)}));
        abc::MeshWriter mesh = head.addMesh("headShape", 0);
        const std::vector<Vec3f> points = quadAt(1);
        const std::vector<int32_t> indices{0, 1, 2, 3};
        const std::vector<int32_t> counts{4};
        mesh.set({points, std::span<const int32_t>(indices), std::span<const int32_t>(counts),
                  std::nullopt, std::nullopt});
        writer.close();
    }
    // The child's scale acts before the parent's translation: point (1, 0, 1) becomes (2, 0, 2)
    // and then (12, 0, 2). In the other order x would be (1 + 10) * 2 = 22.
    const std::vector<Vec3f> expected{{10, 0, 2}, {12, 0, 2}, {12, 2, 2}, {10, 2, 2}};
    // An empty name takes the first mesh, "head" matches the xform directly above the mesh, and
    // "headShape" matches the mesh itself. All three must lead to the same mesh, and meshName()
    // reports the mesh's own name even when the parent's was asked for.
    for (const char* name : {"", "head", "headShape"}) {
        SCOPED_TRACE(name);
        const AlembicMeshReader reader(path, name);
        EXPECT_EQ(reader.meshName(), "headShape");
        EXPECT_EQ(reader.pointsAt(0.0), expected);
        EXPECT_EQ(reader.read(0.0)->triangles(), quadTriangles);
        EXPECT_FALSE(reader.isAnimated());
    }
    // A full path is not accepted as a name, even though it leads to the mesh; it fails with the
    // same message as a name that does not occur at all.
    for (const std::string name : {"/root/head/headShape", "neck"})
        EXPECT_EQ(errorOf([&] { AlembicMeshReader(path, name); }),
                  "'" + path + "': no polygon mesh named '" + name + "'");
}

TEST(AlembicMeshReaderTest, WithoutANameTheFirstMeshInOrderIsTaken) {
    const std::string path = scratchPath("two.abc");
    {
        abc::ArchiveWriter writer(path);
        // This xform stands ahead of the two meshes and holds none, so the search has to go on
        // past it rather than stop at the first child.
        abc::XformWriter empty = writer.top().addXform("empty", 0);
        for (const char* name : {"first", "second"}) {
            abc::MeshWriter mesh =
                writer.top().addXform(name, 0).addMesh(name + std::string("Shape"), 0);
            const std::vector<Vec3f> points = quadAt(0);
            // Positions are enough here, since the test asks for names and never reads triangles.
            mesh.set({points, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        }
        writer.close();
    }
    EXPECT_EQ(AlembicMeshReader(path, "").meshName(), "firstShape");
    EXPECT_EQ(AlembicMeshReader(path, "second").meshName(), "secondShape");
    // A name that matches an xform without a mesh is an error; the reader does not fall back to
    // the first mesh in the archive.
    EXPECT_EQ(errorOf([&] { AlembicMeshReader(path, "empty"); }),
              "'" + path + "': no polygon mesh named 'empty'");
    const std::string noMesh = scratchPath("none.abc");
    {
        abc::ArchiveWriter writer(noMesh);
        writer.top().addXform("only", 0);
        writer.close();
    }
    // When no name was asked for, the message leaves out the "named" part.
    EXPECT_EQ(errorOf([&] { AlembicMeshReader(noMesh, ""); }), "'" + noMesh + "': no polygon mesh");
}

TEST(AlembicMeshReaderTest, PositionsBlendBetweenSamples) {
    const std::string path = scratchPath("moving.abc");
    // Samples lie at 0, 0.5 and 1 s with z = 0, 1 and 2, so between them z is twice the time.
    writeQuadUnder(path, {}, {quadAt(0), quadAt(1), quadAt(2)});
    const AlembicMeshReader reader(path, "");
    // Times before the first or after the last sample hold that sample: -3 gives z = 0 and 7 gives
    // z = 2. At 0.125 s the blend is a quarter of the way, so z = 0.25. Times within 0.5e-7 s of a
    // sample must give that sample exactly; blending there would leave z about 1e-7 away from 1.
    const struct {
        double time;
        float z;
    } cases[] = {{-3.0, 0.0f},         {0.0, 0.0f},  {0.125, 0.25f}, {0.5 + 0.5e-7, 1.0f},
                 {0.5 - 0.5e-7, 1.0f}, {0.75, 1.5f}, {1.0, 2.0f},    {7.0, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(reader.pointsAt(c.time), quadAt(c.z));
    }
    // No topology was written for the samples around 0.75 s, so triangles and UVs have to come
    // from the first sample while the points are blended.
    const std::shared_ptr<const ScalpMesh> mesh = reader.read(0.75);
    EXPECT_EQ(mesh->points(), quadAt(1.5f));
    EXPECT_EQ(mesh->triangles(), quadTriangles);
    EXPECT_EQ(mesh->cornerUvs(), quadUvs);
    EXPECT_TRUE(reader.isAnimated());
    double start = -1;
    double end = -1;
    // Each output may be null on its own, for a caller that wants one end of the range.
    EXPECT_TRUE(reader.timeRange(&start, nullptr));
    EXPECT_TRUE(reader.timeRange(nullptr, &end));
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 1.0);
}

TEST(AlembicMeshReaderTest, ALaterSampleWithOtherPointsIsNotBlendedAndTopologyStaysFirst) {
    const std::string path = scratchPath("shrinking.abc");
    writeQuadUnder(path, {}, {quadAt(0), {{0, 0, 4}, {1, 0, 4}, {1, 1, 4}}});
    const AlembicMeshReader reader(path, "");
    // At 0.25 s the neighbours have 4 and 3 points, which cannot be paired, so the earlier sample
    // is returned as it is.
    EXPECT_EQ(reader.pointsAt(0.25), quadAt(0));
    EXPECT_EQ(reader.pointsAt(0.5).size(), 3u);
    // The triangles of the first sample still refer to point 3, but this sample has points 0 to 2.
    // pointsAt() succeeds at the same time because it does not look at faces.
    EXPECT_EQ(errorOf([&] { reader.read(0.5); }), "a face index out of range");
    // The failed read must not spoil later reads of a time that does fit.
    EXPECT_EQ(reader.read(0.0)->triangles(), quadTriangles);
}

TEST(AlembicMeshReaderTest, XformChainRules) {
    const std::vector<abc::XformSample> moving{xformOf({translate(0, 0, 0)}),
                                               xformOf({translate(4, 0, 0)})};
    const std::vector<abc::XformSample> still{xformOf({translate(10, 0, 0)})};
    const std::vector<abc::XformSample> doubling{xformOf({scale(2)})};
    const std::vector<abc::XformSample> notInheriting{xformOf({translate(1, 0, 0)}, false)};
    const std::vector<std::vector<Vec3f>> staticFrames{quadAt(0)};
    const struct {
        const char* name;
        std::vector<std::vector<abc::XformSample>> xforms;
        std::vector<std::vector<Vec3f>> frames;
        double time;
        // Corner 0 sits at the origin in the mesh's own space, so this is simply where the chain
        // moves the origin.
        Vec3f firstPoint;
        // Also the expected return value of timeRange, which is true only if the mesh or an xform
        // counted in its chain has more than one sample.
        bool animated;
    } cases[] = {
        {"static under a still xform", {still}, staticFrames, 0.0, {10, 0, 0}, false},
        {"inherits off drops the ancestors",
         {still, notInheriting},
         staticFrames,
         0.0,
         {1, 0, 0},
         false},
        {"a static mesh under an animated xform", {moving}, staticFrames, 0.25, {2, 0, 0}, true},
        {"the child applies first", {doubling, still}, staticFrames, 0.0, {20, 0, 0}, false},
        {"identity xforms return the points as read",
         {{xformOf({})}},
         staticFrames,
         0.0,
         {0, 0, 0},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchPath("chain.abc");
        writeQuadUnder(path, c.xforms, c.frames);
        const AlembicMeshReader reader(path, "quadShape");
        EXPECT_EQ(reader.pointsAt(c.time).front(), c.firstPoint);
        EXPECT_EQ(reader.read(c.time)->points().front(), c.firstPoint);
        EXPECT_EQ(reader.isAnimated(), c.animated);
        double start = -7;
        double end = -7;
        EXPECT_EQ(reader.timeRange(&start, &end), c.animated);
        // For a still mesh the outputs must keep their -7. For the animated case the end, 0.5, is
        // the time of the xform's second sample, since the mesh itself has just one.
        EXPECT_EQ(start, c.animated ? 0.0 : -7.0);
        EXPECT_EQ(end, c.animated ? 0.5 : -7.0);
    }
}

TEST(AlembicMeshReaderTest, ProjectiveMatricesDivideByW) {
    abc::XformOp matrix;
    matrix.type = abc::XformOpType::Matrix;
    // Points are row vectors, so the last row holds the translation and the fourth column feeds w.
    matrix.channels = {2, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0.25, 3, 0, 0, 1};
    const std::string path = scratchPath("projective.abc");
    writeQuadUnder(path, {{xformOf({matrix})}}, {quadAt(1)});
    const std::vector<Vec3f> points = AlembicMeshReader(path, "").pointsAt(0.0);
    ASSERT_EQ(points.size(), 4u);
    const abc::M44d world = xformOf({matrix}).matrix();
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(points[i], abc::transformPoint(world, quadAt(1)[i])) << i;
    // Point (1, 0, 1) gives x = 2 * 1 + 3 = 5, y = 0, z = 1 and w = 0.5 * 1 + 0.25 * 1 + 1 = 1.75,
    // and each coordinate is divided by that w.
    EXPECT_EQ(points[1], (Vec3f{5.0f / 1.75f, 0, 1 / 1.75f}));
}

TEST(ConcurrentAlembicMeshReader, PointsDoNotDependOnTheThreadCount) {
    // Enough points for several blocks, blended between samples and under a turning xform;
    // compared with the point-by-point arithmetic.
    std::vector<std::vector<Vec3f>> frames(2, std::vector<Vec3f>(20000));
    // x and y agree in both frames and z differs, so the blend shows in z: point 3 goes from 0.5
    // to 3 and is 1.75 halfway. Values vary with i, so a block written to the wrong place would be
    // noticed.
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
        frames[0][i] = {static_cast<float>(i) * 0.001f, 1.0f / static_cast<float>(i + 1), 0.5f};
        frames[1][i] = {frames[0][i].x, frames[0][i].y, static_cast<float>(i % 7)};
    }
    abc::XformOp turn;
    turn.type = abc::XformOpType::RotateY;
    turn.channels[0] = 30;
    const std::vector<abc::XformSample> xform{xformOf({turn, translate(1, 2, 3)}),
                                              xformOf({turn, translate(2, 2, 3)})};
    const std::string path = scratchPath("many.abc");
    writeQuadUnder(path, {xform}, frames);
    const abc::M44d m0 = xform[0].matrix();
    const abc::M44d m1 = xform[1].matrix();
    abc::M44d world;
    // 0.25 s is midway between the samples at 0 and 0.5 s, so both weights are 0.5. The xform is
    // blended as a finished matrix, element by element, and not op by op.
    for (std::size_t i = 0; i < 16; ++i)
        world.m[i] = 0.5 * m0.m[i] + 0.5 * m1.m[i];
    std::vector<Vec3f> serial(frames[0].size());
    for (std::size_t i = 0; i < serial.size(); ++i) {
        const Vec3f& p = frames[0][i];
        const Vec3f& q = frames[1][i];
        // The points are blended in float first and then transformed by the double matrix. The
        // comparison below is exact, so the order of these steps and their precision matter.
        serial[i] = abc::transformPoint(
            world, {0.5f * p.x + 0.5f * q.x, 0.5f * p.y + 0.5f * q.y, 0.5f * p.z + 0.5f * q.z});
    }
    const AlembicMeshReader reader(path, "");
    for (const std::size_t threads : {1, 8}) {
        setThreadCount(threads);
        EXPECT_EQ(reader.pointsAt(0.25), serial) << threads << " threads";
    }
    // The thread count is set through a free function and outlives the reader, so it must not stay
    // at 8 for the tests that follow.
    setThreadCount(0);
}

// A one-sample mesh built byte by byte, for topology and UVs the writers refuse.
struct HandMadeMesh {
    std::vector<Vec3f> points;
    // Corners per face; the faces take their corners from indices one after another.
    std::vector<int32_t> counts;
    std::vector<int32_t> indices;
    std::string uvScope; // empty: no UVs
    // Two floats per UV, u then v.
    std::vector<float> uvValues;
    std::vector<int32_t> uvIndices; // empty: not indexed
};

// Nothing in m is checked, so negative counts or indices past the end reach the file as given.
// Blocks are added before whatever refers to them, because a parent stores the values that
// file.sample and file.data returned for its children.
std::string handMadeMeshFile(const HandMadeMesh& m) {
    using namespace abc::ogawatest;
    OgawaBuilder file;
    // Each array property lists two blocks, its data and this empty one, which all of them share.
    // The scalar .selfBnds lists its data alone.
    const uint64_t empty = file.data("");
    const auto array = [&](const std::string& raw) {
        return std::vector<uint64_t>{file.sample(raw), empty};
    };
    // The bounds stay zero whatever the points are, since tests using this helper check points,
    // triangles and UVs but no bounds.
    std::vector<BuiltProperty> geom{
        {headerFields(1, 11, 6, ".selfBnds", 1, 0, true, "interpretation=box"),
         {file.sample(std::string(48, '\0'))},
         {}},
        {headerFields(2, 10, 3, "P", 1, 0, true, "geoScope=vtx;interpretation=point"),
         array(rawBytes(m.points)),
         {}},
        {headerFields(2, 6, 1, ".faceIndices", 1, 0, true), array(rawBytes(m.indices)), {}},
        {headerFields(2, 6, 1, ".faceCounts", 1, 0, true), array(rawBytes(m.counts)), {}},
    };
    if (!m.uvScope.empty()) {
        const std::string metadata = "arrayExtent=1;geoScope=" + m.uvScope +
                                     ";interpretation=vector;isGeomParam=true;podExtent=2;"
                                     "podName=float32_t";
        BuiltProperty values{
            headerFields(2, 10, 2, m.uvIndices.empty() ? "uv" : ".vals", 1, 0, true, metadata),
            array(fromFloats(m.uvValues)),
            {}};
        // Plain UVs are a single array property called "uv". Indexed ones turn "uv" into a
        // compound that holds ".vals" and ".indices", with the scope metadata on both the compound
        // and its values.
        if (m.uvIndices.empty()) {
            geom.push_back(values);
        } else {
            BuiltProperty uv{headerFields(0, 0, 0, "uv", 0, 0, false, metadata), {}, {}};
            uv.children = {
                values,
                {headerFields(2, 5, 1, ".indices", 1, 0, true), array(rawBytes(m.uvIndices)), {}}};
            geom.push_back(uv);
        }
    }
    const BuiltProperty compound{
        headerFields(0, 0, 0, ".geom", 0, 0, false,
                     "schema=AbcGeom_PolyMesh_v1;schemaBaseType=AbcGeom_GeomBase_v1"),
        {},
        geom};
    // The mesh hangs directly from the top object with no xform above it, so points must come back
    // exactly as they were stored.
    const BuiltObject top{"ABC",
                          "",
                          {},
                          {{"mesh",
                            "schema=AbcGeom_PolyMesh_v1;schemaBaseType=AbcGeom_GeomBase_v1;"
                            "schemaObjTitle=AbcGeom_PolyMesh_v1:.geom",
                            {compound},
                            {}}}};
    archiveRoot(file, buildObject(file, top), timeSamplingRecord(1, 1.0, {0.0}));
    return file.bytes();
}

// Valid point indices are 0 to 4, which makes 5 the first one out of range.
const std::vector<Vec3f> fivePoints{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};

HandMadeMesh topology(std::vector<int32_t> counts, std::vector<int32_t> indices) {
    HandMadeMesh mesh;
    mesh.points = fivePoints;
    mesh.counts = std::move(counts);
    mesh.indices = std::move(indices);
    return mesh;
}

HandMadeMesh withUvs(HandMadeMesh mesh, std::string scope, std::vector<float> values,
                     std::vector<int32_t> indices) {
    mesh.uvScope = std::move(scope);
    mesh.uvValues = std::move(values);
    mesh.uvIndices = std::move(indices);
    return mesh;
}

TEST(AlembicMeshReaderTest, FacesFanFromTheirFirstCornerWithTheWindingReversed) {
    // A face of n corners gives n - 2 triangles of the form (0, k + 1, k); the pentagon gives
    // three, for k = 1, 2, 3. Indices beyond the sum of the counts are ignored, and a mesh without
    // faces is valid and still has its points.
    const struct {
        const char* name;
        std::vector<int32_t> counts;
        std::vector<int32_t> indices;
        Triangles triangles;
    } cases[] = {
        {"triangle", {3}, {0, 1, 2}, {{0, 2, 1}}},
        {"quad", {4}, {0, 1, 2, 3}, {{0, 2, 1}, {0, 3, 2}}},
        {"pentagon", {5}, {0, 1, 2, 3, 4}, {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}}},
        {"extra indices after the last face", {3}, {0, 1, 2, 3, 4}, {{0, 2, 1}}},
        {"no faces", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchPath("faces.abc");
        abc::ogawatest::writeFile(path, handMadeMeshFile(topology(c.counts, c.indices)));
        const std::shared_ptr<const ScalpMesh> mesh = AlembicMeshReader(path, "").read(0.0);
        EXPECT_EQ(mesh->triangles(), c.triangles);
        EXPECT_EQ(mesh->points(), fivePoints);
        EXPECT_TRUE(mesh->cornerUvs().empty());
    }
}

TEST(AlembicMeshReaderTest, DamagedTopologyIsRefusedWithoutThePath) {
    // The wrapping counts add up to 3 + 2 * 2147483647 + 3 = 4294967300, which a 32-bit total
    // would show as 4. In the UV case the values hold two UVs, so index 2 is the first past them.
    const struct {
        const char* name;
        HandMadeMesh mesh;
        const char* message;
    } cases[] = {
        {"count 2", topology({2}, {0, 1}), "a face with fewer than 3 corners"},
        {"count -1", topology({3, -1}, {0, 1, 2}), "a face with fewer than 3 corners"},
        {"counts past the indices", topology({3, 3}, {0, 1, 2, 3}), "face counts past the indices"},
        {"counts that wrap 32 bits", topology({3, INT32_MAX, INT32_MAX, 3}, {0, 1, 2}),
         "face counts past the indices"},
        {"point index past the points", topology({3}, {0, 1, 5}), "a face index out of range"},
        {"negative point index", topology({3}, {0, -1, 2}), "a face index out of range"},
        {"UV index past the values",
         withUvs(topology({3}, {0, 1, 2}), "fvr", {0, 0, 1, 0}, {0, 1, 2}),
         "a UV index out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchPath("damaged.abc");
        abc::ogawatest::writeFile(path, handMadeMeshFile(c.mesh));
        // Opening the file succeeds even with damaged faces; the error comes from read(), and its
        // text holds no path.
        const AlembicMeshReader reader(path, "");
        EXPECT_EQ(errorOf([&] { reader.read(0.0); }), c.message);
        EXPECT_EQ(reader.pointsAt(0.0), fivePoints) << "a failed read leaves the reader usable";
    }
}

TEST(AlembicMeshReaderTest, UvsAreUsedOnlyWhenTheirCountFitsTheirScope) {
    // Five UVs, one for each of the fivePoints, against three in perCorner, one for each corner of
    // the single triangle. The two counts differ, so a set of values can fit one scope only.
    const std::vector<float> perPoint{0, 0, 1, 0, 1, 1, 0, 1, 2, 0};
    const std::vector<float> perCorner{0, 0, 0.1f, 0, 0.2f, 0};
    // The face is (0, 1, 3), read as (0, 3, 1). Per corner that picks UVs 0, 2, 1, so u = 0, 0.2,
    // 0.1; per point it picks UVs 0, 3, 1, giving (0, 0), (0, 1), (1, 0). In the indexed case the
    // indices 1, 2, 0 first turn u = 0.2, 0, 0.1 into 0, 0.1, 0.2. Where the count does not fit,
    // the UVs are dropped and the mesh is still read.
    const struct {
        const char* name;
        std::string scope;
        std::vector<float> values;
        std::vector<int32_t> indices;
        Uvs expected;
    } cases[] = {
        {"face-varying", "fvr", perCorner, {}, {{0, 0}, {0.2f, 0}, {0.1f, 0}}},
        {"face-varying indexed",
         "fvr",
         {0.2f, 0, 0, 0, 0.1f, 0},
         {1, 2, 0},
         {{0, 0}, {0.2f, 0}, {0.1f, 0}}},
        {"uniform counts as per corner", "uni", perCorner, {}, {{0, 0}, {0.2f, 0}, {0.1f, 0}}},
        {"face-varying of another count", "fvr", perPoint, {}, {}},
        {"vertex", "vtx", perPoint, {}, {{0, 0}, {0, 1}, {1, 0}}},
        {"varying", "var", perPoint, {}, {{0, 0}, {0, 1}, {1, 0}}},
        {"vertex of another count", "vtx", perCorner, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchPath("uvs.abc");
        abc::ogawatest::writeFile(path, handMadeMeshFile(withUvs(topology({3}, {0, 1, 3}), c.scope,
                                                                 c.values, c.indices)));
        const std::shared_ptr<const ScalpMesh> mesh = AlembicMeshReader(path, "").read(0.0);
        EXPECT_EQ(mesh->triangles(), (Triangles{{0, 3, 1}}));
        EXPECT_EQ(mesh->cornerUvs(), c.expected);
    }
}

// Runs `run` on a thread of 512 KiB of stack, which a search recursing once per level of a
// deep archive would overflow.
void onSmallStack(const std::function<void()>& run) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    // pthread_create takes a plain function pointer, so the lambda captures nothing and gets the
    // function object through its argument.
    const auto call = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, call, const_cast<std::function<void()>*>(&run)),
              0);
    // The thread works on the caller's function object through a pointer, so it has to finish
    // before this function returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(AlembicMeshReaderTest, DeepArchivesAreSearchedWithoutExhaustingTheStack) {
    // 50,000 objects each holding the next, built bottom-up, and no mesh among them.
    using Headers = std::vector<std::pair<std::string, std::string>>;
    const Headers oneChild{{"n", ""}};
    abc::ogawatest::OgawaBuilder file;
    // Position of the group built last; 0 means there is none yet, which makes the first round the
    // innermost object, without a child.
    uint64_t below = 0;
    for (int level = 0; level < 50000; ++level) {
        // An object's group holds a 0 entry, then its child if it has one, then the header block
        // that names its children. The top group below has the same shape.
        std::vector<uint64_t> children{0};
        if (below != 0)
            children.push_back(below);
        children.push_back(
            file.data(abc::ogawatest::objectHeaders(below != 0 ? oneChild : Headers{})));
        below = file.group(children);
    }
    const uint64_t top = file.group({0, below, file.data(abc::ogawatest::objectHeaders(oneChild))});
    abc::ogawatest::archiveRoot(file, top, abc::ogawatest::timeSamplingRecord(1, 1.0, {0.0}));
    const std::string path = scratchPath("deep.abc");
    abc::ogawatest::writeFile(path, file.bytes());
    std::string message;
    // The message is stored in a variable outside the thread and checked after the join.
    onSmallStack([&] { message = errorOf([&] { AlembicMeshReader(path, "mesh"); }); });
    EXPECT_EQ(message, "'" + path + "': no polygon mesh named 'mesh'");
}

TEST(AlembicMeshReaderTest, UnreadableArchivesNameThePathOnce) {
    const std::string written = scratchPath("whole.abc");
    writeQuadUnder(written, {}, {quadAt(0)});
    const std::string bytes = abc::ogawatest::readFile(written);
    const std::string truncated = scratchPath("truncated.abc");
    // Two thirds of a valid archive: the beginning is intact and the end is cut off.
    abc::ogawatest::writeFile(truncated, bytes.substr(0, bytes.size() * 2 / 3));
    const std::string hdf5 = scratchPath("hdf5.abc");
    // An HDF5 signature followed by zeros. Its length is passed explicitly, as the bytes are data
    // and not text.
    abc::ogawatest::writeFile(hdf5, std::string("\x89HDF\r\n\x1a\n", 8) + std::string(600, '\0'));
    const std::string missing = scratchPath("missing.abc");
    for (const std::string& path : {truncated, hdf5, missing}) {
        SCOPED_TRACE(path);
        const std::string message = errorOf([&] { AlembicMeshReader(path, ""); });
        // The message must start with this prefix, which rfind at position 0 tests, and "cannot
        // read" must not occur again after it, as it would if two layers each added their own
        // prefix.
        const std::string prefix = "cannot read '" + path + "': ";
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_EQ(message.find("cannot read", prefix.size()), std::string::npos) << message;
    }
}

} // namespace
} // namespace velloran
