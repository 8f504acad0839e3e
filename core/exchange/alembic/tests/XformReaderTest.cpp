/*
 * Checks XformReader against two sources: an archive assembled byte by byte in memory, and a
 * fixture file that may be absent. handMadeXforms stores the sample blocks first, wires their
 * returned positions into objects that are valid, mismatched or damaged, and returns the bytes of
 * the whole file. The first two tests write those bytes to a scratch file, open it through Archive
 * and build a reader per object. The last test follows a parent, its child and the curves below it
 * through the fixture.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/XformReader.h"

#include <gtest/gtest.h>

namespace velloran::abc {
namespace {

using namespace ogawatest;

const std::string xformTitle = "schema=AbcGeom_Xform_v3;schemaObjTitle=AbcGeom_Xform_v3:.xform";

// Copies the in-memory bytes of the values, 8 per double, so three values give a block of 24
// bytes.
std::string doubles(const std::vector<double>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 8);
}

// A header of kind 1, where xformCompound uses kind 0. The sampling argument is an index into the
// time sampling records that handMadeXforms passes to archiveRoot.
HeaderFields scalar(const std::string& name, uint32_t pod, uint32_t extent, uint64_t samples,
                    uint32_t sampling, bool constant) {
    return headerFields(1, pod, extent, name, samples, sampling, constant);
}

// The schema text lands on the compound, not on the object around it, so a test can make the two
// disagree.
BuiltProperty xformCompound(const std::string& schema, std::vector<BuiltProperty> properties) {
    BuiltProperty compound;
    compound.header.kind = 0;
    compound.header.name = ".xform";
    compound.header.metadata = schema;
    compound.children = std::move(properties);
    return compound;
}

// /rig: translate (t, 2, 3), rotate 90 degrees about (0, 0, 1), scale 2, inherits off, with t
// 1 and 3 at the acyclic times 0.5 and 2.0; ".vals" uses two-byte header fields.
// /plain: only "schema" in its header. /wrongSchema: its compound claims another schema.
// /noSample: an empty ".xform". /unknownOp and /shortValues: damaged stacks.
std::string handMadeXforms() {
    // Each sample call returns the position that a property refers to later, so the blocks have to
    // be stored before the objects that use them are described.
    OgawaBuilder file;
    const uint64_t inheritsOff = file.sample(std::string(1, '\0'));
    // One byte per operation, which the reader test expects back as Translate, Rotate and Scale.
    // The explicit length 3 is needed because the last byte is zero and would otherwise end the
    // string.
    const uint64_t trs = file.sample(std::string("\x10\x20\x00", 3));
    // Ten channels in the order of the operations: 3 for the translation, 4 for the rotation
    // (axis, then angle in degrees) and 3 for the scale. The second block differs only in the
    // first value.
    const uint64_t first = file.sample(doubles({1, 2, 3, 0, 0, 1, 90, 2, 2, 2}));
    const uint64_t second = file.sample(doubles({3, 2, 3, 0, 0, 1, 90, 2, 2, 2}));
    HeaderFields vals = scalar(".vals", 11, 10, 2, 1, false);
    // Has to be set before vals is copied into the rig below, since later changes would not reach
    // that copy.
    vals.hint = 1;
    // ".inherits" announces two samples but is constant, so a single stored block serves both.
    // ".ops" has one sample on sampling 0, while ".vals" has two on sampling 1, which makes the
    // reader combine properties of different lengths.
    BuiltObject rig{"rig",
                    xformTitle,
                    {xformCompound("schema=AbcGeom_Xform_v3",
                                   {{scalar(".inherits", 0, 1, 2, 1, true), {inheritsOff}, {}},
                                    {scalar(".ops", 1, 3, 1, 0, true), {trs}, {}},
                                    {vals, {first, second}, {}}})},
                    {}};
    BuiltObject plain{
        "plain", "schema=AbcGeom_Xform_v3", {xformCompound("schema=AbcGeom_Xform_v3", {})}, {}};
    BuiltObject wrongSchema{
        "wrongSchema", xformTitle, {xformCompound("schema=AbcGeom_PolyMesh_v1", {})}, {}};
    BuiltObject noSample{
        "noSample", xformTitle, {xformCompound("schema=AbcGeom_Xform_v3", {})}, {}};
    // An operation byte that the reader has to refuse, paired with three values so that the stack
    // is not empty.
    const uint64_t badOp = file.sample(std::string("\x70", 1));
    const uint64_t translate = file.sample(std::string("\x10", 1));
    const uint64_t three = file.sample(doubles({1, 2, 3}));
    // A single translation takes three channels, so four values do not fit the operation list of
    // /shortValues.
    const uint64_t four = file.sample(doubles({1, 2, 3, 4}));
    BuiltObject unknownOp{"unknownOp",
                          xformTitle,
                          {xformCompound("schema=AbcGeom_Xform_v3",
                                         {{scalar(".ops", 1, 1, 1, 0, true), {badOp}, {}},
                                          {scalar(".vals", 11, 3, 1, 0, true), {three}, {}}})},
                          {}};
    BuiltObject shortValues{"shortValues",
                            xformTitle,
                            {xformCompound("schema=AbcGeom_Xform_v3",
                                           {{scalar(".ops", 1, 1, 1, 0, true), {translate}, {}},
                                            {scalar(".vals", 11, 4, 1, 0, true), {four}, {}}})},
                            {}};
    BuiltObject top{"ABC", "", {}, {rig, plain, wrongSchema, noSample, unknownOp, shortValues}};
    const uint64_t topGroup = buildObject(file, top);
    // The order of the records gives them their index: 0 is the regular sampling and 1 the acyclic
    // one. Swapping them would take the times 0.5 and 2.0 away from the rig.
    archiveRoot(file, topGroup,
                timeSamplingRecord(1, 1.0, {0.0}) +
                    timeSamplingRecord(2, acyclicTimePerCycle, {0.5, 2.0}));
    return file.bytes();
}

TEST(XformReaderTest, HandMadeOperationStackWithInheritsOff) {
    const std::string path = scratchPath("xforms.abc");
    writeFile(path, handMadeXforms());
    const Archive archive(path);
    const XformReader rig(archive.top().findChild("rig"));
    EXPECT_EQ(rig.sampleCount(), 2u);
    EXPECT_FALSE(rig.isConstant());
    EXPECT_EQ(rig.timeSampling().kind(), TimeSamplingKind::Acyclic);
    struct Case {
        double time;
        float translateX;
    };
    // The nearest sample is expected: 1.0 lies 0.5 from the first time and 1.0 from the second, so
    // it reads 1, while 1.6 lies 1.1 and 0.4 away and reads 3. Time 0.0 comes before both and
    // reads the first.
    for (const Case c : {Case{2.0, 3.0f}, Case{1.0, 1.0f}, Case{0.0, 1.0f}, Case{1.6, 3.0f}}) {
        SCOPED_TRACE(c.time);
        const XformSample sample = rig.sample(SampleSelector::atTime(c.time));
        EXPECT_FALSE(sample.inherits);
        ASSERT_EQ(sample.ops.size(), 3u);
        EXPECT_EQ(sample.ops[0].type, XformOpType::Translate);
        EXPECT_EQ(sample.ops[1].type, XformOpType::Rotate);
        EXPECT_EQ(sample.ops[2].type, XformOpType::Scale);
        EXPECT_EQ(sample.ops[0].channels[0], c.translateX);
        // The last operation acts first: (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and
        // moved by (t, 2, 3) to (t, 4, 3).
        const Vec3f p = transformPoint(sample.matrix(), {1, 0, 0});
        EXPECT_NEAR(p.x, c.translateX, 1e-6);
        EXPECT_NEAR(p.y, 4.0, 1e-6);
        EXPECT_NEAR(p.z, 3.0, 1e-6);
    }
    // ".ops" stores one sample and ".vals" two: later indices read the last of each.
    for (const auto& [index, translateX] :
         {std::pair<int64_t, double>{-1, 1.0}, {0, 1.0}, {1, 3.0}, {2, 3.0}, {50, 3.0}}) {
        SCOPED_TRACE("index " + std::to_string(index));
        // Indices outside the range are clamped, not refused: -1 reads the first sample, and 2 and
        // 50 read the last.
        const XformSample sample = rig.sample(SampleSelector::atIndex(index));
        ASSERT_EQ(sample.ops.size(), 3u);
        EXPECT_EQ(sample.ops[0].channels[0], translateX);
        EXPECT_FALSE(sample.inherits);
    }
}

// Separates three stages at which an object can be turned down: the header match, opening the
// reader, and reading a sample.
TEST(XformReaderTest, StrictMatchingAndDamagedStacks) {
    const std::string path = scratchPath("xforms.abc");
    writeFile(path, handMadeXforms());
    const Archive archive(path);
    const struct {
        const char* metadata;
        bool matches;
    } headers[] = {
        {"schema=AbcGeom_Xform_v3;schemaObjTitle=AbcGeom_Xform_v3:.xform", true},
        {"schemaObjTitle=AbcGeom_Xform_v3:.xform", true},
        {"schema=AbcGeom_Xform_v3:.xform", true},
        {"schema=AbcGeom_Xform_v3", false},
        {"schema=AbcGeom_Xform_v3;schemaObjTitle=AbcGeom_Curve_v2:.geom", false},
        {"", false},
    };
    // In these cases a header matches when either key holds the schema name followed by ":.xform";
    // the bare schema name is not enough, nor is it when the title names another schema.
    for (const auto& h : headers)
        EXPECT_EQ(XformReader::matches(MetaData::parse(h.metadata)), h.matches) << h.metadata;
    EXPECT_THROW(XformReader(archive.top().findChild("plain")), AlembicError);
    try {
        // The object's own header matches here, so only the metadata of its ".xform" compound can
        // make the constructor throw.
        XformReader reader(archive.top().findChild("wrongSchema"));
        ADD_FAILURE() << "opened an xform whose compound is of another schema";
    } catch (const AlembicError& e) {
        // rfind with position 0 tests for a prefix: the message must start with the file and the
        // object, and its remaining wording is left open.
        EXPECT_EQ(std::string(e.what()).rfind("cannot read '" + path + "': '/wrongSchema'", 0), 0u)
            << e.what();
    }
    // An ".xform" without properties is valid: no samples, constant, and any selector yields the
    // identity with inheritance on.
    const XformReader still(archive.top().findChild("noSample"));
    EXPECT_EQ(still.sampleCount(), 0u);
    EXPECT_TRUE(still.isConstant());
    const XformSample identity = still.sample(SampleSelector::atTime(5.0));
    EXPECT_TRUE(identity.matrix().isIdentity());
    EXPECT_TRUE(identity.inherits);
    // Construction and reading share one expression, so the test accepts the error from either
    // step.
    EXPECT_THROW(XformReader(archive.top().findChild("unknownOp")).sample({}), AlembicError);
    EXPECT_THROW(XformReader(archive.top().findChild("shortValues")).sample({}), AlembicError);
}

TEST(XformReaderTest, ReferenceFileWithAcyclicSamplesAndInheritsOff) {
    // Without the fixture the test is skipped, not failed.
    const std::string path = fixturePath("xform_ops_acyclic.abc");
    if (!fileExists(path))
        GTEST_SKIP() << "the shared fixture folder is absent: " << path;
    const Archive archive(path);
    const Object parentObject = archive.top().findChild("parent");
    const XformReader parent(parentObject);
    ASSERT_EQ(parent.sampleCount(), 3u);
    EXPECT_FALSE(parent.isConstant());
    const std::vector<double> times{0.0, 0.25, 1.0};
    for (std::size_t f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(parent.timeSampling().sampleTime(f), times[f]);
        const XformSample sample = parent.sample(SampleSelector::atTime(times[f]));
        EXPECT_TRUE(sample.inherits);
        ASSERT_EQ(sample.ops.size(), 3u);
        // Only the x translation moves, by one unit per sample, so the point ends at (f, 4, 3).
        const Vec3f p = transformPoint(sample.matrix(), {1, 0, 0});
        EXPECT_NEAR(p.x, float(f), 1e-6);
        EXPECT_NEAR(p.y, 4.0, 1e-6);
        EXPECT_NEAR(p.z, 3.0, 1e-6);
    }
    const Object childObject = parentObject.findChild("child");
    const XformReader child(childObject);
    EXPECT_TRUE(child.isConstant());
    // The sample holds the child's own transform alone: the origin moves to (0, 0, 5), with
    // nothing of the parent mixed in.
    const XformSample own = child.sample(SampleSelector::atTime(0.25));
    EXPECT_FALSE(own.inherits);
    const Vec3f moved = transformPoint(own.matrix(), {0, 0, 0});
    EXPECT_EQ(moved, (Vec3f{0, 0, 5}));
    const CurvesReader shape(childObject.findChild("childShape"));
    EXPECT_EQ(shape.object().fullName(), "/parent/child/childShape");
    EXPECT_TRUE(shape.isConstant());
    // Index 1 on constant curves yields the one stored shape. The positions stay in the object's
    // own space, without the child's shift of 5 along z.
    EXPECT_EQ(shape.read(SampleSelector::atIndex(1)).positions,
              (std::vector<Vec3f>{{0, 0, 0}, {0, 0, 1}}));
}

} // namespace
} // namespace velloran::abc
