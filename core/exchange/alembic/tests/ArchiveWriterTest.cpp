/*
 * Writes archives through ArchiveWriter and checks the results from two sides. The small helpers
 * decode the raw bytes by following 64-bit references from the root group, which pins down the
 * file layout, while Archive and CurvesReader read the same files back as values. Most tests keep
 * the writer in an inner scope and call close() before reading, because the target file is put in
 * place only by close(). The rest keep a writer or one of its handles longer, to check what still
 * works before, after or without a successful close.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/GeomParamWriter.h"
#include "exchange/alembic/MeshWriter.h"
#include "exchange/alembic/VisibilityWriter.h"
#include "exchange/alembic/XformWriter.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace velloran::abc {
namespace {

using ogawatest::keyedBlock;
using ogawatest::le64;
using ogawatest::rawBytes;
using ogawatest::readFile;
using ogawatest::scratchPath;

// Copies with memcpy because offsets need not be 8-byte aligned, and takes the bytes in host
// order. The caller must make sure that 8 bytes exist at the offset.
uint64_t load64(const std::string& bytes, uint64_t offset) {
    uint64_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 8);
    return v;
}

// A group is a 64-bit child count followed by that many 64-bit references: with a count of 3 at
// position 100, the children are read from 108, 116 and 124. The position is used unmasked, so
// pass only group references, and never 0, which stands for an empty group and would decode the
// file header as a count.
std::vector<uint64_t> groupAt(const std::string& bytes, uint64_t position) {
    std::vector<uint64_t> children(load64(bytes, position));
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i] = load64(bytes, position + 8 + 8 * i);
    return children;
}

// Bit 63 marks a reference as data and is cleared to get the position, where a 64-bit size
// precedes the content. The empty block is the marker bit alone and has no stored size, so tests
// compare that reference directly instead of passing it here.
std::string blockAt(const std::string& bytes, uint64_t ref) {
    const uint64_t position = ref & ~(uint64_t{1} << 63);
    return bytes.substr(position + 8, load64(bytes, position));
}

// The search resumes one byte after each hit, so overlapping matches count too: "aa" occurs twice
// in "aaa".
std::size_t occurrences(const std::string& haystack, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++count;
    return count;
}

// Fills just the two members the tests vary; the rest of the sample keeps its defaults.
CurvesSample curvesSample(const std::vector<Vec3f>& points, const std::vector<int32_t>& counts) {
    CurvesSample s;
    s.positions = points;
    s.vertexCounts = counts;
    return s;
}

// Index 0 is taken by the default sampling from the start, so the first added one gets 1. Adding
// an equal sampling again returns the existing index, which is why the root holds two sampling
// records after three calls.
TEST(ArchiveWriterTest, HeaderRootAndArchiveBlocks) {
    const std::string path = scratchPath("out.abc");
    {
        ArchiveWriter writer(path);
        const uint32_t ts = writer.addTimeSampling(TimeSampling::uniform(1.0 / 24.0, 0.5));
        EXPECT_EQ(ts, 1u);
        EXPECT_EQ(writer.addTimeSampling(TimeSampling::uniform(1.0 / 24.0, 0.5)), ts);
        EXPECT_EQ(writer.addTimeSampling(TimeSampling()), 0u);
        writer.top().addXform("still", ts);
        writer.close();
    }
    const std::string bytes = readFile(path);
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 5), "Ogawa");
    EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 0xffu);
    EXPECT_EQ(bytes[6], 0);
    EXPECT_EQ(bytes[7], 1);
    // Bytes 8 to 15 of the header hold the position of the root group.
    const std::vector<uint64_t> root = groupAt(bytes, load64(bytes, 8));
    ASSERT_EQ(root.size(), 6u);
    // Of the six root children, only number 2, the top object, is a group; the others must carry
    // the data bit.
    const uint64_t dataBit = uint64_t{1} << 63;
    for (const std::size_t i : {0, 1, 3, 4, 5})
        EXPECT_NE(root[i] & dataBit, 0u) << "root child " << i;
    EXPECT_EQ(root[2] & dataBit, 0u);
    EXPECT_EQ(blockAt(bytes, root[0]), ogawatest::le32(0));
    int32_t library = 0;
    // The temporary string from blockAt lives until the end of this full statement, so copying out
    // of its buffer here is valid.
    std::memcpy(&library, blockAt(bytes, root[1]).data(), 4);
    EXPECT_GE(library, 9999);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(blockAt(bytes, root[3]).rfind("_ai_AlembicVersion=", 0), 0u);
    EXPECT_EQ(blockAt(bytes, root[4]), ogawatest::timeSamplingRecord(0, 1.0, {0.0}) +
                                           ogawatest::timeSamplingRecord(0, 1.0 / 24.0, {0.5}));
    EXPECT_EQ(root[5], dataBit) << "the indexed metadata table is the empty block";
}

TEST(ArchiveWriterTest, TargetAppearsOnlyAtCloseAndUnfinishedFilesAreNotFrozen) {
    const std::string path = scratchPath("out.abc");
    // Clears any file already at this path, since the check below relies on the target not
    // existing until close().
    std::filesystem::remove(path);
    ArchiveWriter writer(path);
    writer.top().addXform("x", 0).setIdentity();
    EXPECT_FALSE(ogawatest::fileExists(path));
    const std::vector<std::filesystem::path> temporaries = temporarySiblings(path);
    ASSERT_EQ(temporaries.size(), 1u);
    // Reads the temporary file while the writer still has it open. Byte 5 is 0 at this stage and
    // 0xff once the file is finished.
    const std::string partial = readFile(temporaries[0].string());
    ASSERT_GE(partial.size(), 6u);
    EXPECT_EQ(partial[5], 0) << "an unfinished file is not frozen";
    writer.close();
    EXPECT_TRUE(ogawatest::fileExists(path));
    EXPECT_TRUE(temporarySiblings(path).empty());
    EXPECT_FALSE(writer.isOpen());
    // Closing twice is allowed; the second call must leave the finished file alone, as the read
    // below confirms.
    EXPECT_NO_THROW(writer.close());
    EXPECT_NO_THROW(Archive{path});
}

TEST(ArchiveWriterTest, AnUnclosedOrFailedWriteKeepsThePreviousFile) {
    const std::string path = scratchPath("out.abc");
    ogawatest::writeFile(path, "previous content");
    const std::vector<Vec3f> points{{1, 2, 3}, {4, 5, 6}};
    const std::vector<int32_t> counts{2};
    // Declared outside the writer's scope so that the handle survives the writer. Using it
    // afterwards must raise AlembicError.
    CurvesWriter outliving;
    {
        ArchiveWriter writer(path);
        outliving = writer.top().addCurves("c", 0);
        outliving.set(curvesSample(points, counts));
    }
    EXPECT_EQ(readFile(path), "previous content");
    EXPECT_TRUE(temporarySiblings(path).empty());
    EXPECT_THROW(outliving.set(curvesSample(points, counts)), AlembicError);

    const std::string folder = scratchPath("folder.abc");
    std::filesystem::create_directories(folder);
    // Opening succeeds even though the target is a folder, because the data goes to a temporary
    // sibling first. The conflict shows up in close(), which must remove that sibling and leave
    // the folder in place.
    ArchiveWriter writer(folder);
    try {
        writer.close();
        ADD_FAILURE() << "closing onto a folder succeeded";
    } catch (const AlembicError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot replace '" + folder + "': ", 0), 0u)
            << e.what();
    }
    EXPECT_TRUE(temporarySiblings(folder).empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A failed close still ends the writer, so nothing more can be added.
    EXPECT_THROW(writer.top().addXform("late", 0), AlembicError);

    const std::string missing = scratchPath("no/such/folder/out.abc");
    try {
        // With no parent folder the temporary file cannot be created either, so the constructor
        // itself throws, unlike the folder case above.
        ArchiveWriter failing(missing);
        ADD_FAILURE() << "created a file in a missing folder";
    } catch (const AlembicError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot create '" + missing + "': ", 0), 0u)
            << e.what();
    }
}

// Empty content takes no space of its own: an empty group is reference 0 and an empty block is the
// data bit alone.
TEST(ArchiveWriterTest, EmptyGroupsAndEmptyBlocksAreReferencesOnly) {
    const std::string path = scratchPath("out.abc");
    {
        ArchiveWriter writer(path);
        writer.top().addXform("still", 0);
        CurvesWriter curves = writer.top().addCurves("empty", 0);
        curves.set(curvesSample({}, {}));
        writer.close();
    }
    const std::string bytes = readFile(path);
    // Read from the inside out: header to root group, then root child 2, the top object. Its four
    // children are its properties, the two objects in the order they were added, and a headers
    // block.
    const std::vector<uint64_t> top = groupAt(bytes, groupAt(bytes, load64(bytes, 8))[2]);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0], 0u) << "the top object has no properties";
    const std::vector<uint64_t> xform = groupAt(bytes, top[1]);
    ASSERT_EQ(xform.size(), 2u);
    const std::vector<uint64_t> xformProperties = groupAt(bytes, xform[0]);
    ASSERT_EQ(xformProperties.size(), 2u);
    EXPECT_EQ(xformProperties[0], 0u) << "an xform without samples has an empty .xform";
    // Steps from the curves object to its properties, and from there to the first property, the
    // geometry compound whose members are checked next.
    const std::vector<uint64_t> geom = groupAt(bytes, groupAt(bytes, groupAt(bytes, top[2])[0])[0]);
    ASSERT_EQ(geom.size(), 5u) << ".selfBnds, P, nVertices, curveBasisAndType and the headers";
    // Members 1 and 2 are P and nVertices. The single set() call leaves two references in each,
    // and both must be the empty block.
    for (const std::size_t array : {1, 2}) {
        const std::vector<uint64_t> samples = groupAt(bytes, geom[array]);
        ASSERT_EQ(samples.size(), 2u);
        EXPECT_EQ(samples[0], uint64_t{1} << 63) << "an empty sample is the empty block";
        EXPECT_EQ(samples[1], uint64_t{1} << 63);
    }
    const Archive archive(path);
    const CurvesReader reader(archive.top().child(1));
    const CurvesReader::Sample sample = reader.read(SampleSelector::atIndex(0));
    EXPECT_TRUE(sample.positions.empty());
    EXPECT_TRUE(sample.vertexCounts.empty());
    EXPECT_EQ(sample.selfBounds, Box3d{});
}

// The first and third frames are equal but not adjacent, so the writer has to recognise content it
// stored earlier, not just a repeat of the previous sample.
TEST(ArchiveWriterTest, RepeatedSamplesAreStoredOnceUnderTheirMurmurKey) {
    const std::string path = scratchPath("out.abc");
    const std::vector<Vec3f> first{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    const std::vector<Vec3f> second{{1, 0, 0}, {1, 1, 0}, {1, 2, 0}};
    const std::vector<int32_t> counts{3};
    {
        ArchiveWriter writer(path);
        const uint32_t ts = writer.addTimeSampling(TimeSampling::uniform(1.0 / 24.0, 0.0));
        CurvesWriter curves = writer.top().addCurves("c", ts);
        for (const auto* points : {&first, &second, &first})
            curves.set(curvesSample(*points, counts));
        writer.close();
    }
    const std::string bytes = readFile(path);
    const std::string firstBlock = keyedBlock(rawBytes(first));
    // An ASSERT, because the position looked up below means nothing unless the block is present.
    ASSERT_EQ(occurrences(bytes, firstBlock), 1u);
    EXPECT_EQ(occurrences(bytes, keyedBlock(rawBytes(second))), 1u);
    EXPECT_EQ(occurrences(bytes, keyedBlock(rawBytes(counts))), 1u);
    const uint64_t firstPosition = bytes.find(firstBlock);
    // walkOgawa counts the references to each block by position; at() throws if nothing refers to
    // this one.
    EXPECT_EQ(ogawatest::walkOgawa(bytes).blocks.at(firstPosition), 2)
        << "the first frame's positions are referenced by samples 0 and 2";

    const Archive archive(path);
    const CurvesReader reader(archive.top().child(0));
    EXPECT_EQ(reader.sampleCount(), 3u);
    EXPECT_FALSE(reader.isConstant());
    // Vertex counts never change over the three frames, so that property is constant even though
    // the curves as a whole are not.
    EXPECT_TRUE(reader.vertexCounts().isConstant());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(reader.read(SampleSelector::atIndex(i)).positions, i == 1 ? second : first);
}

// Changed indices as the format defines them, from a sequence of sample values.
struct Changes {
    // Index of the first sample that differs from sample 0. Zero can mean "never changed" because
    // sample 0 cannot differ from itself.
    std::size_t first = 0;
    // Index of the last sample that differs from the one just before it; later samples all repeat
    // it.
    std::size_t last = 0;
};
// "ABA" gives 1 and 2, since returning to A is again a change; "ABB" gives 1 and 1; "AABBAA" gives
// 2 and 4. Sequences of zero or one sample skip the loop and give 0 and 0.
Changes expectedChanges(const std::string& samples) {
    Changes c;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (c.first == 0 && samples[i] != samples[0])
            c.first = i;
        if (samples[i] != samples[i - 1])
            c.last = i;
    }
    return c;
}

TEST(ArchiveWriterTest, ChangedIndicesAndRepeatsFollowTheSamples) {
    // Each letter is one sample; equal letters are equal values, '0' an empty sample.
    const char* sequences[] = {"A",    "AAA",    "ABA", "ABB", "AAB", "ABC",
                               "ABAB", "AABBAA", "A0A", "00A", ""};
    for (const char* sequence : sequences) {
        SCOPED_TRACE(sequence);
        const std::string samples(sequence);
        const std::string path = scratchPath("out.abc");
        {
            ArchiveWriter writer(path);
            GeomParamWriter param = writer.top().addCurves("c", 0).addParam("p", ParamType::Float,
                                                                            GeometryScope::Vertex);
            for (const char letter : samples) {
                // Parentheses select the count-and-value constructor: 'A' becomes three elements
                // of 65, and '0' becomes no elements at all.
                const std::vector<float> values(letter == '0' ? 0 : 3, static_cast<float>(letter));
                param.set(values);
            }
            writer.close();
        }
        const Archive archive(path);
        const CompoundProperty params =
            archive.top().child(0).properties().compound(".geom").compound(".arbGeomParams");
        const ArrayProperty p = params.array("p");
        const Changes expected = expectedChanges(samples);
        // Counts every set() call, including trailing repeats, so "ABB" still reports 3 samples.
        EXPECT_EQ(p.sampleCount(), samples.size());
        EXPECT_EQ(p.header().firstChanged, expected.first);
        EXPECT_EQ(p.header().lastChanged, expected.last);
        EXPECT_EQ(p.isConstant(), expected.first == 0);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::vector<float> read = p.read<float>(SampleSelector::atIndex(i));
            const std::vector<float> written(samples[i] == '0' ? 0 : 3,
                                             static_cast<float>(samples[i]));
            EXPECT_EQ(read, written) << "sample " << i;
        }
    }
}

// Each parameter is set four times, but the unchanging one counts as a single sample. The maxima
// are therefore 4 for the animated sampling, 1 for the still one, and 0 for the default sampling,
// which nothing here uses.
TEST(ArchiveWriterTest, MaxSamplesCountConstantPropertiesOnce) {
    const std::string path = scratchPath("out.abc");
    {
        ArchiveWriter writer(path);
        const uint32_t animated = writer.addTimeSampling(TimeSampling::uniform(0.5, 0.0));
        const uint32_t still = writer.addTimeSampling(TimeSampling::uniform(0.25, 0.0));
        GeomParamWriter moving = writer.top()
                                     .addCurves("a", animated)
                                     .addParam("m", ParamType::Int32, GeometryScope::Constant);
        GeomParamWriter fixed = writer.top()
                                    .addCurves("b", still)
                                    .addParam("f", ParamType::Int32, GeometryScope::Constant);
        for (int32_t i = 0; i < 4; ++i) {
            moving.set(std::vector<int32_t>{i});
            fixed.set(std::vector<int32_t>{7});
        }
        writer.close();
    }
    const Archive archive(path);
    ASSERT_EQ(archive.timeSamplingCount(), 3u);
    EXPECT_EQ(archive.maxSampleCount(0), 0u);
    EXPECT_EQ(archive.maxSampleCount(1), 4u);
    EXPECT_EQ(archive.maxSampleCount(2), 1u);
    EXPECT_THROW(archive.maxSampleCount(3), AlembicError);
}

// The sizes straddle integer widths: a name of 300 characters and 1000 samples exceed 8 bits but
// fit in 16, while 70000 samples exceed 16 bits.
TEST(ArchiveWriterTest, WideHeaderFieldsForLongNamesAndManySamples) {
    const std::string path = scratchPath("out.abc");
    const std::string longName(300, 'n');
    {
        ArchiveWriter writer(path);
        CurvesWriter curves = writer.top().addCurves(longName, 0);
        GeomParamWriter param =
            curves.addParam(longName, ParamType::UInt32, GeometryScope::Uniform);
        GeomParamWriter medium =
            curves.addParam("medium", ParamType::UInt32, GeometryScope::Uniform);
        for (uint32_t i = 0; i < 70000; ++i) {
            // Halving makes every value appear twice: 0, 0, 1, 1 and so on. The first change is
            // thus at sample 2, and the last value, 34999, starts at sample 69998.
            param.set(std::vector<uint32_t>{i / 2});
            // Stops early, so two parameters of the same object end with different sample counts.
            if (i < 1000)
                medium.set(std::vector<uint32_t>{i});
        }
        writer.close();
    }
    const Archive archive(path);
    const Object curves = archive.top().child(0);
    EXPECT_EQ(curves.name(), longName);
    const CompoundProperty params =
        curves.properties().compound(".geom").compound(".arbGeomParams");
    const ArrayProperty p = params.array(longName);
    ASSERT_TRUE(p.valid());
    const ArrayProperty medium = params.array("medium");
    ASSERT_TRUE(medium.valid());
    EXPECT_EQ(medium.sampleCount(), 1000u);
    EXPECT_EQ(medium.read<uint32_t>(SampleSelector::atIndex(999)), std::vector<uint32_t>{999});
    EXPECT_EQ(p.sampleCount(), 70000u);
    EXPECT_EQ(p.header().firstChanged, 2u);
    EXPECT_EQ(p.header().lastChanged, 69998u);
    // Covers both halves of the first pairs, an index past the 16-bit range of values' midpoint,
    // and the final sample, which repeats its predecessor.
    for (const std::size_t i : {0, 1, 2, 3, 40001, 69999})
        EXPECT_EQ(p.read<uint32_t>(SampleSelector::atIndex(i)),
                  std::vector<uint32_t>{static_cast<uint32_t>(i / 2)});
}

// "one" and "two" hold the same points under different names, while "other" differs in one point.
// Equal hashes for the first two show that the object's own name does not enter this hash.
TEST(ArchiveWriterTest, ObjectHashesFollowContent) {
    const std::string path = scratchPath("out.abc");
    const std::vector<Vec3f> a{{0, 0, 0}, {1, 1, 1}};
    const std::vector<Vec3f> b{{0, 0, 0}, {2, 2, 2}};
    const std::vector<int32_t> counts{2};
    {
        ArchiveWriter writer(path);
        for (const auto& [name, points] :
             {std::pair{"one", &a}, std::pair{"two", &a}, std::pair{"other", &b}})
            writer.top().addCurves(name, 0).set(curvesSample(*points, counts));
        writer.close();
    }
    const std::string bytes = readFile(path);
    const std::vector<uint64_t> top = groupAt(bytes, groupAt(bytes, load64(bytes, 8))[2]);
    ASSERT_EQ(top.size(), 5u);
    std::vector<std::string> hashes;
    for (std::size_t i = 1; i <= 3; ++i) {
        // The last child of an object is its headers block. These curves have no child objects, so
        // it holds just two 16-byte hashes, and the first of them is compared.
        const std::string headers = blockAt(bytes, groupAt(bytes, top[i]).back());
        ASSERT_EQ(headers.size(), 32u);
        hashes.push_back(headers.substr(0, 16));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_NE(hashes[0], hashes[2]);
    EXPECT_NE(hashes[0], std::string(16, '\0'));
    // The top object's block also describes its children, so the hashes are taken from its end
    // rather than by a fixed offset.
    const std::string topHashes = blockAt(bytes, top.back());
    EXPECT_NE(topHashes.substr(topHashes.size() - 16), std::string(16, '\0'))
        << "the top object's children hash";
}

// All refusals go through one writer, which must stay usable after each: adding "late" and closing
// afterwards have to succeed.
TEST(ArchiveWriterTest, BadNamesSamplingsAndClosedArchivesAreRefused) {
    const std::string path = scratchPath("out.abc");
    ArchiveWriter writer(path);
    ObjectWriter top = writer.top();
    CurvesWriter curves = top.addCurves("c", 0);
    // Passes only if the call throws AlembicError with a message that starts with the target path;
    // the trace names the failing case.
    const auto refuses = [&](const char* what, auto&& call) {
        SCOPED_TRACE(what);
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const AlembicError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("cannot write '" + path + "': ", 0), 0u)
                << e.what();
        }
    };
    refuses("an empty object name", [&] { top.addXform("", 0); });
    refuses("a name with a slash", [&] { top.addXform("a/b", 0); });
    // Sibling names are shared across object types, so a mesh cannot take the name of the curves.
    refuses("a repeated sibling name", [&] { top.addMesh("c", 0); });
    refuses("an unknown time sampling", [&] { top.addXform("x", 5); });
    refuses("a repeated parameter", [&] {
        curves.addParam("p", ParamType::Float, GeometryScope::Vertex);
        curves.addParam("p", ParamType::Int32, GeometryScope::Vertex);
    });
    // Two floats are as many as one V2f holds, so it is the element type that must be refused, not
    // the amount of data.
    refuses("a parameter set with another type", [&] {
        curves.addParam("q", ParamType::V2f, GeometryScope::Uniform).set(std::vector<float>{1, 2});
    });
    refuses("a second visibility", [&] {
        curves.addVisibility();
        curves.addVisibility();
    });
    // Created before close() so that the refusal below comes from setting a sample, not from
    // adding the parameter.
    GeomParamWriter param = curves.addParam("late", ParamType::Float, GeometryScope::Vertex);
    writer.close();
    refuses("a sample after close", [&] { param.set(std::vector<float>{1}); });
    refuses("an object after close", [&] { top.addXform("y", 0); });
    // The default sampling already has index 0 and would add nothing, yet a closed writer must
    // still refuse it.
    refuses("a time sampling after close", [&] { writer.addTimeSampling(TimeSampling()); });
}

} // namespace
} // namespace velloran::abc
