/*
 * Writes strand sets through UsdWriter, reads the resulting text layer back and compares the
 * sample lines of its attributes. The helpers build small sets with known point counts, ids and
 * roots; strandLayerOf turns a list of them into frames 1, 2 and so on, and sampleLines or
 * primvarDeclarations picks out the text to check. Several cases turn on frames that differ: the
 * first frame settles which primvars the layer declares, and later frames fill in defaults for
 * what they lack.
 */
#include "exchange/UsdWriter.h"

#include "mesh/ScalpMesh.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "usdTestLayers.h"

#include <gtest/gtest.h>

#include <numeric>

namespace velloran {
namespace {

using test::readFile;
using test::sampleLines;
using test::sampleValueCount;
using test::UsdTestFolder;

using Lines = std::vector<std::string>;

// The unit square with UVs (x, y) / 2 at its corners.
ScalpMesh squareWithUvs() {
    ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    // UVs go by triangle corner, not by vertex: three for triangle 0, 1, 2 and then three for 0,
    // 2, 3, so the shared vertices 0 and 2 appear twice.
    mesh.setCornerUvs({{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0}, {0.5f, 0.5f}, {0, 0.5f}});
    return mesh;
}

// Strands of the given point counts, ids 10, 11, ..., rooted at the square's first corner.
StrandSet rootedStrandsOf(const std::vector<int>& pointCounts) {
    StrandSet set;
    for (std::size_t s = 0; s < pointCounts.size(); ++s) {
        std::vector<Vec3f> points;
        for (int k = 0; k < pointCounts[s]; ++k)
            points.push_back({static_cast<float>(s), static_cast<float>(k), 0});
        set.addStrand(10 + s, points, {}, {0, 0, 0});
    }
    return set;
}

// The layer of the frames 1, 2, ... holding these strand sets, kept for the independent reader
// unless told otherwise.
std::string strandLayerOf(const UsdTestFolder& folder, const std::vector<const StrandSet*>& frames,
                          const std::vector<const ScalpMesh*>& scalps = {}, bool forReader = true) {
    const std::string target = folder.file("out.usda");
    {
        // The inner scope destroys the writer before the file is read; no finishing method is
        // called here, so the layer has to be complete once the destructor has run.
        UsdWriter writer(target, "groom");
        for (std::size_t f = 0; f < frames.size(); ++f)
            writer.writeFrame(static_cast<double>(f + 1), *frames[f],
                              f < scalps.size() ? scalps[f] : nullptr);
    }
    if (forReader)
        test::keepLayerForReader(target);
    return readFile(target);
}

// The primvar declarations of the layer (without the ".timeSamples" second ones), in order.
Lines primvarDeclarations(const std::string& layer) {
    Lines found;
    const std::string mark = " primvars:";
    for (std::size_t at = layer.find(mark); at != std::string::npos;
         at = layer.find(mark, at + 1)) {
        // The last run of eight blanks before the mark is the indent, so the line is taken from
        // its type name on.
        const std::size_t begin = layer.rfind("        ", at) + 8;
        const std::size_t end = layer.find('\n', at);
        const std::string line = layer.substr(begin, end - begin);
        // A declaration with metadata ends in a blank and a parenthesis, which are cut off; the
        // .timeSamples line of the same primvar ends in a brace and is passed over.
        if (line.back() == '(')
            found.push_back(line.substr(0, line.size() - 2));
    }
    return found;
}

TEST(UsdStrandSamples, CountsAgreeInEveryFrameAsStrandsComeAndGo) {
    const StrandSet first = rootedStrandsOf({2, 3});
    const StrandSet second = rootedStrandsOf({4, 1, 2, 5});
    const StrandSet empty;
    const UsdTestFolder folder;
    const std::string layer = strandLayerOf(folder, {&first, &second, &empty});
    const Lines counts = sampleLines(layer, "int[] curveVertexCounts");
    const Lines points = sampleLines(layer, "point3f[] points");
    const Lines widths = sampleLines(layer, "float[] widths");
    const Lines ids = sampleLines(layer, "int64[] primvars:strandId");
    ASSERT_EQ(counts.size(), 3u);
    ASSERT_EQ(points.size(), 3u);
    ASSERT_EQ(widths.size(), 3u);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(counts[1], "2: [4, 1, 2, 5],");
    const std::size_t curves[] = {2, 4, 0};
    for (std::size_t f = 0; f < 3; ++f) {
        const std::string& line = counts[f];
        // The text before the bracket holds the frame number, which must not be added to the
        // counts.
        const std::string values = line.substr(line.find('[') + 1);
        std::size_t pointTotal = 0;
        // stoul reports how many characters it read, and two more skip the comma and the blank.
        // For "4, 1, 2, 5]," the positions are 0, 3, 6, 9 and 12, which is the end, with a total
        // of 12; an empty list stops at once on its bracket.
        for (std::size_t at = 0; at < values.size() && values[at] != ']';) {
            std::size_t used = 0;
            pointTotal += std::stoul(values.substr(at), &used);
            at += used + 2;
        }
        EXPECT_EQ(sampleValueCount(counts[f]), curves[f]) << f;
        EXPECT_EQ(sampleValueCount(points[f]), pointTotal) << f;
        EXPECT_EQ(sampleValueCount(widths[f]), pointTotal) << f;
        EXPECT_EQ(sampleValueCount(ids[f]), curves[f]) << f;
    }
    // An empty frame writes the head and the end of every line, the extent included.
    EXPECT_EQ(counts[2], "3: [],");
    EXPECT_EQ(points[2], "3: [],");
    EXPECT_EQ(sampleLines(layer, "float3[] extent")[2], "3: [],");
    EXPECT_EQ(ids[1], "2: [10, 11, 12, 13],");
}

TEST(UsdStrandSamples, MissingValuesTakeTheirDefaults) {
    StrandSet first = rootedStrandsOf({2, 1});
    first.addStrandChannel("gone", 0.25f);
    first.addPointChannel("resized", 0.5f);
    StrandSet second = rootedStrandsOf({2, 1});
    second.addPointChannel("resized", 0.5f);
    second.mutablePointChannel("resized")->pop_back(); // no longer one value per point
    second.addStrandChannel("late", 1.0f);
    second.widths.mutate(second.arrayMutex).resize(1); // shorter than the points
    const UsdTestFolder folder;
    const std::string layer = strandLayerOf(folder, {&first, &second});
    // Widths that are too few for the points are written as ones, while a channel that is absent
    // or of the wrong length becomes zeros throughout, its remaining values included.
    EXPECT_EQ(sampleLines(layer, "float[] widths"), (Lines{"1: [1, 1, 1],", "2: [1, 1, 1],"}));
    EXPECT_EQ(sampleLines(layer, "float[] primvars:gone"),
              (Lines{"1: [0.25, 0.25],", "2: [0, 0],"}));
    EXPECT_EQ(sampleLines(layer, "float[] primvars:resized"),
              (Lines{"1: [0.5, 0.5, 0.5],", "2: [0, 0, 0],"}));
    // The first frame had no such channel, so the layer has no declaration that could take its
    // samples.
    EXPECT_EQ(layer.find("late"), std::string::npos);
}

// Two strands rooted at the square's corners (1, 0, 0) and (0, 1, 0), of UVs (0.5, 0) and
// (0, 0.5).
StrandSet rootedStrands() {
    StrandSet strands = rootedStrandsOf({2, 2});
    std::vector<StrandRoot>& roots = strands.roots.mutate(strands.arrayMutex);
    // A root is a triangle index and the weights of that triangle's second and third corners: {0,
    // 1, 0} is vertex 1 of triangle 0, 1, 2 and {1, 0, 1} is vertex 3 of triangle 0, 2, 3.
    roots[0] = {0, 1, 0};
    roots[1] = {1, 0, 1};
    return strands;
}

TEST(UsdStrandSamples, RootUvsAndColoursFollowTheFirstFrame) {
    StrandSet strands = rootedStrands();
    strands.addStrandChannel("melanin", 0.5f);
    const StrandSet bare = rootedStrands();
    const ScalpMesh scalp = squareWithUvs();
    const UsdTestFolder folder;
    // Frame 2 has neither a scalp nor a colour channel.
    const std::string layer = strandLayerOf(folder, {&strands, &bare}, {&scalp, nullptr});
    // Both UVs of frame 1 come from the scalp's corner table; the frame with no scalp still needs
    // one value per strand and gets zeros.
    EXPECT_EQ(sampleLines(layer, "texCoord2f[] primvars:st"),
              (Lines{"1: [(0.5, 0), (0, 0.5)],", "2: [(0, 0), (0, 0)],"}));
    const Lines colours = sampleLines(layer, "color3f[] primvars:displayColor");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(sampleValueCount(colours[0]), 2u);
    EXPECT_EQ(colours[1], "2: [(0, 0, 0), (0, 0, 0)],");
    EXPECT_EQ(primvarDeclarations(layer),
              (Lines{"int64[] primvars:strandId", "texCoord2f[] primvars:st",
                     "color3f[] primvars:displayColor", "float[] primvars:melanin"}));
    // A set without a scalp has no root UVs to declare.
    const UsdTestFolder other;
    // The dot ends the searched name, since primvars:st alone would also match primvars:strandId.
    EXPECT_EQ(strandLayerOf(other, {&bare}, {nullptr}).find("primvars:st."), std::string::npos);
}

TEST(UsdStrandSamples, ChannelsGetDistinctLegalPrimvarNames) {
    StrandSet strands = rootedStrandsOf({2});
    // A blank sorts below an underscore, so "a b" comes before "a_b" and gets the plain name a_b,
    // while the other takes the suffix.
    for (const char* name : {"widths", "a b", "a_b", "3d", "both"})
        strands.addStrandChannel(name, 1.0f);
    // Strand and point channels may have the same name but share one space of primvar names, so
    // this one becomes both_2.
    strands.addPointChannel("both", 2.0f);
    const UsdTestFolder folder;
    const std::string layer = strandLayerOf(folder, {&strands});
    // Strand channels in name order, then point channels.
    EXPECT_EQ(primvarDeclarations(layer),
              (Lines{"int64[] primvars:strandId", "float[] primvars:_3d", "float[] primvars:a_b",
                     "float[] primvars:a_b_2", "float[] primvars:both", "float[] primvars:widths_2",
                     "float[] primvars:both_2"}));
    EXPECT_NE(layer.find("        float[] primvars:both (\n"
                         "            interpolation = \"uniform\"\n"),
              std::string::npos);
    EXPECT_NE(layer.find("        float[] primvars:both_2 (\n"
                         "            interpolation = \"vertex\"\n"),
              std::string::npos);
    EXPECT_EQ(sampleLines(layer, "float[] primvars:both_2"), Lines{"1: [2, 2],"});
}

TEST(UsdStrandSamples, IdsKeepTheirSixtyFourBits) {
    StrandSet strands;
    for (const uint64_t id :
         {uint64_t{0}, (uint64_t{1} << 63) - 1, uint64_t{1} << 63, ~uint64_t{0}})
        strands.addStrand(id, {{0, 0, 0}, {0, 1, 0}}, {}, {});
    const UsdTestFolder folder;
    const std::string layer = strandLayerOf(folder, {&strands});
    // The layer holds ids as signed int64, so from 2^63 on they appear negative with the same
    // bits: 2^63 is -9223372036854775808 and the id of all ones is -1.
    EXPECT_EQ(sampleLines(layer, "int64[] primvars:strandId"),
              Lines{"1: [0, 9223372036854775807, -9223372036854775808, -1],"});
}

TEST(UsdStrandSamples, StrandsHiddenByTheirInstancesAreInvisible) {
    StrandSet strands = rootedStrandsOf({2});
    auto instances = std::make_shared<InstanceSet>();
    instances->hideStrands = true;
    strands.instances = instances;
    const UsdTestFolder folder;
    EXPECT_NE(strandLayerOf(folder, {&strands})
                  .find("        uniform token wrap = \"nonperiodic\"\n"
                        "        token visibility = \"invisible\"\n"
                        "        int[] curveVertexCounts.timeSamples = {\n"),
              std::string::npos);
    // The strand set and the test share one InstanceSet, so changing the flag here reaches strands
    // without assigning it again.
    instances->hideStrands = false;
    const UsdTestFolder shown;
    // No copy is kept for the reader this time: it would have the same name as the invisible layer
    // and replace it.
    EXPECT_EQ(strandLayerOf(shown, {&strands}, {}, false).find("visibility"), std::string::npos);
}

} // namespace
} // namespace velloran
