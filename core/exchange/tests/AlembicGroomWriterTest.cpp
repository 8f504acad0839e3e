/*
 * Covers the option checks and the layouts of AlembicGroomWriter, mostly by writing tiny strand
 * sets and examining the summaries that objects() returns after the first frame. Engine 1 gives
 * the plain layout, with a transform and a shape per group, while the engine left at its default
 * gives the groom layout with strands and guides objects. Strand channels such as groupId,
 * featherId and isShaft steer the grouping and the treatment of feathers. Where the curves
 * themselves matter, the writer is closed and its block left before the archive is read.
 */
#include "OgawaBytes.h"
#include "curvesTestFiles.h"

#include "exchange/AlembicGroomWriter.h"

#include "exchange/AlembicError.h"
#include "strands/FeatherLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

using abc::ogawatest::errorOf;
using abc::ogawatest::scratchPath;
using curvestest::childNames;
using curvestest::frameSeconds;
using curvestest::objectAt;
using curvestest::paramOf;
using curvestest::strandsOf;
using curvestest::valuesAt;

// check() returns an empty string for usable options and otherwise a single message, so the order
// of its rules is part of what is tested.
TEST(AlembicGroomOptions, CheckReportsTheFirstRuleBroken) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const std::string density = "the barb density must be above 0 and at most 1";
    struct Case {
        float barbDensity = 1.0f;
        float barbWidthScale = 1.0f;
        float scale = 1.0f;
        uint64_t points = 0;
        uint64_t barbPoints = 0;
        std::string message;
    };
    // Rows are positional: density, width scale, scale, points, barb points, message. The row with
    // both density 0 and scale 0 expects the density message, which fixes that rule as the earlier
    // one. The NaN row needs a range test that NaN cannot pass. The values 1, 4096 and 4097 probe
    // the edges of the point range.
    const Case cases[] = {
        {1, 1, 1, 0, 0, ""},
        {0, 1, 1, 0, 0, density},
        {1.5f, 1, 1, 0, 0, density},
        {nan, 1, 1, 0, 0, density},
        {0, 1, 0, 0, 0, density},
        {1, 0, 1, 0, 0, "the barb width scale must be positive"},
        {1, 1, 0, 0, 0, "the scale must be positive"},
        {1, 1, inf, 0, 0, ""},
        {1, 1, 1, 1, 0, "points per strand must be 0 or 2 to 4096"},
        {1, 1, 1, 4097, 0, "points per strand must be 0 or 2 to 4096"},
        {1, 1, 1, 4096, 0, ""},
        {1, 1, 1, 0, 1, "barb points must be 0 or 2 to 4096"},
    };
    for (const Case& c : cases) {
        AlembicGroomOptions options;
        options.barbDensity = c.barbDensity;
        options.barbWidthScale = c.barbWidthScale;
        options.scale = c.scale;
        options.pointsPerStrand = c.points;
        options.barbPoints = c.barbPoints;
        EXPECT_EQ(options.check(), c.message)
            << c.barbDensity << " " << c.barbWidthScale << " " << c.scale << " " << c.points;
    }
}

TEST(AlembicGroomWriter, BadOptionsAndAnInfiniteScaleFailByEngine) {
    const std::string path = scratchPath("bad.abc");
    AlembicGroomOptions dense;
    dense.barbDensity = 0.0f;
    // Options that break a rule are refused by the constructor with std::invalid_argument, before
    // any frame is written.
    EXPECT_THROW(AlembicGroomWriter(path, "hair", 0.0, frameSeconds, dense), std::invalid_argument);
    AlembicGroomOptions infinite;
    infinite.scale = std::numeric_limits<float>::infinity();
    infinite.engine = 1;
    // An infinite scale is judged by engine: 1 refuses it with the message used for a scale of 0,
    // whereas 0 constructs without an error.
    EXPECT_EQ(errorOf([&] { AlembicGroomWriter(path, "hair", 0.0, frameSeconds, infinite); }),
              "the scale must be positive");
    infinite.engine = 0;
    EXPECT_EQ(errorOf([&] { AlembicGroomWriter(path, "hair", 0.0, frameSeconds, infinite); }),
              "no error");
}

// Strands whose "groupId" is `ids[s]` for strand s, two points each.
StrandSet groupedStrands(const std::vector<float>& ids) {
    StrandSet strands = strandsOf(std::vector<uint64_t>(ids.size(), 2));
    strands.addStrandChannel("groupId", 0.0f) = ids;
    return strands;
}

TEST(AlembicGroomWriter, PlainLayoutSplitsLargeGroups) {
    const StrandSet strands = groupedStrands(std::vector<float>(150000, 2.0f));
    struct Case {
        uint64_t limit;
        std::vector<std::string> paths;
        uint64_t strandsEach;
    };
    // A group over the limit is cut into as few parts as fit and shared out evenly: 150000 / 64000
    // rounds up to 3 parts of 50000, not 64000, 64000 and 22000. A limit of 0 turns splitting off,
    // and the only group left is then written directly under the root as hairShape.
    const Case cases[] = {
        {64000,
         {"/hair/group2_0/group2_0Shape", "/hair/group2_1/group2_1Shape",
          "/hair/group2_2/group2_2Shape"},
         50000},
        {0, {"/hair/hairShape"}, 150000},
    };
    for (const Case& c : cases) {
        AlembicGroomOptions options;
        options.engine = 1;
        options.groupChannel = "groupId";
        options.maxGroupStrands = c.limit;
        AlembicGroomWriter writer(scratchPath("split.abc"), "hair", 0.0, frameSeconds, options);
        writer.writeFrame(strands);
        // The sizes must agree before the loop below indexes objects() by the expected paths.
        ASSERT_EQ(writer.objects().size(), c.paths.size()) << c.limit;
        for (std::size_t i = 0; i < c.paths.size(); ++i) {
            EXPECT_EQ(writer.objects()[i].objectPath, c.paths[i]);
            EXPECT_EQ(writer.objects()[i].strandCount, c.strandsEach);
            // Every part keeps the id of the group it was cut from; only the path tells the parts
            // apart.
            EXPECT_EQ(writer.objects()[i].groupId, 2);
            EXPECT_EQ(writer.objects()[i].minPoints, 2u);
            EXPECT_EQ(writer.objects()[i].maxPoints, 2u);
        }
        // Both cases write to the same scratch path, so this writer is closed before the next one
        // opens it.
        writer.close();
    }
}

// A feather: a 3-point shaft and two 2-point barbs (featherId 0), then a 4-point hair.
StrandSet featherAndHair() {
    StrandSet strands = strandsOf({3, 2, 2, 4});
    // The hair has featherId -1, which keeps it out of feather 0, and isShaft singles out the
    // first strand. Leaving shafts out therefore reduces the four strands to three.
    strands.addStrandChannel("featherId", -1.0f) = {0, 0, 0, -1};
    strands.addStrandChannel("isShaft", 0.0f) = {1, 0, 0, 0};
    return strands;
}

TEST(AlembicGroomWriter, ShaftsAreKeptOrLeftOut) {
    StrandSet withRachis = featherAndHair();
    auto layer = std::make_shared<FeatherLayer>();
    // One sample is enough to make the layer count as having a rachis; its contents are left at
    // their defaults.
    layer->rachisSamples.resize(1);
    withRachis.feathers.push_back(layer);
    struct Case {
        bool shaftsChosen;
        bool keepShafts;
        bool rachis;
        uint64_t strands;
    };
    // When shaftsChosen is set, keepShafts decides, even if a rachis is present. When it is not
    // set, keepShafts is ignored and shafts are dropped only if the set has rachis samples, as the
    // first two cases show with 4 and 3 strands.
    for (const Case& c : {Case{false, false, false, 4}, Case{false, false, true, 3},
                          Case{true, false, false, 3}, Case{true, true, true, 4}}) {
        AlembicGroomOptions options;
        options.engine = 1;
        options.shaftsChosen = c.shaftsChosen;
        options.keepShafts = c.keepShafts;
        // The expected count doubles as the expected answer: 3 strands means that the shaft was
        // stripped.
        EXPECT_EQ(options.stripsShafts(c.rachis ? withRachis : featherAndHair()), c.strands == 3);
        AlembicGroomWriter writer(scratchPath("shafts.abc"), "hair", 0.0, frameSeconds, options);
        writer.writeFrame(c.rachis ? withRachis : featherAndHair());
        ASSERT_EQ(writer.objects().size(), 1u);
        EXPECT_EQ(writer.objects()[0].strandCount, c.strands)
            << c.shaftsChosen << c.keepShafts << c.rachis;
        // The object counts as barbs in every case, whether or not the shaft stays and although a
        // hair shares it.
        EXPECT_TRUE(writer.objects()[0].barbs);
    }
}

TEST(AlembicGroomWriter, PlainGroupsResampleFeatherGroupsToTheBarbPoints) {
    StrandSet strands = featherAndHair();
    // The feather's three strands form group 3 and the hair forms group 0. The objects come out
    // with the hair first, although the feather's strands precede it in the set.
    strands.addStrandChannel("groupId", 0.0f) = {3, 3, 3, 0};
    AlembicGroomOptions options;
    options.engine = 1;
    options.groupChannel = "groupId";
    // The two counts differ so that each group shows which one it used: 6 for the hair, 4 for the
    // group with feathers.
    options.pointsPerStrand = 6;
    options.barbPoints = 4;
    const std::string path = scratchPath("barbPoints.abc");
    {
        AlembicGroomWriter writer(path, "hair", 0.0, frameSeconds, options);
        writer.writeFrame(strands);
        // Later frames leave the summaries as the first left them.
        writer.writeFrame(strandsOf({2}));
        ASSERT_EQ(writer.objects().size(), 2u);
        EXPECT_EQ(writer.objects()[0].groupName, "hair");
        EXPECT_EQ(writer.objects()[0].pointsPerStrand, 6u);
        EXPECT_EQ(writer.objects()[1].groupName, "group3");
        EXPECT_EQ(writer.objects()[1].pointsPerStrand, 4u);
        // The shaft is still counted, since no choice was made and the set has no rachis.
        EXPECT_EQ(writer.objects()[1].strandCount, 3u);
        writer.close();
    }
    const abc::Archive archive(path);
    const abc::CurvesReader feathers(objectAt(archive, "hair/group3/group3Shape"));
    // Curves of 3, 2 and 2 points all come back with 4. Sample 0 is read because the second frame
    // held other strands.
    EXPECT_EQ(feathers.read(abc::SampleSelector::atIndex(0)).vertexCounts,
              (std::vector<int32_t>{4, 4, 4}));
    // The Unity form writes UVs per point and repairs root widths; no scalp, so no UVs here.
    EXPECT_FALSE(feathers.uvs().valid());
}

TEST(AlembicGroomWriter, GroomLayoutGivesGuidesToTheFirstPlainGroupAndShaftsToFeathers) {
    StrandSet strands = featherAndHair();
    strands.addStrandChannel("groupId", 0.0f) = {3, 3, 3, 0};
    const StrandSet guides = strandsOf({5});
    AlembicGroomOptions options;
    options.groupChannel = "groupId";
    // Together with the stripping below, this moves the shaft from the strands of group3 to its
    // guides.
    options.featherGuides = true;
    options.shaftsChosen = true; // shafts left out of the strands
    const std::string path = scratchPath("groomGroups.abc");
    {
        AlembicGroomWriter writer(path, "hair", 0.0, frameSeconds, options);
        writer.writeFrame(strands, &guides);
        ASSERT_EQ(writer.objects().size(), 2u);
        EXPECT_EQ(writer.objects()[0].objectPath, "");
        // Two barbs remain of the feather's three strands.
        EXPECT_EQ(writer.objects()[1].strandCount, 2u);
        writer.close();
    }
    const abc::Archive archive(path);
    EXPECT_EQ(childNames(objectAt(archive, "hair")),
              (std::vector<std::string>{"strands_hair", "guides_hair", "strands_group3",
                                        "guides_group3"}));
    const abc::CurvesReader shafts(objectAt(archive, "hair/guides_group3"));
    // The only guide of group3 has the shaft's 3 points, while the 5-point guide passed to
    // writeFrame is not among them.
    EXPECT_EQ(shafts.read(abc::SampleSelector::atIndex(0)).vertexCounts, std::vector<int32_t>{3});
    const abc::CurvesReader hairGuides(objectAt(archive, "hair/guides_hair"));
    EXPECT_EQ(valuesAt<int32_t>(paramOf(hairGuides, "groom_guide")), std::vector<int32_t>{1});
}

TEST(AlembicGroomWriter, AFailedFirstFrameRecordsNoSummaries) {
    AlembicGroomOptions options;
    options.engine = 1;
    options.groupChannel = "layer";
    StrandSet strands = strandsOf({2, 2});
    // The two strands carry different ids in the grouping channel, so the frame needs two groups,
    // each named by its feather layer.
    strands.addStrandChannel("layer", 0.0f) = {1, 2};
    // Two feather layers of one name make two groups of one name.
    for (const int32_t id : {1, 2}) {
        auto layer = std::make_shared<FeatherLayer>();
        layer->groupId = id;
        layer->groupName = "wing";
        strands.feathers.push_back(layer);
    }
    AlembicGroomWriter writer(scratchPath("failed.abc"), "hair", 0.0, frameSeconds, options);
    // This layout refuses groups that share a name. The error must come before any summary is
    // recorded, or the retry below would start from stale entries.
    EXPECT_EQ(errorOf([&] { writer.writeFrame(strands); }), "two groups named 'wing'");
    EXPECT_TRUE(writer.objects().empty());
    // With the channel added anew at 0, both strands fall into one group and no names collide. The
    // same writer then accepts the frame as its first, which shows that the failure left it
    // usable.
    strands.addStrandChannel("layer", 0.0f);
    writer.writeFrame(strands);
    EXPECT_EQ(writer.objects().size(), 1u);
    writer.close();
    // The strands are the ones just written without trouble, so closing is the only reason for
    // this error.
    EXPECT_EQ(errorOf([&] { writer.writeFrame(strands); }), "writer is closed");
}

} // namespace
} // namespace velloran
