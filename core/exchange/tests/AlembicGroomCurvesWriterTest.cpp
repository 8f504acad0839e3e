/*
 * Writes small grooms to Alembic archives at scratch paths, opens them again with the archive
 * reader and compares object names, attribute metadata and sample values. The writer is scoped to
 * an inner block wherever its file is read back, so it is destroyed before the archive is opened.
 * The strand sets are built from a list of point counts, one per curve, which is where the
 * expected array sizes come from. The last test reads nothing back: it drives writers through
 * forbidden call orders and compares error texts, with "no error" standing for a call that
 * succeeds.
 */
#include "OgawaBytes.h"
#include "curvesTestFiles.h"

#include "exchange/AlembicGroomCurvesWriter.h"

#include "exchange/AlembicError.h"
#include "exchange/CurveArrays.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

using abc::ogawatest::errorOf;
using abc::ogawatest::scratchPath;
using curvestest::childNames;
using curvestest::frameSeconds;
using curvestest::metaOf;
using curvestest::objectAt;
using curvestest::paramOf;
using curvestest::strandsOf;
using curvestest::valuesAt;

// Keeps the order in which the archive stores the properties, so callers can check the sequence
// and the last entry as well as presence.
std::vector<std::string> paramNames(const abc::CurvesReader& curves) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < curves.arbGeomParams().propertyCount(); ++i)
        names.push_back(curves.arbGeomParams().propertyHeader(i).name);
    return names;
}

TEST(AlembicGroomCurvesWriter, WritesStrandsAndGuidesWithTheGroomAttributes) {
    StrandSet strands = strandsOf({3, 2});
    // An id above 32 bits shows the split into two attributes: 5 * 2^32 + 7 must come back as low
    // 7 and high 5. Strand 0 keeps its small id, so its high half is 0.
    strands.ids.mutate(strands.arrayMutex)[1] = (uint64_t{5} << 32) + 7;
    strands.addPointChannel("iridescence", 1.5f);
    const StrandSet guides = strandsOf({4});
    ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    scalp.setCornerUvs({{0, 0}, {1, 0}, {0, 1}});
    // Strand 0 is rooted in face 0 with weights 1 and 0. The expected root UV is (1, 0), the UV of
    // the triangle's second corner, so the first weight belongs to that corner and not to the
    // first. Strand 1 keeps its root and must give (0, 0).
    strands.roots.mutate(strands.arrayMutex)[0] = {0, 1.0f, 0.0f};
    const std::string path = scratchPath("groom.abc");
    {
        AlembicGroomCurvesWriter writer(path, "hair", "body", 0.0, frameSeconds);
        writer.setIridescenceAsAO(true);
        writer.writeGroom(strands, &guides, &scalp);
        // The second frame repeats the first, so the sample count becomes 2 while the value checks
        // below hold for either sample.
        writer.writeGroom(strands, &guides, &scalp);
    }
    const abc::Archive archive(path);
    EXPECT_EQ(childNames(objectAt(archive, "hair")),
              (std::vector<std::string>{"strands", "guides"}));
    const abc::CurvesReader curves(objectAt(archive, "hair/strands"));
    EXPECT_EQ(curves.sampleCount(), 2u);
    // The scalp's UVs must appear as groom_root_uv alone, not as the curves' own UV property.
    EXPECT_FALSE(curves.uvs().valid());
    // The whole list is compared in order, so adding, dropping or moving an attribute in the
    // writer fails here.
    EXPECT_EQ(paramNames(curves),
              (std::vector<std::string>{
                  "groom_version_major", "groom_version_minor", "groom_group_name",
                  "groom_group_id", "groom_id", "velloran_strand_id_low", "velloran_strand_id_high",
                  "groom_width", "groom_root_uv", "groom_iridescence", "groom_ao"}));
    struct Param {
        std::string name;
        std::string podName;
        std::string scope;
        std::string interpretation;
    };
    // The scopes decide how many values an attribute holds: "con" has one for the object, "uni"
    // one per curve and "vtx" one per point. With curves of 3 and 2 points that makes 1, 2 and 5
    // values.
    for (const Param& p : {Param{"groom_version_major", "int32_t", "con", ""},
                           Param{"groom_group_name", "string", "con", ""},
                           Param{"groom_group_id", "int32_t", "uni", ""},
                           Param{"velloran_strand_id_low", "uint32_t", "uni", ""},
                           Param{"groom_width", "float32_t", "vtx", ""},
                           Param{"groom_root_uv", "float32_t", "uni", "vector"},
                           Param{"groom_ao", "float32_t", "vtx", ""}}) {
        const abc::GeomParam param = paramOf(curves, p.name);
        EXPECT_EQ(metaOf(param, "podName"), p.podName) << p.name;
        EXPECT_EQ(metaOf(param, "geoScope"), p.scope) << p.name;
        EXPECT_EQ(metaOf(param, "interpretation"), p.interpretation) << p.name;
    }
    EXPECT_EQ(valuesAt<int32_t>(paramOf(curves, "groom_version_major")), std::vector<int32_t>{1});
    EXPECT_EQ(valuesAt<int32_t>(paramOf(curves, "groom_version_minor")), std::vector<int32_t>{5});
    EXPECT_EQ(valuesAt<std::string>(paramOf(curves, "groom_group_name")),
              std::vector<std::string>{"body"});
    // groom_id is the curve's running number, unrelated to the strand ids checked next.
    EXPECT_EQ(valuesAt<int32_t>(paramOf(curves, "groom_id")), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(valuesAt<uint32_t>(paramOf(curves, "velloran_strand_id_low")),
              (std::vector<uint32_t>{100, 7}));
    EXPECT_EQ(valuesAt<uint32_t>(paramOf(curves, "velloran_strand_id_high")),
              (std::vector<uint32_t>{0, 5}));
    EXPECT_EQ(valuesAt<float>(paramOf(curves, "groom_width")), strands.widths.get());
    EXPECT_EQ(valuesAt<abc::V2f>(paramOf(curves, "groom_root_uv")),
              (std::vector<abc::V2f>{{1, 0}, {0, 0}}));
    // The iridescence channel holds 1.5 on all 3 + 2 points, and its copy in groom_ao is limited
    // to 1.
    EXPECT_EQ(valuesAt<float>(paramOf(curves, "groom_ao")), std::vector<float>(5, 1.0f));

    const abc::CurvesReader guideCurves(objectAt(archive, "hair/guides"));
    const std::vector<std::string> guideParams = paramNames(guideCurves);
    // Guides carry the marker attribute after the others and get no root UVs, even though the
    // scalp was passed for the same frame.
    EXPECT_EQ(guideParams.back(), "groom_guide");
    EXPECT_EQ(std::count(guideParams.begin(), guideParams.end(), "groom_root_uv"), 0);
    EXPECT_EQ(metaOf(paramOf(guideCurves, "groom_guide"), "geoScope"), "con");
    EXPECT_EQ(valuesAt<int32_t>(paramOf(guideCurves, "groom_guide")), std::vector<int32_t>{1});
}

TEST(AlembicGroomCurvesWriter, LookChannelsAreClampedRoundedOrMissing) {
    const float nan = std::nanf("");
    StrandSet strands = strandsOf({2, 2, 2, 2});
    // Roughness is limited to 0 to 1: 1.4 becomes 1, -0.5 becomes 0, and 0.5 passes unchanged.
    strands.addStrandChannel("roughness", 0.0f) = {1.4f, -0.5f, 0.5f, 0.0f};
    // Ids are stored as floats and rounded to int32: 2.5 gives 3 and -2.4 gives -2. NaN and 3e9,
    // which is beyond the int32 maximum of 2147483647, fall back to -1.
    strands.addStrandChannel("clumpId", 0.0f) = {2.5f, nan, 3e9f, -2.4f};
    // The same unusable values fall back to 0 for a group id, not to -1 as for a clump id.
    strands.addStrandChannel("groupId", 0.0f) = {2.4f, nan, 3e9f, 0.4f};
    for (const char* channel : {"colorR", "colorG", "colorB"})
        strands.addStrandChannel(channel, 0.0f) = {0.1f, 0.2f, 0.3f, 0.4f};
    const std::string path = scratchPath("look.abc");
    {
        AlembicGroomCurvesWriter writer(path, "hair", "hair", 0.0, frameSeconds);
        writer.writeGroom(strands);
        // No guides on the first frame: guides given later are ignored.
        writer.writeGroom(strands, &strands);
    }
    const abc::Archive archive(path);
    EXPECT_EQ(childNames(objectAt(archive, "hair")), std::vector<std::string>{"strands"});
    const abc::CurvesReader curves(objectAt(archive, "hair/strands"));
    EXPECT_EQ(valuesAt<float>(paramOf(curves, "groom_roughness")),
              (std::vector<float>{1.0f, 0.0f, 0.5f, 0.0f}));
    EXPECT_EQ(valuesAt<int32_t>(paramOf(curves, "groom_clump_id")),
              (std::vector<int32_t>{3, -1, -1, -2}));
    EXPECT_EQ(valuesAt<int32_t>(paramOf(curves, "groom_group_id")),
              (std::vector<int32_t>{2, 0, 0, 0}));
    // Curve colours spread over their points, as "vector" values.
    const std::vector<Vec3f> curveColors =
        CurveArrays(strands, nullptr, CurveArrays::visibleColorsFlag).strandColors;
    const abc::GeomParam colors = paramOf(curves, "groom_color");
    EXPECT_EQ(metaOf(colors, "interpretation"), "vector");
    EXPECT_EQ(metaOf(colors, "geoScope"), "vtx");
    const std::vector<Vec3f> pointColors = valuesAt<Vec3f>(colors);
    // Four curves of two points give eight colours. The size is asserted because the loop indexes
    // up to 7; k / 2 maps a point to its curve, so points 4 and 5 both expect curve 2's colour.
    ASSERT_EQ(pointColors.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(pointColors[k], curveColors[k / 2]) << k;
    // Without an iridescence channel both attributes are left out instead of being written with a
    // default.
    EXPECT_FALSE(paramOf(curves, "groom_ao").valid());
    EXPECT_FALSE(paramOf(curves, "groom_iridescence").valid());
}

TEST(AlembicGroomCurvesWriter, GroupsNumberTheirCurvesOnAndNameTheirObjects) {
    const StrandSet ten = strandsOf(std::vector<uint64_t>(10, 2));
    const StrandSet five = strandsOf(std::vector<uint64_t>(5, 2));
    const StrandSet guides = strandsOf({3});
    const std::string path = scratchPath("groups.abc");
    {
        AlembicGroomCurvesWriter writer(path, "hair", "hair", 0.0, frameSeconds);
        // Both groups are called "wing". The second one's object gets a suffix to keep the names
        // apart, while its groom_group_name attribute still reads "wing".
        writer.writeGroomGroups({{1, "wing", &ten, &guides}, {2, "wing", &five, nullptr}});
        // Later frames match the groups by id; a missing one is written empty.
        writer.writeGroomGroups({{2, "other", &ten, nullptr}});
    }
    const abc::Archive archive(path);
    EXPECT_EQ(childNames(objectAt(archive, "hair")),
              (std::vector<std::string>{"strands_wing", "guides_wing", "strands_wing_2"}));
    const abc::CurvesReader second(objectAt(archive, "hair/strands_wing_2"));
    // Numbering runs on across the groups of one frame: the first group takes 0 to 9, so the
    // second starts at 10.
    EXPECT_EQ(valuesAt<int32_t>(paramOf(second, "groom_id"), 0),
              (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(valuesAt<int32_t>(paramOf(second, "groom_group_id"), 0), std::vector<int32_t>(5, 2));
    EXPECT_EQ(valuesAt<std::string>(paramOf(second, "groom_group_name"), 0),
              std::vector<std::string>{"wing"});
    // In the second frame group 1 has no curves, so group 2 starts at 0. Its ten strands and the
    // new name "other" still go to the object that the first frame made for id 2.
    EXPECT_EQ(valuesAt<int32_t>(paramOf(second, "groom_id"), 1),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const abc::CurvesReader first(objectAt(archive, "hair/strands_wing"));
    // The absent group still receives a sample, with no curves in it, which keeps its sample index
    // in step with the frames.
    EXPECT_TRUE(first.read(abc::SampleSelector::atIndex(1)).vertexCounts.empty());

    const std::string single = scratchPath("single.abc");
    {
        AlembicGroomCurvesWriter writer(single, "hair", "hair", 0.0, frameSeconds);
        // With a single group the objects take the plain names, without "body" in them.
        writer.writeGroomGroups({{4, "body", &ten, &guides}});
    }
    EXPECT_EQ(childNames(objectAt(abc::Archive(single), "hair")),
              (std::vector<std::string>{"strands", "guides"}));
}

TEST(AlembicGroomCurvesWriter, TheKindOfFramesAndTheLifecycleAreEnforced) {
    const StrandSet strands = strandsOf({2});
    AlembicGroomCurvesWriter groups(scratchPath("groups.abc"), "hair", "hair", 0.0, frameSeconds);
    // Ids must be unique within a frame because later frames are matched by them. The refused call
    // leaves the writer usable: the next line writes id 3 successfully.
    EXPECT_EQ(
        errorOf([&] {
            groups.writeGroomGroups({{3, "a", &strands, nullptr}, {3, "b", &strands, nullptr}});
        }),
        "two groups with the id 3");
    groups.writeGroomGroups({{3, "a", &strands, nullptr}});
    // The first frame written settles whether the archive holds groups, and the other kind of call
    // is refused from then on.
    EXPECT_EQ(errorOf([&] { groups.writeGroom(strands); }), "the groom was written in groups");
    groups.close();
    // A second close does nothing. After closing, the closed state is reported ahead of the
    // mismatch in kind, which the same call reported before.
    EXPECT_EQ(errorOf([&] { groups.close(); }), "no error");
    EXPECT_EQ(errorOf([&] { groups.writeGroom(strands); }), "writer is closed");

    AlembicGroomCurvesWriter plain(scratchPath("plain.abc"), "hair", "hair", 0.0, frameSeconds);
    plain.writeGroom(strands);
    EXPECT_EQ(errorOf([&] {
                  plain.writeGroomGroups({{1, "a", &strands, nullptr}});
              }),
              "the groom was written without groups");
    const std::string bad = scratchPath("bad.abc");
    // A negative frame length makes construction fail. Searching with rfind from position 0 tests
    // only for the prefix, so the reason after the colon may vary.
    EXPECT_EQ(errorOf([&] {
                  AlembicGroomCurvesWriter(bad, "hair", "hair", 0.0, -1.0);
              }).rfind("cannot create '" + bad + "': ", 0),
              0u);
}

} // namespace
} // namespace velloran
