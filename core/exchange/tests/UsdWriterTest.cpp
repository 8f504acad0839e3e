/*
 * Writes strand sets through UsdWriter into a temporary folder and compares the resulting text
 * layer, the files left beside it and the error messages. While a writer is open, the samples of
 * each attribute gather in numbered spool files next to the target; closing joins them into one
 * layer and removes them. Closing happens through close() or when the writer is destroyed, so the
 * tests read the target after one of these. After a failed write, the layer must equal one written
 * from the complete frames alone. Some layers, and copies broken on purpose, are also kept for an
 * independent reader.
 */
#include "exchange/UsdWriter.h"

#include "exchange/UsdError.h"
#include "exchange/detail/UsdWriterState.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"
#include "strands/replaceFile.h"
#include "usdTestLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <streambuf>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace velloran {
namespace {

using test::keepLayerForReader;
using test::readFile;
using test::sampleLines;
using test::UsdTestFolder;

// Two curves of two points, all widths 0.01, moved along x by dx.
StrandSet twoCurves(float dx) {
    StrandSet set;
    set.addStrand(1, {{dx, 0, 0}, {dx, 1, 0}}, {0.01f, 0.01f}, {});
    set.addStrand(2, {{dx + 1, 0, 0}, {dx + 1, 2, 0}}, {0.01f, 0.01f}, {});
    return set;
}

// The layer of the given frames of twoCurves (frame f moved by (f - 1) / 2).
std::string writtenLayer(const UsdTestFolder& folder, const std::vector<double>& frames,
                         const UsdWriterOptions& options = {}) {
    // The inner scope destroys the writer before the file is read. An empty list of frames gives
    // the layer without samples that the failure tests compare with.
    const std::string target = folder.file("out.usda");
    {
        UsdWriter writer(target, "", options);
        for (const double frame : frames)
            writer.writeFrame(frame, twoCurves(static_cast<float>(frame - 1) / 2), nullptr);
        writer.close();
    }
    return readFile(target);
}

// Expects `call` to throw UsdError with exactly this message.
template <class Call>
void expectUsdError(const Call& call, const std::string& message) {
    // ADD_FAILURE records the failure without throwing, so it does not end up in the catch below.
    // An exception of another type is not caught here and fails the test by itself.
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const UsdError& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

const char* const goldenLayer = R"(#usda 1.0
(
    defaultPrim = "groom"
    doc = "Velloran 0.19.1"
    customLayerData = {
        dictionary velloran = {
            int layoutVersion = 1
            string version = "0.19.1"
        }
    }
    startTimeCode = 1
    endTimeCode = 2
    framesPerSecond = 24
    timeCodesPerSecond = 24
    metersPerUnit = 0.01
    upAxis = "Y"
)

def Xform "groom" (
    customData = {
        dictionary velloran = {
            int layoutVersion = 1
            string version = "0.19.1"
        }
    }
    kind = "component"
)
{
    def BasisCurves "strands"
    {
        uniform token type = "linear"
        uniform token wrap = "nonperiodic"
        int[] curveVertexCounts.timeSamples = {
        1: [2, 2],
        2: [2, 2],
        }
        point3f[] points.timeSamples = {
        1: [(0, 0, 0), (0, 1, 0), (1, 0, 0), (1, 2, 0)],
        2: [(0.5, 0, 0), (0.5, 1, 0), (1.5, 0, 0), (1.5, 2, 0)],
        }
        float3[] extent.timeSamples = {
        1: [(-0.005, -0.005, -0.005), (1.005, 2.005, 0.005)],
        2: [(0.495, -0.005, -0.005), (1.505, 2.005, 0.005)],
        }
        float[] widths (
            interpolation = "vertex"
        )
        float[] widths.timeSamples = {
        1: [0.01, 0.01, 0.01, 0.01],
        2: [0.01, 0.01, 0.01, 0.01],
        }
        int64[] primvars:strandId (
            interpolation = "uniform"
        )
        int64[] primvars:strandId.timeSamples = {
        1: [1, 2],
        2: [1, 2],
        }
    }
}
)";

TEST(UsdWriterLayer, TwoFramesGiveTheWholeLayerAndNothingElse) {
    const UsdTestFolder folder;
    const std::string layer = writtenLayer(folder, {1, 2});
    EXPECT_EQ(layer, goldenLayer);
    EXPECT_EQ(layer.find('\r'), std::string::npos);
    // The spools and the temporary file must be gone.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.usda"});
    keepLayerForReader(folder.file("out.usda"));

    // The same layer with a "nan" sample, which the independent reader must refuse.
    std::string broken = layer;
    // Found first in the widths of frame 1. If the number format changes, find gives npos and
    // replace throws, so the broken copy cannot silently equal the good one.
    const std::string sample = "1: [0.01, 0.01";
    broken.replace(broken.find(sample), sample.size(), "1: [nan, 0.01");
    test::keepRefusedLayer(broken);
}

// Ids as scattered roots and their instances get them, hashed from a seed and an index: about
// half at or above 2^63, written as the negative int64 of the same bits.
TEST(UsdWriterLayer, ScatteredIdsAtAndAbove2To63AreCheckedAsWritten) {
    // The strand ids and the instance seeds take separate paths into the layer, as
    // primvars:strandId and as ids, so both are collected and checked.
    StrandSet strands;
    auto instances = std::make_shared<InstanceSet>();
    instances->prototypes = {"leaf"};
    std::vector<int64_t> strandIds;
    std::vector<int64_t> instanceIds;
    for (uint64_t i = 0; i < 8; ++i) {
        const uint64_t id = hashCombine(hashMix(uint64_t{7}), i);
        const float x = static_cast<float>(i);
        strands.addStrand(id, {{x, 0, 0}, {x, 1, 0}}, {0.01f, 0.01f}, {});
        InstanceSpec spec;
        spec.strandId = id;
        spec.seed = hashMix(id);
        instances->specs.push_back(spec);
        // The cast keeps the 64 bits: an id of 2^64 - 1 would be written as -1.
        strandIds.push_back(static_cast<int64_t>(id));
        instanceIds.push_back(static_cast<int64_t>(spec.seed));
    }
    strands.instances = instances;
    const auto negative = [](const std::vector<int64_t>& ids) {
        return std::count_if(ids.begin(), ids.end(), [](int64_t id) { return id < 0; });
    };
    // Without a negative id in both lists the test would miss the upper half of the range. It also
    // guarantees that the find_if further down finds an element to dereference.
    ASSERT_GT(negative(strandIds), 0);
    ASSERT_GT(negative(instanceIds), 0);
    const auto sampleOf = [](const std::vector<int64_t>& ids) {
        std::string line = "1: [";
        for (std::size_t k = 0; k < ids.size(); ++k)
            line += (k == 0 ? "" : ", ") + std::to_string(ids[k]);
        return line + "],";
    };

    const UsdTestFolder folder;
    const std::string target = folder.file("out.usda");
    {
        UsdWriter writer(target, "");
        writer.writeFrame(1.0, strands, nullptr);
        writer.close();
    }
    keepLayerForReader(target);
    const std::string layer = readFile(target);
    EXPECT_EQ(sampleLines(layer, "int64[] primvars:strandId"),
              std::vector<std::string>{sampleOf(strandIds)});
    EXPECT_EQ(sampleLines(layer, "int64[] ids"), std::vector<std::string>{sampleOf(instanceIds)});

    // One id just below the int64 range: the reader must still refuse the layer.
    const std::string written = std::to_string(
        *std::find_if(strandIds.begin(), strandIds.end(), [](int64_t id) { return id < 0; }));
    std::string broken = layer;
    const std::size_t at = broken.find(written);
    // Replacing at npos would throw, so stop here with a clear failure.
    ASSERT_NE(at, std::string::npos);
    // This is -2^63 - 1, the first value that int64 cannot hold.
    broken.replace(at, written.size(), "-9223372036854775809");
    test::keepRefusedLayer(broken);
}

TEST(UsdWriterLayer, ZeroFramesHaveNoTimeCodesAndBareStrands) {
    const UsdTestFolder folder;
    const std::string target = folder.file("out.usda");
    UsdWriterOptions options;
    options.framesPerSecond = 30;
    options.metersPerUnit = 1;
    options.upAxis = "Z";
    // Closed without a frame: the header has no start or end time code and the curves keep just
    // their two uniform tokens. A prim name may hold no space and may not start with a digit, so
    // "1 hair" becomes "_1_hair".
    UsdWriter(target, "1 hair", options).close();
    EXPECT_EQ(readFile(target), R"(#usda 1.0
(
    defaultPrim = "_1_hair"
    doc = "Velloran 0.19.1"
    customLayerData = {
        dictionary velloran = {
            int layoutVersion = 1
            string version = "0.19.1"
        }
    }
    framesPerSecond = 30
    timeCodesPerSecond = 30
    metersPerUnit = 1
    upAxis = "Z"
)

def Xform "_1_hair" (
    customData = {
        dictionary velloran = {
            int layoutVersion = 1
            string version = "0.19.1"
        }
    }
    kind = "component"
)
{
    def BasisCurves "strands"
    {
        uniform token type = "linear"
        uniform token wrap = "nonperiodic"
    }
}
)");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.usda"});
    keepLayerForReader(target);
}

TEST(UsdWriterLayer, SourceJoinsTheDocStringMadeSafe) {
    const UsdTestFolder folder;
    UsdWriterOptions options;
    // Holds the characters that would end or corrupt a quoted one-line string: backslashes and the
    // line break become spaces, and double quotes become single ones.
    options.source = "C:\\grooms\\\"fox\"\nv2";
    const std::string layer = writtenLayer(folder, {1}, options);
    EXPECT_NE(layer.find("    doc = \"Velloran 0.19.1: C: grooms 'fox' v2\"\n"), std::string::npos)
        << layer.substr(0, 200);
    keepLayerForReader(folder.file("out.usda"));
}

TEST(UsdWriterFrames, TimesLeadTheirSampleLines) {
    const UsdTestFolder folder;
    // 100000 is written in its shorter form 1e+05, and the header and the sample lines must use
    // the same form.
    const std::string layer = writtenLayer(folder, {1.5, 2.25, 100000});
    EXPECT_NE(layer.find("    startTimeCode = 1.5\n    endTimeCode = 1e+05\n"), std::string::npos);
    const std::vector<std::string> lines = sampleLines(layer, "int[] curveVertexCounts");
    EXPECT_EQ(lines, (std::vector<std::string>{"1.5: [2, 2],", "2.25: [2, 2],", "1e+05: [2, 2],"}));
    keepLayerForReader(folder.file("out.usda"));
}

TEST(UsdWriterFrames, FramesThatDoNotIncreaseAreRefusedAndChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 2 repeats the last frame and 1 lies before it. NaN compares false with everything and
    // infinity is greater than 2, so a plain "not greater than the last" test would not handle
    // both.
    for (const double refused : {2.0, 1.0, -inf, nan, inf}) {
        const UsdTestFolder folder;
        const std::string target = folder.file("out.usda");
        {
            // No close() here: the destructor has to finish the layer.
            UsdWriter writer(target, "");
            writer.writeFrame(1, twoCurves(0), nullptr);
            writer.writeFrame(2, twoCurves(0.5f), nullptr);
            expectUsdError([&] { writer.writeFrame(refused, twoCurves(9), nullptr); },
                           "frames must increase");
            // Still open: a good frame goes on.
            writer.writeFrame(3, twoCurves(1), nullptr);
        }
        const std::string layer = readFile(target);
        EXPECT_NE(layer.find("    endTimeCode = 3\n"), std::string::npos) << refused;
        // Frames 1, 2 and 3; the refused one has left no sample in the spool.
        EXPECT_EQ(sampleLines(layer, "point3f[] points").size(), 3u) << refused;
        EXPECT_EQ(layer.find("nan"), std::string::npos) << refused;
    }
    // Before the first frame there is no earlier one to compare with, so times that are not finite
    // must be refused on their own. A negative first frame is fine.
    for (const double refused : {nan, inf, -inf}) {
        const UsdTestFolder folder;
        UsdWriter writer(folder.file("out.usda"), "");
        expectUsdError([&] { writer.writeFrame(refused, twoCurves(0), nullptr); },
                       "frames must increase");
        writer.writeFrame(-5, twoCurves(0), nullptr);
    }
}

TEST(UsdWriterFrames, ArraysPastOneBlockJoinSeamlessly) {
    // 1048577 strands of one point, so the arrays run one element past 2^20.
    const std::size_t strands = (std::size_t(1) << 20) + 1;
    StrandSet set;
    set.resetUniform(strands, 1);
    const UsdTestFolder folder;
    const std::string target = folder.file("out.usda");
    {
        UsdWriter writer(target, "");
        writer.writeFrame(1, set, nullptr);
        writer.writeFrame(2, set, nullptr);
    }
    const std::string layer = readFile(target);
    // The full expected text, so that a separator lost or doubled in the middle of the array shows
    // up.
    std::string ones;
    for (std::size_t i = 0; i < strands; ++i)
        ones += i == 0 ? "1" : ", 1";
    EXPECT_EQ(sampleLines(layer, "int[] curveVertexCounts"),
              (std::vector<std::string>{"1: [" + ones + "],", "2: [" + ones + "],"}));
    // For the points, counting the values is enough to find a broken join.
    for (const std::string& line : sampleLines(layer, "point3f[] points"))
        EXPECT_EQ(test::sampleValueCount(line), strands);
}

TEST(ConcurrentUsdWriter, TheLayerDoesNotDependOnTheThreadCount) {
    // Enough points for several pieces per sample, each strand bent differently.
    StrandSet strands;
    // 18000 points whose coordinates print with different numbers of digits, so pieces with equal
    // numbers of points differ in their length as text.
    for (uint64_t s = 0; s < 6000; ++s) {
        const float a = static_cast<float>(s) * 0.37f;
        strands.addStrand(s * 7919, {{a, 0, 0}, {a, 1.0f / (s + 1), 0.1f}, {a, 2, a / 3}},
                          {0.01f, 0.02f, 0.003f}, {});
    }
    strands.addPointChannel("clump", 0.25f);
    std::string layers[2];
    const std::size_t threads[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        // Set before the writer exists, so the whole export runs with this count.
        setThreadCount(threads[k]);
        const UsdTestFolder folder;
        const std::string target = folder.file("out.usda");
        {
            UsdWriter writer(target, "");
            writer.writeFrame(1, strands, nullptr);
            writer.writeFrame(2, strands, nullptr);
        }
        layers[k] = readFile(target);
    }
    // The setting outlives the loop and would otherwise carry over to later tests.
    setThreadCount(0);
    // Makes sure that two large layers are compared and not two nearly empty ones.
    EXPECT_GT(layers[0].size(), 500000u);
    // A plain comparison keeps a mismatch from printing both layers in full.
    EXPECT_TRUE(layers[0] == layers[1]) << "the layers differ at 1 and 8 threads";
}

TEST(UsdWriterFrames, FramesAfterCloseAreRefusedAndCloseRunsOnce) {
    const UsdTestFolder folder;
    const std::string target = folder.file("out.usda");
    UsdWriter writer(target, "");
    writer.writeFrame(1, twoCurves(0), nullptr);
    writer.close();
    const std::string layer = readFile(target);
    expectUsdError([&] { writer.writeFrame(2, twoCurves(0), nullptr); }, "writeFrame after close");
    // With the target removed, a second close that wrote again would be seen as a new file.
    std::filesystem::remove(target);
    writer.close(); // no second layer
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_EQ(sampleLines(layer, "float[] widths").size(), 1u);
}

TEST(UsdWriterFiles, AnUnwritableFolderFailsInTheConstructor) {
    const UsdTestFolder folder;
    const std::string target = folder.file("missing/out.usda");
    // The folder "missing" does not exist. The error must come when the writer is made, before any
    // frame is computed for it, and the folder must not be created.
    expectUsdError([&] { UsdWriter writer(target, ""); }, "cannot write '" + target + "'");
    EXPECT_TRUE(folder.entries().empty());
}

TEST(UsdWriterFiles, SpoolsAreNamedByIndexAndGoneAfterClose) {
    const UsdTestFolder folder;
    const std::string target = folder.file("out.usda");
    StrandSet strands = twoCurves(0);
    // Seven channels and the five fixed attributes (counts, points, extent, widths and ids) make
    // 12 spools, which takes the index into two digits.
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
        strands.addStrandChannel(name, 0.5f);
    UsdWriter writer(target, "");
    writer.writeFrame(1, strands, nullptr);
    // The writer's temporary file has no fixed name, so it is looked up; the spools are not among
    // these siblings.
    const std::vector<std::filesystem::path> temporaries = temporarySiblings(target);
    ASSERT_EQ(temporaries.size(), 1u);
    std::vector<std::string> expected = {temporaries[0].filename().string()};
    for (int k = 0; k < 12; ++k)
        expected.push_back("out.usda.spool" + std::to_string(k));
    // As text, "spool10" comes before "spool2", so the names are sorted before the comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
    writer.writeFrame(2, strands, nullptr);
    writer.close();
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.usda"});
}

TEST(UsdWriterFiles, ASpoolThatCannotBeCreatedNamesItsPath) {
    const UsdTestFolder folder;
    const std::string target = folder.file("out.usda");
    // A folder with the spool's name makes opening the file fail, even for a user whom file
    // permissions would not stop.
    std::filesystem::create_directory(folder.path() / "out.usda.spool0");
    {
        UsdWriter writer(target, "");
        const std::string message = "cannot write '" + target + ".spool0'";
        expectUsdError([&] { writer.writeFrame(1, twoCurves(0), nullptr); }, message);
        // The first error sticks: a later frame reports the same message and is not tried again.
        expectUsdError([&] { writer.writeFrame(2, twoCurves(0), nullptr); }, message);
    }
    // The zero-frame layer; the folder in the spool's place is not the writer's to remove.
    const UsdTestFolder reference;
    EXPECT_EQ(readFile(target), writtenLayer(reference, {}));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"out.usda", "out.usda.spool0"}));
}

TEST(UsdWriterFiles, ATargetThatCannotBeReplacedFailsCloseAndLeavesNoFiles) {
    const UsdTestFolder folder;
    const std::string target = folder.file("out.usda");
    // A folder that is not empty cannot be replaced by renaming a file onto it, so the failure
    // comes at the last step, after the frames were written.
    std::filesystem::create_directories(folder.path() / "out.usda" / "inside");
    UsdWriter writer(target, "");
    writer.writeFrame(1, twoCurves(0), nullptr);
    writer.writeFrame(2, twoCurves(0), nullptr);
    try {
        writer.close();
        ADD_FAILURE() << "close replaced a folder";
    } catch (const UsdError& error) {
        const std::string message = error.what();
        const std::string head = "cannot replace '" + target + "': ";
        // Compares the fixed start of the message; what follows is the reason, of which the next
        // check requires at least one character.
        EXPECT_EQ(message.substr(0, head.size()), head);
        EXPECT_GT(message.size(), head.size());
    }
    // Even after the failure, the spools and the temporary file are removed and the folder in the
    // target's place stays untouched.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.usda"});
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "out.usda" / "inside"));
}

// Passes the first `budget` bytes on to the spool's file, then fails like a full disk.
class FailingBuffer : public std::streambuf {
public:
    FailingBuffer(std::streambuf* file, std::streamsize budget) : file_(file), budget_(budget) {}

protected:
    // Taking fewer bytes than asked is how a stream buffer reports failure; the stream then sets
    // its bad bit. With a budget of 12, a write of 20 bytes passes on 12 and returns 12, and the
    // next one returns 0.
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        const std::streamsize taken = std::min(size, budget_);
        file_->sputn(data, taken);
        budget_ -= taken;
        return taken;
    }
    // No put area is ever set, so single characters arrive here and go through xsputn to share the
    // same budget. A call with eof carries no character and must return something other than eof
    // to count as success.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }
    int sync() override { return file_->pubsync(); }

private:
    // Not owned: the spool's own buffer, which must outlive this object's use.
    std::streambuf* file_;
    std::streamsize budget_;
};

TEST(UsdWriterFiles, AFrameThatFailsHalfWayNeverReachesTheLayer) {
    // Spool numbers follow the order of the attributes in the layer: 0 counts, 1 points, 2 extent,
    // 3 widths, 4 ids. A failure at spool 4 therefore leaves the four before it one frame ahead,
    // and that surplus must not reach the layer.
    const struct {
        int failingFrame;
        std::size_t spool;
        std::streamsize budget; // bytes of the failing frame that reach the spool file
    } cases[] = {
        {3, 1, 12}, // points, mid-line of frame 3
        {3, 4, 0},  // ids, after counts, points, extent and widths took frame 3
        {2, 1, 20}, // frame 1 is still held when frame 2 moves it to the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.failingFrame) + ", spool " +
                     std::to_string(c.spool));
        const UsdTestFolder folder;
        const std::string target = folder.file("out.usda");
        // Declared outside the writer's scope, because the stream still points at this buffer
        // while the writer is being destroyed.
        std::unique_ptr<FailingBuffer> failing;
        {
            UsdWriter writer(target, "");
            for (int frame = 1; frame < c.failingFrame; ++frame)
                writer.writeFrame(frame, twoCurves((frame - 1) / 2.0f), nullptr);
            std::ostream& stream = detail::UsdWriterAccess::spoolStream(writer, c.spool);
            // Wraps the stream's present buffer, so it has to be read before the next line
            // replaces it. The earlier frames go in through the normal buffer first.
            failing = std::make_unique<FailingBuffer>(stream.rdbuf(), c.budget);
            stream.rdbuf(failing.get());
            const std::string message =
                "cannot write '" + target + ".spool" + std::to_string(c.spool) + "'";
            expectUsdError([&] { writer.writeFrame(c.failingFrame, twoCurves(7), nullptr); },
                           message);
            // Nothing more is written after a failure.
            expectUsdError([&] { writer.writeFrame(10, twoCurves(7), nullptr); }, message);
        }
        // The frames before the failing one: 1 and 2 when frame 3 fails, just 1 when frame 2
        // fails.
        std::vector<double> complete;
        for (int frame = 1; frame < c.failingFrame; ++frame)
            complete.push_back(frame);
        // A folder of its own, so that the reference layer does not appear among the entries
        // checked below.
        const UsdTestFolder reference;
        EXPECT_EQ(readFile(target), writtenLayer(reference, complete));
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.usda"});
        keepLayerForReader(target);
    }
}

#if defined(__linux__)
// Sets the soft limit of open files for the scope.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t files) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit limit = saved_;
        // The soft limit may not exceed the hard one; setrlimit would refuse it and leave the old
        // limit in place.
        limit.rlim_cur = std::min(files, saved_.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // The limit applies to the whole process, so it has to be put back for the tests that follow.
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

TEST(UsdWriterFiles, HundredsOfChannelsExportUnderTheUsualFileLimit) {
    const OpenFileLimit limit(1024);
    StrandSet strands = twoCurves(0);
    for (int k = 0; k < 200; ++k) {
        strands.addStrandChannel("s" + std::to_string(k), 1.0f);
        strands.addPointChannel("p" + std::to_string(k), 2.0f);
    }
    const UsdTestFolder folder;
    const std::string target = folder.file("out.usda");
    {
        UsdWriter writer(target, "");
        writer.writeFrame(1, strands, nullptr);
        writer.writeFrame(2, strands, nullptr);
        // 200 strand channels, 200 point channels and the five fixed attributes.
        EXPECT_EQ(detail::UsdWriterAccess::spoolCount(writer), 405u);
    }
    const std::string layer = readFile(target);
    // One of the channels added last, with a value for each of the 4 points of the two curves.
    EXPECT_EQ(sampleLines(layer, "float[] primvars:p199"),
              (std::vector<std::string>{"1: [2, 2, 2, 2],", "2: [2, 2, 2, 2],"}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.usda"});
}

TEST(UsdWriterFiles, PastTheFileLimitTheSpoolIsNamedAndTheLayerStaysValid) {
#if defined(__SANITIZE_ADDRESS__)
    // UBSan probes memory through a pipe when it checks the failing open, and finds no handle.
    GTEST_SKIP() << "the sanitizers need free file handles of their own";
#endif
    StrandSet strands = twoCurves(0);
    for (int k = 0; k < 100; ++k)
        strands.addStrandChannel("s" + std::to_string(k), 1.0f);
    const UsdTestFolder folder;
    const std::string target = folder.file("out.usda");
    {
        UsdWriter writer(target, "");
        // Set after the writer has opened its own file. As the later local it is also destroyed
        // first, so the old limit is back when the writer's destructor finishes the layer.
        const OpenFileLimit limit(48);
        try {
            writer.writeFrame(1, strands, nullptr);
            ADD_FAILURE() << "105 spools opened under a limit of 48 files";
        } catch (const UsdError& error) {
            const std::string message = error.what();
            // Which spool fails depends on how many files the process already has open, so the
            // index is left out and just the start and the closing quote are compared.
            const std::string head = "cannot write '" + target + ".spool";
            EXPECT_EQ(message.substr(0, head.size()), head) << message;
            EXPECT_EQ(message.back(), '\'');
        }
    }
    const UsdTestFolder reference;
    // The first frame never became complete, so the layer is the one of zero frames.
    EXPECT_EQ(readFile(target), writtenLayer(reference, {}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.usda"});
}
#endif

} // namespace
} // namespace velloran
