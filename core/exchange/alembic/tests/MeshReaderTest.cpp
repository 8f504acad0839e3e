/*
 * Tests MeshReader on archives built byte by byte and on one fixture file. handMadeMeshes() builds
 * the hand-made ones; its arguments decide whether face counts exist and what metadata the
 * positions carry, so the strict schema check can be exercised with the same builder. The tests
 * write these bytes to a scratch path, open an Archive there and read topology, positions and UVs
 * through selectors. They cover selection by time and by index, indexed UVs and the refusal of
 * unsuitable objects.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/MeshReader.h"
#include "exchange/alembic/XformReader.h"

#include <gtest/gtest.h>

namespace velloran::abc {
namespace {

using namespace ogawatest;

const std::string meshTitle = "schema=AbcGeom_PolyMesh_v1;schemaBaseType=AbcGeom_GeomBase_v1;"
                              "schemaObjTitle=AbcGeom_PolyMesh_v1:.geom";
// Given to both the "uv" compound and its ".vals" child. The scope entry is what reads back as
// face-varying.
const std::string uvMetadata = "arrayExtent=1;geoScope=fvr;interpretation=vector;isGeomParam=true;"
                               "podExtent=2;podName=float32_t";

// Copies the values as they lie in memory, 4 bytes each, so the bytes have the order of the
// machine running the test.
std::string ints(const std::vector<int32_t>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}

std::vector<Vec3f> quadAt(float z) { return {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}; }

// Takes 12 bytes per point, which requires Vec3f to be three packed floats without padding.
std::string positions(const std::vector<Vec3f>& p) {
    return std::string(reinterpret_cast<const char*>(p.data()), p.size() * 12);
}

// /quad: one quad whose points move to z = 0, 1, 2 over three samples of a cyclic sampling
// (cycle 1 s, times 0 and 0.25), with indexed face-varying UVs (four values, four indices).
// Its bounds, topology and UV indices store one sample, as files that write unchanging
// properties once do.
// /badIndex: the same with a UV index past the values. Its positions carry the given
// metadata, and ".faceCounts" is left out on request.
std::string handMadeMeshes(bool withCounts, const std::string& pointsMetadata) {
    OgawaBuilder file;
    // Six doubles of 8 bytes each, all zero.
    const uint64_t bounds = file.sample(std::string(48, '\0'));
    std::vector<uint64_t> p;
    for (float z : {0.0f, 1.0f, 2.0f}) {
        p.push_back(file.sample(positions(quadAt(z))));
        p.push_back(file.data(""));
    }
    const uint64_t indices = file.sample(ints({0, 1, 2, 3}));
    const uint64_t counts = file.sample(ints({4}));
    const uint64_t uvValues = file.sample(fromFloats({0, 0, 1, 0, 1, 1, 0.5f, 0.5f}));
    // Expands to value 3, then 1, 2 and 0: (0.5, 0.5), (1, 0), (1, 1), (0, 0).
    const uint64_t uvIndices = file.sample(ints({3, 1, 2, 0}));
    const uint64_t empty = file.data("");
    HeaderFields pHeader = headerFields(2, 10, 3, "P", 3, 1, false, pointsMetadata);
    std::vector<BuiltProperty> geom{
        {headerFields(1, 11, 6, ".selfBnds", 1, 1, true, "interpretation=box"), {bounds}, {}},
        {pHeader, p, {}},
        {headerFields(2, 6, 1, ".faceIndices", 1, 1, true), {indices, empty}, {}},
    };
    // Without counts the data block stays in the file, but no property refers to it, so the reader
    // finds no ".faceCounts".
    if (withCounts)
        geom.push_back({headerFields(2, 6, 1, ".faceCounts", 1, 1, true), {counts, empty}, {}});
    BuiltProperty uv{headerFields(0, 0, 0, "uv", 0, 0, false, uvMetadata), {}, {}};
    // The values declare three samples but have entries for one, with the seventh argument true,
    // whereas the indices declare one. Reading sample 2 therefore relies on both ways of storing
    // an unchanging property once.
    uv.children = {{headerFields(2, 10, 2, ".vals", 3, 1, true, uvMetadata), {uvValues, empty}, {}},
                   {headerFields(2, 5, 1, ".indices", 1, 1, true), {uvIndices, empty}, {}}};
    // Must stay the last child: the variant with the bad index replaces it through
    // children.back().
    geom.push_back(uv);
    BuiltProperty compound{
        headerFields(0, 0, 0, ".geom", 0, 0, false,
                     "schema=AbcGeom_PolyMesh_v1;schemaBaseType=AbcGeom_GeomBase_v1"),
        {},
        geom};
    // There are four UV values, so 9 lies outside the valid range of 0 to 3.
    const uint64_t badIndices = file.sample(ints({0, 1, 2, 9}));
    // These are copies, so changing them leaves the first mesh intact. children[1] is ".indices"
    // because of the order in which the children were listed above.
    BuiltProperty badUv = uv;
    badUv.children[1].entries = {badIndices, empty};
    BuiltProperty badCompound = compound;
    badCompound.children.back() = badUv;
    BuiltObject top{
        "ABC",
        "",
        {},
        {{"quad", meshTitle, {compound}, {}}, {"badIndex", meshTitle, {badCompound}, {}}}};
    // Sampling 1 has the times 0 and 0.25 in a cycle of 1 s, which puts the three position samples
    // at 0, 0.25 and 1.0 s.
    archiveRoot(file, buildObject(file, top),
                timeSamplingRecord(0, 1.0, {0.0}) + timeSamplingRecord(3, 1.0, {0.0, 0.25}));
    return file.bytes();
}

TEST(MeshReaderTest, HandMadeCyclicPositionsAndIndexedUvs) {
    const std::string path = scratchPath("meshes.abc");
    writeFile(path, handMadeMeshes(true, "geoScope=vtx;interpretation=point"));
    const Archive archive(path);
    const MeshReader quad(archive.top().findChild("quad"));
    EXPECT_EQ(quad.sampleCount(), 3u);
    EXPECT_FALSE(quad.isConstant());
    EXPECT_EQ(quad.timeSampling().kind(), TimeSamplingKind::Cyclic);
    // The default selection takes the nearest sample: 0.9 s is 0.1 from the sample at 1.0 s but
    // 0.65 from the one at 0.25 s, so it gives z = 2. A time past the end, such as 5.0 s, stays at
    // the last sample.
    const struct {
        double time;
        float z;
    } cases[] = {{0.0, 0}, {0.25, 1}, {0.3, 1}, {0.9, 2}, {1.0, 2}, {5.0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(quad.read(SampleSelector::atTime(c.time)).positions, quadAt(c.z));
    }
    ASSERT_TRUE(quad.uvs().isIndexed());
    EXPECT_EQ(quad.uvs().scope(), GeometryScope::FaceVarying);
    // For indexed UVs the header is that of the compound, which was built with zeros for pod and
    // extent, so the type has to be recognised by its metadata.
    EXPECT_TRUE(GeomParam::matches(quad.uvs().header(), ParamType::V2f));
    EXPECT_EQ(quad.uvs().header().kind, PropertyKind::Compound);
    const IndexedSample<V2f> indexed = quad.uvs().readIndexed<V2f>(SampleSelector::atIndex(2));
    EXPECT_EQ(indexed.values, (std::vector<V2f>{{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.5f}}));
    EXPECT_EQ(indexed.indices, (std::vector<uint32_t>{3, 1, 2, 0}));
    EXPECT_EQ(quad.uvs().readExpanded<V2f>(SampleSelector::atIndex(1)),
              (std::vector<V2f>{{0.5f, 0.5f}, {1, 0}, {1, 1}, {0, 0}}));
    EXPECT_EQ(quad.read({}).faceCounts, std::vector<int32_t>{4});
    const MeshReader bad(archive.top().findChild("badIndex"));
    // readIndexed() hands the stored index out unchecked, so its callers must check the range
    // themselves. readExpanded() has to look the value up and throws instead.
    EXPECT_EQ(bad.uvs().readIndexed<V2f>({}).indices.back(), 9u);
    EXPECT_THROW(bad.uvs().readExpanded<V2f>({}), AlembicError);
}

TEST(MeshReaderTest, PropertiesWithFewerSamplesReadTheirLastAtLaterIndices) {
    const std::string path = scratchPath("meshes.abc");
    writeFile(path, handMadeMeshes(true, "geoScope=vtx;interpretation=point"));
    const Archive archive(path);
    const MeshReader quad(archive.top().findChild("quad"));
    const std::vector<V2f> uvs{{0.5f, 0.5f}, {1, 0}, {1, 1}, {0, 0}};
    // Reused for all the indices, so each read must overwrite what the one before it left.
    MeshReader::Sample reused;
    // Index -1 reads as 0, and 3 and 9 read as 2. The first entry names the pair type, from which
    // the loop takes the type of the others.
    for (const auto& [index, z] :
         {std::pair<int64_t, float>{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {9, 2}}) {
        SCOPED_TRACE("index " + std::to_string(index));
        const auto at = SampleSelector::atIndex(index);
        quad.read(at, reused);
        EXPECT_EQ(reused.positions, quadAt(z));
        EXPECT_EQ(reused.faceCounts, std::vector<int32_t>{4});
        EXPECT_EQ(reused.faceIndices, (std::vector<int32_t>{0, 1, 2, 3}));
        // The stored zero box doesn't enclose the quad, so this passes only if the bounds are read
        // and not computed from the points.
        EXPECT_EQ(reused.selfBounds, (Box3d{{0, 0, 0}, {0, 0, 0}}));
        EXPECT_EQ(quad.uvs().readExpanded<V2f>(at), uvs);
    }
}

TEST(MeshReaderTest, StrictSchemaRefusesMissingOrMistypedProperties) {
    // Positions are accepted as points or vectors but refused as normals, and a mesh lacking
    // ".faceCounts" is refused at construction, before any sample is read.
    const struct {
        const char* name;
        bool withCounts;
        const char* pointsMetadata;
        bool opens;
    } cases[] = {
        {"positions as points", true, "geoScope=vtx;interpretation=point", true},
        {"positions as vectors, as older files have them", true, "interpretation=vector", true},
        {"positions as normals", true, "interpretation=normal", false},
        {"no face counts", false, "interpretation=point", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchPath("meshes.abc");
        writeFile(path, handMadeMeshes(c.withCounts, c.pointsMetadata));
        // The Archive ends with this statement, so the Object must keep the data it needs by
        // itself.
        const Object quad = Archive(path).top().findChild("quad");
        // The braces in MeshReader{quad} matter: with parentheses, the statement inside the macro
        // would declare a variable named quad.
        if (c.opens)
            EXPECT_NO_THROW(MeshReader{quad});
        else
            EXPECT_THROW(MeshReader{quad}, AlembicError);
        EXPECT_THROW(XformReader{quad}, AlembicError);
    }
}

TEST(MeshReaderTest, ReferenceFileWithIndexedUvs) {
    const std::string path = fixturePath("mesh_indexed_uv.abc");
    if (!fileExists(path))
        GTEST_SKIP() << "the shared fixture folder is absent: " << path;
    const Archive archive(path);
    const Object head = archive.top().findChild("head");
    const XformReader xform(head);
    // A transform without samples still answers: it is constant, yields the identity and inherits
    // from its parent.
    EXPECT_EQ(xform.sampleCount(), 0u);
    EXPECT_TRUE(xform.isConstant());
    EXPECT_TRUE(xform.sample({}).matrix().isIdentity());
    EXPECT_TRUE(xform.sample({}).inherits);
    const MeshReader mesh(head.findChild("headShape"));
    ASSERT_EQ(mesh.sampleCount(), 2u);
    // Four corners for the quad and three for the triangle, which is 1, 4, 2.
    const std::vector<int32_t> indices{0, 1, 2, 3, 1, 4, 2};
    const std::vector<V2f> values{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 1.5f}};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const SampleSelector at = SampleSelector::atTime(f / 30.0);
        const MeshReader::Sample s = mesh.read(at);
        EXPECT_EQ(s.faceCounts, (std::vector<int32_t>{4, 3}));
        EXPECT_EQ(s.faceIndices, indices);
        EXPECT_EQ(s.positions, (std::vector<Vec3f>{{0, 0, float(f)},
                                                   {1, 0, float(f)},
                                                   {1, 1, float(f)},
                                                   {0, 1, float(f)},
                                                   {2, 0.5f, float(f)}}));
        ASSERT_TRUE(mesh.uvs().isIndexed());
        EXPECT_EQ(mesh.uvs().scope(), GeometryScope::FaceVarying);
        std::vector<V2f> expanded;
        // The expected UVs are looked up through the face indices, giving one per corner and seven
        // in all. Corner 5 has index 4 and so UV (0.5, 1.5).
        for (const int32_t i : indices)
            expanded.push_back(values[static_cast<std::size_t>(i)]);
        EXPECT_EQ(mesh.uvs().readExpanded<V2f>(at), expanded);
    }
    // The topology may be constant while the mesh is not, because the positions move from z = 0 to
    // z = 1.
    EXPECT_TRUE(mesh.faceIndices().isConstant());
    EXPECT_FALSE(mesh.isConstant());
}

} // namespace
} // namespace velloran::abc
