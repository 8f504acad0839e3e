/*
 * Tests the archive reader against files from the writer, files assembled byte by byte and damaged
 * copies of both. Most tests follow one path: bytes are built or altered in memory, saved to a
 * scratch file, and read from end to end by readEverything. For bad input, expectReadError demands
 * an AlembicError whose message starts with the file's path. The remaining tests check exact
 * values, index clamping, time lookup and very deep hierarchies.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/MeshWriter.h"
#include "exchange/alembic/VisibilityWriter.h"
#include "exchange/alembic/XformReader.h"
#include "exchange/alembic/XformWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace velloran::abc {
namespace {

using namespace ogawatest;

// The values are thrown away; the calls matter because a damaged sample shows up only when it is
// read.
template <class T, class P>
void readAll(const P& property) {
    for (std::size_t i = 0; i < property.sampleCount(); ++i)
        property.template read<T>(SampleSelector::atIndex(i));
}

// Reads every sample of every property of every object, in the type it is stored as.
void readProperties(const CompoundProperty& compound) {
    for (std::size_t k = 0; k < compound.propertyCount(); ++k) {
        const PropertyHeader& h = compound.propertyHeader(k);
        if (h.kind == PropertyKind::Compound) {
            readProperties(compound.compound(h.name));
            continue;
        }
        // The argument serves only to carry a type: decltype turns read(float{}) into
        // readAll<float>, so one lambda covers all stored types and both property kinds.
        const auto read = [&](auto tag) {
            using T = decltype(tag);
            if (h.kind == PropertyKind::Scalar)
                readAll<T>(compound.scalar(h.name));
            else
                readAll<T>(compound.array(h.name));
        };
        switch (h.pod) {
        // Both are read as uint8_t, whose ValueTraits accept Bool as well as UInt8.
        case Pod::Bool:
        case Pod::UInt8:
            read(uint8_t{});
            break;
        case Pod::Int8:
            read(int8_t{});
            break;
        case Pod::Int32:
            read(int32_t{});
            break;
        case Pod::UInt32:
            read(uint32_t{});
            break;
        case Pod::UInt64:
            read(uint64_t{});
            break;
        case Pod::Float32:
            read(float{});
            break;
        case Pod::Float64:
            read(double{});
            break;
        case Pod::String:
            read(std::string{});
            break;
        default:
            // FAIL returns from this function, so the rest of this compound is left unread. It
            // also requires the function to return void.
            FAIL() << "a type these files never hold: " << static_cast<int>(h.pod);
        }
    }
}

// Recurses once for each level of the hierarchy, so stack use grows with the depth of the archive.
void readObject(const Object& object) {
    readProperties(object.properties());
    for (std::size_t i = 0; i < object.childCount(); ++i)
        readObject(object.child(i));
}

void readEverything(const std::string& path) {
    const Archive archive(path);
    // Fetched for the errors they may raise, as the samplings would otherwise be touched only
    // through properties.
    for (std::size_t i = 0; i < archive.timeSamplingCount(); ++i)
        archive.timeSampling(i);
    readObject(archive.top());
}

// A small archive holding every kind of property the writer makes.
std::string smallWrittenFile() {
    const std::string path = scratchPath("small.abc");
    {
        // The inner scope destroys the writers before the file is read back.
        ArchiveWriter writer(path);
        const uint32_t ts = writer.addTimeSampling(TimeSampling::uniform(0.5, 0.0));
        XformWriter xform = writer.top().addXform("x", ts);
        CurvesWriter curves = xform.addCurves("c", ts);
        VisibilityWriter visible = curves.addVisibility();
        GeomParamWriter names = curves.addParam("names", ParamType::String, GeometryScope::Uniform);
        GeomParamWriter ids = curves.addParam("ids", ParamType::UInt64, GeometryScope::Uniform);
        MeshWriter mesh = writer.top().addMesh("m", ts);
        // The samples below hold spans into several of these vectors, so they have to outlive each
        // set call.
        const std::vector<Vec3f> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const std::vector<int32_t> counts{3};
        const std::vector<int32_t> triangle{0, 2, 1};
        const std::vector<float> widths{1, 2, 3};
        const std::vector<V2f> uvs{{0, 0}, {1, 0}, {0, 1}};
        // Positions and topology stay the same in both frames, while visibility, names and ids
        // change, so the file holds repeated as well as fresh samples.
        for (int f = 0; f < 2; ++f) {
            xform.setIdentity();
            CurvesSample c;
            c.positions = points;
            c.vertexCounts = counts;
            c.widths = std::span<const float>(widths);
            c.uvs = std::span<const V2f>(uvs);
            c.uvScope = GeometryScope::Vertex;
            curves.set(c);
            visible.set(int8_t(f));
            // Frame 0 stores an empty string, which has to survive as an element of its own and
            // not vanish from the list.
            names.set(std::vector<std::string>{"a", f ? "b" : ""});
            ids.set(std::vector<uint64_t>{uint64_t(f)});
            MeshSample m;
            m.positions = points;
            m.faceIndices = std::span<const int32_t>(triangle);
            m.faceCounts = std::span<const int32_t>(counts);
            m.uvs = std::span<const V2f>(uvs);
            mesh.set(m);
        }
        writer.close();
    }
    return readFile(path);
}

// Reading without an error is a failure, and so is a message without the expected prefix. An
// exception of another type is not caught here and fails the calling test.
void expectReadError(const std::string& path, const std::string& what) {
    try {
        readEverything(path);
        ADD_FAILURE() << what << ": read without an error";
    } catch (const AlembicError& e) {
        // rfind with position 0 can match only at the start, which makes this a prefix test that
        // does not search the rest of the message.
        EXPECT_EQ(std::string(e.what()).rfind("cannot read '" + path + "': ", 0), 0u)
            << what << ": " << e.what();
    }
}

// Takes the bytes by value, so each call damages a fresh copy and the caller's original stays
// intact. The eight bytes are overwritten in place, so no later offset moves.
std::string withU64(std::string bytes, uint64_t offset, uint64_t value) {
    bytes.replace(offset, 8, le64(value));
    return bytes;
}

TEST(ArchiveTest, TheSmallFileReadsWhole) {
    const std::string path = scratchPath("whole.abc");
    writeFile(path, smallWrittenFile());
    EXPECT_NO_THROW(readEverything(path));
    const Archive archive(path);
    // The path is top, then the transform "x", then the curves "c". Visibility sits beside ".geom"
    // among the object's own properties, not inside it.
    const ScalarProperty visible = archive.top().child(0).child(0).properties().scalar("visible");
    ASSERT_TRUE(visible.valid());
    // The writer stored the frame number as visibility, so index 1 holds 1.
    EXPECT_EQ(visible.read<int8_t>(SampleSelector::atIndex(1)), std::vector<int8_t>{1});
    const ArrayProperty names = archive.top()
                                    .child(0)
                                    .child(0)
                                    .properties()
                                    .compound(".geom")
                                    .compound(".arbGeomParams")
                                    .array("names");
    EXPECT_EQ(names.read<std::string>(SampleSelector::atIndex(0)),
              (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(names.read<std::string>(SampleSelector::atIndex(1)),
              (std::vector<std::string>{"a", "b"}));
}

TEST(ArchiveTest, EveryTruncationIsAnError) {
    const std::string bytes = smallWrittenFile();
    const std::string path = scratchPath("cut.abc");
    // Runs from the empty file to one byte short of the whole. The full length is left out because
    // that file reads correctly.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        writeFile(path, bytes.substr(0, size));
        expectReadError(path, "cut at " + std::to_string(size));
    }
}

TEST(ArchiveTest, CorruptedOffsetsAndSizesAreErrors) {
    const std::string bytes = smallWrittenFile();
    const uint64_t size = bytes.size();
    // The top bit of a child reference tells a data block from a group; the other bits are its
    // offset.
    const uint64_t dataBit = uint64_t{1} << 63;
    const OgawaMap map = walkOgawa(bytes);
    // Without these guards a walk that found almost nothing would leave few cases, and the test
    // would pass while checking little.
    ASSERT_GT(map.groups.size(), 20u) << "the walk found the archive's groups";
    ASSERT_GT(map.blocks.size(), 20u);
    uint64_t root = 0;
    std::memcpy(&root, bytes.data() + 8, 8);
    std::vector<std::pair<std::string, std::string>> cases;
    // Offsets 0, 3 and 8 fall inside the 16-byte file header, size and size + 1000 lie at or
    // beyond the end, and size - 4 leaves only half of the eight bytes a child count needs.
    for (const uint64_t position :
         {uint64_t{0}, uint64_t{8}, uint64_t{3}, size, size - 4, size + 1000})
        cases.emplace_back("root at " + std::to_string(position), withU64(bytes, 8, position));
    for (const auto& [group, references] : map.groups) {
        const std::string at = "group at " + std::to_string(group);
        // Each child takes eight bytes, so this count cannot fit in any file of this size: 1000
        // bytes would give 126 children, or 1008 bytes.
        cases.emplace_back(at + " with too many children", withU64(bytes, group, size / 8 + 1));
        uint64_t count = 0;
        std::memcpy(&count, bytes.data() + group, 8);
        for (uint64_t i = 0; i < count; ++i) {
            // A group is its child count followed by one eight-byte reference per child, so child
            // 2 of a group at 16 has its slot at 40.
            const uint64_t slot = group + 8 + 8 * i;
            uint64_t ref = 0;
            std::memcpy(&ref, bytes.data() + slot, 8);
            const std::string child = at + ", child " + std::to_string(i);
            // Keeps the kind bit, so the offset is the only thing wrong with the reference.
            const uint64_t outside = (ref & dataBit) | (size + 16);
            cases.emplace_back(child + " past the end", withU64(bytes, slot, outside));
            // Flips only the kind bit: the offset still points at real bytes, now to be taken as
            // the wrong structure.
            cases.emplace_back(child + " of the other kind", withU64(bytes, slot, ref ^ dataBit));
            // Makes a cycle through the root. The root itself is left out because the next case
            // already points it at itself.
            if (group != root && i == 0)
                cases.emplace_back(child + " back to the root", withU64(bytes, slot, root));
            if (i == 0)
                cases.emplace_back(child + " to its own group", withU64(bytes, slot, group));
        }
    }
    for (const auto& [block, references] : map.blocks)
        cases.emplace_back("block at " + std::to_string(block) + " sized past the end",
                           withU64(bytes, block, size));
    std::string notFrozen = bytes;
    // Byte 5 is 0xff in a finished file, as in the hand-written header further down.
    notFrozen[5] = 0;
    cases.emplace_back("not frozen", notFrozen);
    std::string version = bytes;
    // Bytes 6 and 7 hold the version with the high byte first, so this turns 1 into 2.
    version[7] = 2;
    cases.emplace_back("Ogawa version 2", version);
    std::string magic = bytes;
    magic[0] = 'o';
    cases.emplace_back("not Ogawa", magic);

    const std::string path = scratchPath("corrupt.abc");
    for (const auto& [what, corrupted] : cases) {
        writeFile(path, corrupted);
        expectReadError(path, what);
    }
}

// Hand-made archives each broken in one way the reader must refuse.
struct BrokenCase {
    const char* name;
    // A function and not a finished string, so each archive is built only when its turn comes in
    // the loop.
    std::function<std::string()> build;
};

// Wraps one property in an otherwise sound archive, so the header, entries or samplings passed in
// are the only possible cause of an error. The entries come from a plain function pointer, which
// accepts lambdas only if they capture nothing.
std::string archiveWithProperty(const HeaderFields& header,
                                std::vector<uint64_t> (*entries)(OgawaBuilder&),
                                const std::string& samplings = timeSamplingRecord(0, 1.0, {0.0})) {
    OgawaBuilder file;
    // The entries are written to the file while this tree is being set up, because buildObject
    // needs their references to exist already.
    BuiltObject top{"ABC", "", {}, {{"o", "", {{header, entries(file), {}}}, {}}}};
    archiveRoot(file, buildObject(file, top), samplings);
    return file.bytes();
}

HeaderFields arrayOfFloats(uint64_t samples) {
    HeaderFields h;
    h.name = "p";
    h.sampleCount = samples;
    // A single sample cannot change, so it is marked constant. Callers that describe changes of
    // their own adjust the flags afterwards.
    h.constant = samples == 1;
    return h;
}

// Each sample takes two entries, its values and its dimensions. The empty dimensions block leaves
// the element count to follow from the size of the values.
std::vector<uint64_t> oneFloatSample(OgawaBuilder& file) {
    return {file.sample(fromFloats({1, 2})), file.data("")};
}

TEST(ArchiveTest, MalformedHeadersAndTreesAreErrors) {
    const BrokenCase cases[] = {
        {"an unknown data type",
         [] {
             HeaderFields h = arrayOfFloats(1);
             h.pod = 14;
             return archiveWithProperty(h, oneFloatSample);
         }},
        {"an unknown field width",
         [] {
             HeaderFields h = arrayOfFloats(1);
             h.hint = 3;
             return archiveWithProperty(h, oneFloatSample);
         }},
        {"extent 0",
         [] {
             HeaderFields h = arrayOfFloats(1);
             h.extent = 0;
             return archiveWithProperty(h, oneFloatSample);
         }},
        {"a metadata index past the table",
         [] {
             HeaderFields h = arrayOfFloats(1);
             h.metadataIndex = 3;
             return archiveWithProperty(h, oneFloatSample);
         }},
        {"first changed after last changed",
         [] {
             // The constant flag is cleared so that the explicit range counts; 2 to 1 then runs
             // backwards.
             HeaderFields h = arrayOfFloats(1);
             h.constant = false;
             h.explicitChanges = true;
             h.firstChanged = 2;
             h.lastChanged = 1;
             return archiveWithProperty(h, oneFloatSample);
         }},
        {"last changed past the samples",
         [] {
             // Two samples have the indexes 0 and 1, so a last change at 2 is just one too far.
             HeaderFields h = arrayOfFloats(2);
             h.explicitChanges = true;
             h.firstChanged = 1;
             h.lastChanged = 2;
             return archiveWithProperty(h, oneFloatSample);
         }},
        {"more samples than entries",
         [] { return archiveWithProperty(arrayOfFloats(3), oneFloatSample); }},
        {"a time sampling past the records",
         [] {
             // The default samplings hold a single record, so index 0 is the only valid one.
             HeaderFields h = arrayOfFloats(1);
             h.timeSampling = 1;
             return archiveWithProperty(h, oneFloatSample);
         }},
        {"more samples than acyclic times",
         [] {
             // All four entries for two samples are supplied, which leaves the single acyclic time
             // as the only shortage.
             HeaderFields h = arrayOfFloats(2);
             h.timeSampling = 1;
             return archiveWithProperty(
                 h,
                 [](OgawaBuilder& f) {
                     // Both samples refer to the same block, which is how repeated values can be
                     // stored once.
                     const uint64_t s = f.sample(fromFloats({1}));
                     return std::vector<uint64_t>{s, f.data(""), s, f.data("")};
                 },
                 timeSamplingRecord(0, 1.0, {0.0}) +
                     timeSamplingRecord(2, acyclicTimePerCycle, {0.0}));
         }},
        {"a time per cycle of 0",
         [] {
             return archiveWithProperty(arrayOfFloats(1), oneFloatSample,
                                        timeSamplingRecord(0, 0.0, {0.0}));
         }},
        {"time samplings cut short",
         [] {
             // The cycle length and the two times alone need 24 bytes as doubles, so 20 bytes
             // cannot hold the record.
             return archiveWithProperty(arrayOfFloats(1), oneFloatSample,
                                        timeSamplingRecord(0, 1.0, {0.0, 1.0}).substr(0, 20));
         }},
        {"a name running past its header",
         [] {
             OgawaBuilder file;
             std::string header = propertyHeader(arrayOfFloats(1));
             // Overwrites the length of the one-letter name. The header is patched by hand because
             // the builder would write a matching length.
             header[5] = 40;
             const uint64_t props =
                 file.group({file.group(oneFloatSample(file)), file.data(header)});
             archiveRoot(file, file.group({props, file.data(objectHeaders({}))}),
                         timeSamplingRecord(0, 1.0, {0.0}));
             return file.bytes();
         }},
        {"an object listing a child it does not hold",
         [] {
             OgawaBuilder file;
             // The headers announce a child "ghost", but the group has slots only for the
             // properties and the headers. The 0 is a reference to an empty group.
             archiveRoot(file, file.group({0, file.data(objectHeaders({{"ghost", ""}}))}),
                         timeSamplingRecord(0, 1.0, {0.0}));
             return file.bytes();
         }},
        {"an object named with a slash",
         [] {
             OgawaBuilder file;
             // Full names join object names with slashes, so "a/b" would look like two levels.
             BuiltObject top{"ABC", "", {}, {{"a/b", "", {}, {}}}};
             archiveRoot(file, buildObject(file, top), timeSamplingRecord(0, 1.0, {0.0}));
             return file.bytes();
         }},
        {"a header block without its hashes",
         [] {
             OgawaBuilder file;
             // Five bytes are too few for the hashes that close an object's header block.
             archiveRoot(file, file.group({0, file.data("short")}),
                         timeSamplingRecord(0, 1.0, {0.0}));
             return file.bytes();
         }},
        {"the top object as a data block",
         [] {
             OgawaBuilder file;
             archiveRoot(file, file.data(objectHeaders({})), timeSamplingRecord(0, 1.0, {0.0}));
             return file.bytes();
         }},
        {"layout version 1",
         [] {
             OgawaBuilder file;
             const uint64_t top = file.group({0, file.data(objectHeaders({}))});
             // The root is assembled by hand to set its version fields freely. Its six children
             // are the layout version, the library version, the top object, the archive metadata,
             // the time samplings and the metadata table.
             const uint64_t root =
                 file.group({file.data(le32(1)), file.data(le32(10812)), top, file.data(""),
                             file.data(timeSamplingRecord(0, 1, {0})), file.data("")});
             file.setRoot(root);
             return file.bytes();
         }},
        {"library version 9998",
         [] {
             OgawaBuilder file;
             const uint64_t top = file.group({0, file.data(objectHeaders({}))});
             const uint64_t root =
                 file.group({file.data(le32(0)), file.data(le32(9998)), top, file.data(""),
                             file.data(timeSamplingRecord(0, 1, {0})), file.data("")});
             file.setRoot(root);
             return file.bytes();
         }},
        {"a string without its NUL",
         [] {
             HeaderFields h = arrayOfFloats(1);
             h.pod = 12;
             return archiveWithProperty(h, [](OgawaBuilder& f) {
                 // The dimensions promise one string, but the bytes "ab" end without the NUL that
                 // would close it.
                 return std::vector<uint64_t>{f.sample("ab"), f.data(le64(1))};
             });
         }},
        {"values not a whole number of elements",
         [] {
             HeaderFields h = arrayOfFloats(1);
             // oneFloatSample stores two floats, or 8 bytes, while one element of extent 3 needs
             // 12.
             h.extent = 3;
             return archiveWithProperty(h, oneFloatSample);
         }},
        {"a deep object pointing back at an ancestor",
         [] {
             OgawaBuilder file;
             const uint64_t oneChild = file.data(objectHeaders({{"n", ""}}));
             // Objects are written from the innermost outwards, since a parent needs its child's
             // offset. chain[0] is therefore the deepest object and chain.back() the top one.
             std::vector<uint64_t> chain{file.group({0, 0, oneChild})};
             for (int i = 0; i < 300; ++i)
                 chain.push_back(file.group({0, chain.back(), oneChild}));
             archiveRoot(file, chain.back(), timeSamplingRecord(0, 1.0, {0.0}));
             // The innermost object's child becomes the object 150 levels above it.
             return withU64(file.bytes(), chain.front() + 16, chain[150]);
         }},
    };
    const std::string path = scratchPath("broken.abc");
    for (const BrokenCase& c : cases) {
        // The same scratch file is overwritten for each case, so the case name passed below is
        // what identifies a failure.
        writeFile(path, c.build());
        expectReadError(path, c.name);
    }
}

TEST(ArchiveTest, HandMadeHeadersWithTableMetadataAndWideFields) {
    OgawaBuilder file;
    HeaderFields wide = arrayOfFloats(2);
    wide.hint = 2;
    wide.constant = false;
    // Selects the second entry of the table below, the one with geoScope. The first entry is there
    // to show that the index is honoured.
    wide.metadataIndex = 2;
    wide.timeSampling = 1;
    const uint64_t first = file.sample(fromFloats({1, 2}));
    const uint64_t second = file.sample(fromFloats({3}));
    // Each sample is again a pair of values and an empty dimensions block, so the element counts 2
    // and 1 have to come from the sample sizes.
    BuiltObject top{"ABC",
                    "",
                    {},
                    {{"o", "", {{wide, {first, file.data(""), second, file.data("")}, {}}}, {}}}};
    // Each entry is a length byte followed by its text: 5 for "a=b;c" and 12 for "geoScope=uni".
    const std::string table = std::string(1, 5) + "a=b;c" + std::string(1, 12) + "geoScope=uni";
    archiveRoot(file, buildObject(file, top),
                timeSamplingRecord(0, 1.0, {0.0}) + timeSamplingRecord(2, 1.0, {0.0, 0.5}), table);
    const std::string path = scratchPath("table.abc");
    file.save(path);
    const Archive archive(path);
    EXPECT_EQ(archive.metadata().get("_ai_AlembicVersion"), "hand made");
    const ArrayProperty p = archive.top().child(0).properties().array("p");
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(p.header().metadata.get("geoScope"), "uni");
    EXPECT_EQ(p.timeSampling().kind(), TimeSamplingKind::Cyclic);
    // The cyclic sampling puts sample 0 at time 0.0 and sample 1 at 0.5, so 0.5 hits the second
    // exactly and 0.1 falls back to the first.
    EXPECT_EQ(p.read<float>(SampleSelector::atTime(0.5)), std::vector<float>{3});
    EXPECT_EQ(p.read<float>(SampleSelector::atTime(0.1)), (std::vector<float>{1, 2}));
    // Both types are four bytes wide, so only the check of the stored type can refuse this read.
    EXPECT_THROW(p.read<uint32_t>(SampleSelector::atIndex(0)), AlembicError);
    // Indexes outside the range are clamped: 2 gives the last sample and -1 the first.
    EXPECT_EQ(p.read<float>(SampleSelector::atIndex(2)), std::vector<float>{3});
    EXPECT_EQ(p.read<float>(SampleSelector::atIndex(-1)), (std::vector<float>{1, 2}));
}

TEST(ArchiveTest, DeepXformChainsOpenAndRead) {
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 1, 0}};
    const std::vector<int32_t> counts{2};
    for (const std::size_t levels : {300, 5000}) {
        SCOPED_TRACE(std::to_string(levels) + " levels");
        const std::string path = scratchPath("chain.abc");
        {
            ArchiveWriter writer(path);
            const uint32_t ts = writer.addTimeSampling(TimeSampling::uniform(1.0 / 24.0, 0.0));
            std::vector<XformWriter> chain{writer.top().addXform("n", ts)};
            // Each new transform hangs below the last one, so the shared name "n" never meets a
            // sibling of the same name.
            while (chain.size() < levels)
                chain.push_back(chain.back().addXform("n", ts));
            CurvesWriter curves = chain.back().addCurves("c", ts);
            for (int f = 0; f < 2; ++f) {
                // Every transform needs a sample in each frame, which is why the reading loop can
                // expect two at each level.
                for (XformWriter& xform : chain)
                    xform.setIdentity();
                CurvesSample sample;
                sample.positions = points;
                sample.vertexCounts = counts;
                curves.set(sample);
            }
            writer.close();
        }
        const Archive archive(path);
        Object object = archive.top();
        // Descends with a loop instead of readObject, so the test adds no recursion of its own at
        // 5000 levels.
        for (std::size_t level = 0; level < levels; ++level) {
            ASSERT_EQ(object.childCount(), 1u) << "at level " << level;
            object = object.child(0);
            const XformReader xform(object);
            ASSERT_EQ(xform.sampleCount(), 2u) << "at level " << level;
            EXPECT_TRUE(xform.sample(SampleSelector::atIndex(1)).inherits);
        }
        const CurvesReader curves(object.findChild("c"));
        EXPECT_EQ(curves.read(SampleSelector::atIndex(1)).positions, points);
        std::string expectedPath;
        for (std::size_t level = 0; level < levels; ++level)
            expectedPath += "/n";
        EXPECT_EQ(curves.object().fullName(), expectedPath + "/c");
    }
}

TEST(ArchiveTest, GroupsWithoutChildrenAndSamplesHoldingOnlyTheirKey) {
    const std::string rootWithoutChildren = scratchPath("zero.abc");
    // The explicit length of 8 is needed because the text contains a NUL. The root offset 16
    // points just behind the header, at a child count of 0.
    writeFile(rootWithoutChildren, std::string("Ogawa\xff\x00\x01", 8) + le64(16) + le64(0));
    ASSERT_EQ(readFile(rootWithoutChildren).size(), 24u);
    expectReadError(rootWithoutChildren, "a root group stored with no children");

    const std::string reference = fixturePath("curves_three_frames.abc");
    // Skipping returns from the test, but the check of the root without children has already run
    // by then.
    if (!fileExists(reference))
        GTEST_SKIP() << "the shared fixture folder is absent: " << reference;
    // The size of the first positions sample, 16 + 12 points x 12 bytes, becomes its key's.
    const std::string original = readFile(reference);
    // Confirms that byte 138 of the fixture really holds this size, 160, before it is overwritten.
    ASSERT_EQ(original.substr(138, 8), le64(160));
    const std::string keyOnly = scratchPath("key_only.abc");
    writeFile(keyOnly, withU64(original, 138, 16));
    const Archive archive(keyOnly);
    const CurvesReader curves(archive.top().findChild("hair").findChild("hairShape"));
    // A sample of 16 bytes is all key and no values, so it reads as an empty list and not as an
    // error.
    EXPECT_TRUE(curves.positions().read<Vec3f>(SampleSelector::atIndex(0)).empty());
    // The second sample still has its 12 points, so the change touched only the first.
    EXPECT_EQ(curves.positions().read<Vec3f>(SampleSelector::atIndex(1)).size(), 12u);
    // Success and failure are both accepted for the file as a whole; if it does throw, the message
    // has to name the file.
    try {
        readEverything(keyOnly);
    } catch (const AlembicError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot read '" + keyOnly + "': ", 0), 0u)
            << e.what();
    }
}

TEST(ArchiveTest, MissingAndForeignFilesAreErrors) {
    const std::string missing = scratchPath("missing.abc");
    expectReadError(missing, "a missing file");
    const std::string text = scratchPath("text.abc");
    // Longer than the 16-byte header, so it has to be refused for its content and not merely for
    // being short.
    writeFile(text, "# not an archive, but long enough to hold a header\n");
    expectReadError(text, "a text file");
    const std::string empty = scratchPath("empty.abc");
    writeFile(empty, "");
    expectReadError(empty, "an empty file");
    // The path exists but is not a regular file, and the error has to take the same form as for a
    // missing one.
    expectReadError(::testing::TempDir(), "a folder");
}

} // namespace
} // namespace velloran::abc
