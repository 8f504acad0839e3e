/*
 * Writes transforms with XformWriter and reads them back with XformReader. op and everyOp build
 * the same samples for writing and for comparison, so expectSameSample can demand exact equality.
 * The other tests cover stacks without operations and the rule that the first sample given to set
 * fixes the number, types and hints of the operations, while their values may change.
 */
#include "OgawaBytes.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/XformReader.h"
#include "exchange/alembic/XformSample.h"
#include "exchange/alembic/XformWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran::abc {
namespace {

using ogawatest::scratchPath;

// Channels that are not given keep their defaults, which matters because expectSameSample compares
// the whole channel array.
XformOp op(XformOpType type, std::vector<double> channels, uint8_t hint = 0) {
    XformOp result;
    result.type = type;
    result.hint = hint;
    std::copy(channels.begin(), channels.end(), result.channels.begin());
    return result;
}

// Every operation type, its values moving with the sample number f.
XformSample everyOp(double f, bool inherits) {
    XformSample sample;
    sample.inherits = inherits;
    std::vector<double> matrix(16, 0.0);
    // The diagonal of an identity matrix; element 12 then adds a translation of f along x.
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0;
    matrix[12] = f;
    // Two operations carry hints other than zero, so a lost hint shows up. The angle of RotateY
    // stays at 20 while other channels move, which mixes fixed and moving values in one stack.
    sample.ops = {
        op(XformOpType::Translate, {f, 2, 3}, 1), op(XformOpType::Rotate, {0, 0, 1, 90 + f}),
        op(XformOpType::Scale, {2, 2 + f, 2}, 2), op(XformOpType::Matrix, matrix),
        op(XformOpType::RotateX, {10 * f}),       op(XformOpType::RotateY, {20}),
        op(XformOpType::RotateZ, {30 + f})};
    return sample;
}

void expectSameSample(const XformSample& read, const XformSample& written) {
    EXPECT_EQ(read.inherits, written.inherits);
    // Stops this helper before the loop could index past the shorter stack; the calling test goes
    // on.
    ASSERT_EQ(read.ops.size(), written.ops.size());
    for (std::size_t i = 0; i < read.ops.size(); ++i) {
        SCOPED_TRACE("op " + std::to_string(i));
        EXPECT_EQ(read.ops[i].type, written.ops[i].type);
        EXPECT_EQ(read.ops[i].hint, written.ops[i].hint);
        EXPECT_EQ(read.ops[i].channels, written.ops[i].channels);
    }
    // Exact comparison works because both matrices come from the same arithmetic on equal
    // channels.
    EXPECT_EQ(read.matrix(), written.matrix());
}

TEST(XformWriterTest, SamplesReadBackThroughTheXformReader) {
    const struct {
        const char* name;
        bool animated;
        bool inherits;
    } cases[] = {{"animated, inherits off", true, false},
                 {"animated, inherits", true, true},
                 {"constant, inherits off", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchPath("xforms.abc");
        {
            // The inner block ends the writer's life before the file is opened for reading.
            ArchiveWriter writer(path);
            const uint32_t ts = writer.addTimeSampling(TimeSampling::uniform(0.5, 1.0));
            XformWriter xform = writer.top().addXform("rig", ts);
            for (int f = 0; f < 3; ++f)
                xform.set(everyOp(c.animated ? f : 0, c.inherits));
            writer.close();
        }
        // The Archive is a temporary that is gone after this statement, so the reader has to keep
        // whatever it needs for the later sample calls.
        const XformReader reader(Archive(path).top().findChild("rig"));
        EXPECT_EQ(reader.sampleCount(), 3u);
        EXPECT_EQ(reader.isConstant(), !c.animated);
        EXPECT_EQ(reader.timeSampling(), TimeSampling::uniform(0.5, 1.0));
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            expectSameSample(reader.sample(SampleSelector::atIndex(f)),
                             everyOp(c.animated ? f : 0, c.inherits));
        }
    }
}

TEST(XformWriterTest, IdentitySamplesStoreNoOperations) {
    const std::string path = scratchPath("xforms.abc");
    {
        ArchiveWriter writer(path);
        XformWriter xform = writer.top().addXform("still", 0);
        // The two samples differ only in inherits. Both must be counted, although neither has an
        // operation to store.
        xform.set(XformSample{});
        XformSample off;
        off.inherits = false;
        xform.set(off);
        writer.close();
    }
    const Object still = Archive(path).top().findChild("still");
    // A null header means that the property was not written at all, as opposed to being written
    // empty.
    EXPECT_EQ(still.properties().compound(".xform").findPropertyHeader(".ops"), nullptr);
    const XformReader reader(still);
    EXPECT_EQ(reader.sampleCount(), 2u);
    EXPECT_TRUE(reader.sample(SampleSelector::atIndex(0)).inherits);
    EXPECT_FALSE(reader.sample(SampleSelector::atIndex(1)).inherits);
    EXPECT_TRUE(reader.sample(SampleSelector::atIndex(1)).matrix().isIdentity());
}

TEST(XformWriterTest, TheFirstSampleFixesTheOperations) {
    XformSample translate;
    translate.ops = {op(XformOpType::Translate, {1, 2, 3})};
    XformSample scale;
    scale.ops = {op(XformOpType::Scale, {1, 2, 3})};
    XformSample twoOps = translate;
    twoOps.ops.push_back(op(XformOpType::RotateZ, {90}));
    // Same type and same values as the first stack, so the hint alone has to cause the refusal.
    XformSample otherHint = translate;
    otherHint.ops[0].hint = 3;
    const struct {
        const char* name;
        XformSample first;
        XformSample second;
    } cases[] = {{"another type", translate, scale},
                 {"another count", translate, twoOps},
                 {"another hint", translate, otherHint},
                 {"none after some", translate, XformSample{}},
                 {"some after none", XformSample{}, translate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchPath("xforms.abc");
        ArchiveWriter writer(path);
        XformWriter xform = writer.top().addXform("rig", 0);
        // Stands outside the try block, so an error from the first sample fails the test and is
        // not taken for the expected one.
        xform.set(c.first);
        try {
            xform.set(c.second);
            ADD_FAILURE() << "the second stack was accepted";
        } catch (const AlembicError& e) {
            // The message must start with the file and the full object name; the blank after the
            // closing quote is part of the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("cannot write '" + path + "': '/rig' ", 0), 0u)
                << e.what();
        }
    }
}

} // namespace
} // namespace velloran::abc
