/*
 * Checks how a parameter is read as a value over roots, strands and points, whether it holds a
 * number, a map or a field bound to it. Construction looks up the map's source on the scalp and
 * the guides and throws a GraphError naming the parameter if that fails. Validating then ties the
 * field to a strand set, which is when attributes and expressions find their channels, so the
 * tests validate before they query strands. Fields without strands are read by root location,
 * where a refined scalp needs the location carried over from the cage.
 */
#include "graph/ScalarField.h"
#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "graph/tests/mapFixtures.h"
#include "guides/GuideSet.h"
#include "images/Texture.h"
#include "images/loadTexture.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdividedSurface.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/subdivideScalp.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace velloran {
namespace {

// A field of the strand index, varying along strands by a tenth per point.
class IndexField final : public FieldValue {
public:
    // Returns the face number, so a test can tell from the value which face was looked up.
    float atRoot(const StrandRoot& root) const override { return static_cast<float>(root.face); }
    float atStrand(const StrandSet&, uint64_t strand) const override {
        return static_cast<float>(strand);
    }
    float atPoint(const StrandSet&, uint64_t strand, uint64_t point) const override {
        return static_cast<float>(strand) + 0.1f * static_cast<float>(point);
    }
    bool perPoint() const override { return true; }
    // A declared upper bound, not one computed from a set; the scaled maximum in the tests derives
    // from it.
    float maxValue() const override { return 2.0f; }
};

// For strand 1, point 2 the field gives 1 + 0.1 x 2 = 1.2. A stored 0.5 halves that to 0.6 and the
// maximum from 2 to 1. A stored map supplies no number, so the bound field replaces it and is read
// unscaled.
TEST(ScalarField, ABoundFieldIsScaledByTheNumberUnlessAMapIsStored) {
    const StrandSet strands = testkit::indexedStrands({2, 3});
    struct Case {
        const char* what;
        ParamValue stored;
        bool bind;
        float atStrand1;
        float atPoint12;
        float maxValue;
        bool perPoint;
    };
    const Case cases[] = {
        {"constant clamped", 1.5, false, 1.0f, 1.0f, 1.0f, false},
        {"field times 0.5", 0.5, true, 0.5f, 0.5f * 1.2f, 1.0f, true},
        {"field over a map", MapRef{}, true, 1.0f, 1.2f, 2.0f, true},
    };
    for (const Case& c : cases) {
        ParamSet params;
        // The limits clamp the stored 1.5 to 1.0 in the first case.
        params.limits = std::make_shared<const std::map<std::string, ParamSet::Limits>>(
            std::map<std::string, ParamSet::Limits>{{"amount", {0.0, 1.0}}});
        params.set("amount", c.stored);
        if (c.bind)
            params.setField("amount", std::make_shared<const IndexField>());
        ScalarField field(params, "amount", nullptr, nullptr);
        field.validate(strands);
        // A plain number is not mapped, whereas a bound field is, whatever value is stored beside
        // it.
        EXPECT_EQ(field.mapped, c.bind) << c.what;
        EXPECT_EQ(field.atStrand(strands, 1), c.atStrand1) << c.what;
        EXPECT_EQ(field.atPoint(strands, 1, 2), c.atPoint12) << c.what;
        EXPECT_EQ(field.maxValue(), c.maxValue) << c.what;
        EXPECT_EQ(field.perPoint(), c.perPoint) << c.what;
    }
}

// The location is given on the cage. A field built on the refined mesh must first carry it to the
// refined face and then read there, while one built on the cage reads it directly.
TEST(ScalarField, ReadsABoundFieldAtACageLocationOnTheRefinedScalp) {
    const auto cage = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    const auto refined = subdivideScalp(cage, 2);
    // Holds a plain pointer, so refined has to stay alive as long as the surface is used.
    const SubdividedSurface surface(refined.get());
    // Fatal on purpose: the loop below dereferences the plan.
    ASSERT_NE(surface.plan, nullptr);
    ParamSet params;
    params.set("amount", 0.5);
    params.setField("amount", std::make_shared<const IndexField>());
    const ScalarField onRefined(params, "amount", refined.get(), nullptr);
    const ScalarField onCage(params, "amount", cage.get(), nullptr);
    // The two fields built above keep their binding and their scale of 0.5; changing the
    // parameters affects just the field built afterwards.
    params.clearBindings();
    params.set("amount", 0.25);
    const ScalarField constant(params, "amount", refined.get(), nullptr);
    for (const StrandRoot location : {StrandRoot{1, 0.7f, 0.2f}, StrandRoot{0, 0.1f, 0.1f}}) {
        const StrandRoot carried = surface.plan->refinedLocation(location);
        EXPECT_EQ(onRefined.atMappedRoot(location), 0.5f * static_cast<float>(carried.face));
        EXPECT_EQ(onCage.atMappedRoot(location), 0.5f * static_cast<float>(location.face));
        EXPECT_EQ(constant.atMappedRoot(location), 0.25f);
    }
    // Guards the loop: if the carried face had the same number as the cage face, skipping the
    // conversion would go unnoticed.
    EXPECT_NE(onRefined.atMappedRoot({1, 0.7f, 0.2f}), onCage.atMappedRoot({1, 0.7f, 0.2f}));
}

MapRef mapOf(MapSource kind, std::string source, int component = 0, float min = 0.0f,
             float max = 1.0f) {
    // Min and max are the values given for a sample of 0 and of 1, so the defaults pass the sample
    // through.
    MapRef map;
    map.kind = kind;
    map.source = std::move(source);
    map.component = component;
    map.min = min;
    map.max = max;
    return map;
}

ParamSet paramsWith(const std::string& name, const ParamValue& value) {
    ParamSet params;
    params.set(name, value);
    return params;
}

// The message of constructing the field, or "" when it builds.
std::string constructionError(const ParamSet& params, const ScalpMesh* scalp,
                              const GuideSet* guides) {
    // The parameter is "len" throughout, and the messages expected by the tests repeat that name.
    try {
        ScalarField field(params, "len", scalp, guides);
    } catch (const GraphError& e) {
        return e.what();
    }
    return "";
}

// Takes the field by mutable reference because validating changes it. An empty result means that
// it passed, and the same field can be queried or validated again.
std::string validationError(ScalarField& field, const StrandSet& strands) {
    try {
        field.validate(strands);
    } catch (const GraphError& e) {
        return e.what();
    }
    return "";
}

// One guide per root, the first values carrying the layer.
GuideSet guidesAt(const ScalpMesh& scalp, const std::vector<StrandRoot>& roots,
                  const std::string& layer, const std::vector<float>& values) {
    GuideSet guides;
    // Guide ids start at 1. Each guide is a straight segment of length 1 along z from its root.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const Vec3f root = scalp.positionAt(roots[i]);
        Guide& guide = guides.addGuide(i + 1, {root, root + Vec3f{0, 0, 1}});
        guide.root = roots[i];
        // A shorter list of values leaves the remaining guides without the layer.
        if (i < values.size())
            guide.attributes[layer] = values[i];
    }
    return guides;
}

// Asking for a name that was never set is not an error: the field builds and reads as a constant
// zero.
TEST(ScalarField, AnAbsentParameterIsZeroAndUnmapped) {
    const ParamSet empty;
    const ScalarField absent(empty, "amount", nullptr, nullptr);
    EXPECT_EQ(absent.constant, 0.0f);
    EXPECT_FALSE(absent.mapped);
    EXPECT_EQ(absent.atRoot(StrandRoot{}), 0.0f);
    EXPECT_EQ(absent.maxValue(), 0.0f);
    EXPECT_TRUE(absent.isStrandLocal());
}

// The result is min + (max - min) x channel. With min 2 and max 1, green has a red of 0 and gives
// 2, and white gives 1. The reported maximum is the larger end, here min.
TEST(ScalarField, ColourSetsPickAChannelThroughMinAndMax) {
    const auto scalp = testkit::uvScalp();
    struct Case {
        const char* what;
        int component;
        float min, max;
        float onGreen, onWhite, maxValue;
    };
    const Case cases[] = {
        {"red inverted", 0, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f},
        {"green", 1, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {"luminance", 4, 0.0f, 1.0f, 0.7152f, 1.0f, 1.0f},
        {"channel 7 gives min", 7, 0.25f, 1.0f, 0.25f, 0.25f, 1.0f},
    };
    // Face 0 is green and face 1 is white. Channel 4 is the luminance, where pure green weighs
    // 0.7152. Channel 7 does not exist and samples as 0, which gives min, though the reported
    // maximum stays at 1.
    for (const Case& c : cases) {
        const ParamSet params =
            paramsWith("len", mapOf(MapSource::colorSet, "c", c.component, c.min, c.max));
        const ScalarField field(params, "len", scalp.get(), nullptr);
        EXPECT_TRUE(field.mapped) << c.what;
        EXPECT_FLOAT_EQ(field.atRoot({0, 0.2f, 0.2f}), c.onGreen) << c.what;
        EXPECT_FLOAT_EQ(field.atRoot({1, 0.2f, 0.2f}), c.onWhite) << c.what;
        EXPECT_EQ(field.maxValue(), c.maxValue) << c.what;
        EXPECT_FALSE(field.readsChannels()) << c.what;
        EXPECT_FALSE(field.perPoint()) << c.what;
    }
}

// The copy shares the source but has its own channel number, so one map can be read per channel
// without being looked up again by the caller.
TEST(ScalarField, AChannelCopyReadsItsOwnChannelAndLeavesTheOriginal) {
    const auto scalp = testkit::uvScalp();
    const ScalarField green(paramsWith("len", mapOf(MapSource::colorSet, "c", 1)), "len",
                            scalp.get(), nullptr);
    const StrandRoot onGreen{0, 0.2f, 0.2f};
    EXPECT_EQ(green.withChannel(0).atRoot(onGreen), 0.0f) << "red";
    EXPECT_FLOAT_EQ(green.withChannel(4).atRoot(onGreen), 0.7152f) << "luminance";
    EXPECT_EQ(green.atRoot(onGreen), 1.0f) << "the original still reads green";
}

TEST(ScalarField, TexturesSampleTheScalpUvsAndRefinedRootsAreCarriedOntoTheScalp) {
    const testkit::TexturePicture picture;
    // Loaded separately as the reference: the expected values are sampled from it at the scalp's
    // own UVs, index 1 being the channel chosen in the map.
    const auto texture = loadTexture(picture.path());
    const auto scalp = testkit::uvScalp();
    const ParamSet params = paramsWith("len", mapOf(MapSource::texture, picture.path(), 1));
    ScalarField field(params, "len", scalp.get(), nullptr);
    for (const StrandRoot root : {StrandRoot{0, 0.3f, 0.1f}, StrandRoot{1, 0.6f, 0.2f}}) {
        const ScalpMesh::Uv uv = scalp->uvAt(root);
        EXPECT_EQ(field.atRoot(root), texture->sample(uv[0], uv[1])[1]);
    }
    StrandSet strands = testkit::indexedStrands({2, 2});
    field.validate(strands);
    // A texture map depends on the root alone, so a point further along the strand reads the same
    // value as its root.
    EXPECT_EQ(field.atPoint(strands, 1, 1), field.atRoot(strands.roots.get()[1]));

    const auto refined = subdivideScalp(scalp, 1);
    const SubdividedSurface surface(refined.get());
    ASSERT_NE(surface.plan, nullptr);
    // A texture map cannot be built on a scalp without UVs, so the refined mesh must have kept
    // them.
    ASSERT_FALSE(refined->cornerUvs().empty());
    const ScalarField onRefined(params, "len", refined.get(), nullptr);
    const StrandRoot placed{1, 0.3f, 0.6f};
    // The expected sample uses the refined mesh's UV at the carried location, not the cage's UV at
    // the placed one.
    const StrandRoot carried = surface.plan->refinedLocation(placed);
    const ScalpMesh::Uv uv = refined->uvAt(carried);
    EXPECT_EQ(onRefined.atMappedRoot(placed), texture->sample(uv[0], uv[1])[1]);
}

TEST(ScalarField, GuideLayersBlendTheNearestGuides) {
    // Weights are the inverse squared distances: 1 and 2 units away give 1 and 1/4, hence (1 x 1 +
    // 0 x 1/4) / 1.25 = 0.8. At distance zero that weight would be infinite, so the guide's own
    // value is returned.
    ScalarField::GuideSampler sampler;
    sampler.positions = {{1, 0, 0}, {2, 0, 0}};
    sampler.values = {1.0f, 0.0f};
    // The index is built from the positions, so they have to be filled in before it.
    sampler.index = PointIndex(sampler.positions);
    EXPECT_FLOAT_EQ(sampler.valueAt({0, 0, 0}), 0.8f) << "weights 1 and 1/4";
    EXPECT_EQ(sampler.valueAt({2, 0, 0}), 0.0f) << "an exact hit";
    // An empty sampler answers 0 and does not divide by a weight sum of zero.
    EXPECT_EQ(ScalarField::GuideSampler{}.valueAt({0, 0, 0}), 0.0f);

    const auto scalp = testkit::uvScalp();
    // The two guides stand on corners of face 0. The query hits the first exactly, and its value
    // of 3 is not clamped to 1, which is why the result of 4 lies above the map's max.
    const GuideSet guides = guidesAt(*scalp, {{0, 0, 0}, {0, 1, 0}}, "g", {3.0f, 5.0f});
    const ScalarField field(paramsWith("len", mapOf(MapSource::guide, "g", 0, 1.0f, 2.0f)), "len",
                            scalp.get(), &guides);
    EXPECT_EQ(field.atRoot({0, 0, 0}), 4.0f) << "1 + (2 - 1) x 3 at the first guide's root";
    EXPECT_EQ(field.source(), MapSource::guide);

    GuideSet withoutPoints = guides;
    for (Guide& guide : withoutPoints.guides)
        guide.points.clear();
    // No guide has the layer "x", but guides without points do not count, so this builds. The
    // sample is 0 and the result is min.
    const ScalarField empty(paramsWith("len", mapOf(MapSource::guide, "x", 0, 0.5f, 2.0f)), "len",
                            scalp.get(), &withoutPoints);
    EXPECT_EQ(empty.atRoot({0, 0.5f, 0.5f}), 0.5f) << "no guide with points: min";
}

// The guide layer is looked up first. If no guide has it, or there are no guides, a colour set of
// the same name takes over, and source() reports what is really read.
TEST(ScalarField, AGuideLayerNoGuideCarriesFallsBackToAColourSetOfItsName) {
    const auto scalp = testkit::uvScalp();
    const GuideSet guides = guidesAt(*scalp, {{0, 0, 0}}, "other", {1.0f});
    // The component applies to the colour set after the fallback: channel 1 is green, so the green
    // face reads 1.
    const ParamSet named = paramsWith("len", mapOf(MapSource::guide, "c", 1));
    const ScalarField field(named, "len", scalp.get(), &guides);
    EXPECT_EQ(field.source(), MapSource::colorSet);
    EXPECT_EQ(field.atRoot({0, 0.2f, 0.2f}), 1.0f);
    const ScalarField noGuides(named, "len", scalp.get(), nullptr);
    EXPECT_EQ(noGuides.source(), MapSource::colorSet);
    // Guides are present, but neither they nor the scalp know "g", so construction already fails.
    EXPECT_EQ(
        constructionError(paramsWith("len", mapOf(MapSource::guide, "g")), scalp.get(), &guides),
        "param 'len': no guide carries the layer 'g'");
}

TEST(ScalarField, AttributesReadStrandChannelsOrSampleTheGuidesAtTheRoots) {
    const auto scalp = testkit::uvScalp();
    // Point values lie one strand after another: strand 0 has entries 0 and 1, strand 1 has 2 to
    // 4, and strand 2 has none.
    StrandSet strands = testkit::indexedStrands({2, 3, 0});
    std::vector<float>& along = strands.addPointChannel("a", 0.75f);
    for (std::size_t k = 0; k < along.size(); ++k)
        along[k] = 0.1f * static_cast<float>(k);
    // A range of 0 to 10 multiplies the channel by ten: entry 4 holds 0.4 and reads 4, entry 2
    // holds 0.2 and reads 2, and the default 0.75 reads 7.5.
    const ParamSet params = paramsWith("len", mapOf(MapSource::attribute, "a", 0, 0.0f, 10.0f));

    ScalarField field(params, "len", scalp.get(), nullptr);
    field.validate(strands);
    EXPECT_TRUE(field.perPoint());
    EXPECT_TRUE(field.readsChannels());
    EXPECT_FLOAT_EQ(field.atPoint(strands, 1, 2), 4.0f) << "point 4 of the set";
    EXPECT_FLOAT_EQ(field.atStrand(strands, 1), 2.0f) << "the strand's first point";
    EXPECT_FLOAT_EQ(field.atStrand(strands, 2), 7.5f) << "no points: the channel's default";

    StrandSet plain = testkit::indexedStrands({2, 3, 0});
    // Construction accepts the unknown attribute, because its channel can be looked for only once
    // strands are there; validating reports it.
    ScalarField missing(params, "len", scalp.get(), nullptr);
    EXPECT_EQ(validationError(missing, plain), "param 'len': strands have no attribute 'a'");

    const GuideSet guides = guidesAt(*scalp, {{0, 0, 0}}, "a", {0.5f});
    // With guides at hand a missing channel falls back to their layer: 0.5 x 10 = 5. It is sampled
    // at the root, so the field no longer varies along the strand.
    ScalarField sampled(params, "len", scalp.get(), &guides);
    EXPECT_EQ(validationError(sampled, plain), "");
    EXPECT_FLOAT_EQ(sampled.atStrand(plain, 0), 5.0f) << "one guide everywhere";
    EXPECT_FALSE(sampled.perPoint());
}

TEST(ScalarField, AStrandsPointsAtOnceMatchItsPointQueries) {
    // Long strands and odd counts, so that a vectorised run's remainders are covered too.
    StrandSet strands = testkit::indexedStrands({17, 0, 33, 1, 130});
    std::vector<float>& along = strands.addPointChannel("a", 0.75f);
    for (std::size_t k = 0; k < along.size(); ++k)
        along[k] = 0.37f * static_cast<float>(k) - 3.0f;
    // Another topology with the channel: read by name, not through the validated values.
    StrandSet other = testkit::indexedStrands({5, 4});
    std::vector<float>& otherAlong = other.addPointChannel("a", 0.0f);
    for (std::size_t k = 0; k < otherAlong.size(); ++k)
        otherAlong[k] = 1.0f / static_cast<float>(k + 3);
    ParamSet bound;
    bound.set("len", 2.5);
    bound.setField("len", std::make_shared<IndexField>());
    ParamSet constant;
    constant.set("len", 0.3);
    struct Case {
        const char* name;
        ParamSet params;
    };
    const Case cases[] = {
        {"attribute", paramsWith("len", mapOf(MapSource::attribute, "a", 0, -1.5f, 7.25f))},
        {"expression", paramsWith("len", mapOf(MapSource::expression, "t * 3", 0, 0.5f, 2.0f))},
        {"expression of a channel",
         paramsWith("len", mapOf(MapSource::expression, "a * pt + pointIndex / 9", 0, 0.5f, 2.0f))},
        {"expression of a call",
         paramsWith("len",
                    mapOf(MapSource::expression, "sin(t * 6.2832) * 0.5 + 0.5", 0, -1.0f, 3.0f))},
        {"expression of the strand",
         paramsWith("len", mapOf(MapSource::expression, "rand + index", 0, 0.5f, 2.0f))},
        {"bound field", bound},
        {"constant", constant},
    };
    for (const Case& c : cases) {
        // None of these sources needs a scalp or guides, so both are null.
        ScalarField field(c.params, "len", nullptr, nullptr);
        field.validate(strands);
        for (const StrandSet* set : {&strands, &other}) {
            for (uint64_t s = 0; s < set->strandCount(); ++s) {
                const uint64_t count = set->strandPointCount(s);
                // One extra slot holds a marker that must survive the call. For an empty strand it
                // is the whole buffer, so nothing may be written at all.
                std::vector<float> out(count + 1, -99.0f);
                field.atStrandPoints(*set, s, out.data());
                // The comparison is exact, so the batch has to compute the same float as the
                // single query and not merely a close one.
                for (uint64_t p = 0; p < count; ++p)
                    EXPECT_EQ(out[p], field.atPoint(*set, s, p))
                        << c.name << ", strand " << s << ", point " << p;
                EXPECT_EQ(out[count], -99.0f) << c.name << ": wrote past strand " << s;
            }
        }
    }
}

// The names in an expression come from built-in variables, the map's own entries and the strands'
// channels. Only the last need strands, so a missing one shows up on validating.
TEST(ScalarField, ExpressionsBindTheChannelsTheyRead) {
    StrandSet strands = testkit::indexedStrands({2, 2});
    const ParamSet params =
        paramsWith("len", mapOf(MapSource::expression, "w * 2 + k", 0, 1.0f, 3.0f));
    MapRef map = std::get<MapRef>(params.values.at("len"));
    // Gives k the value 0.5, which leaves w as the one name to be found on the strands.
    map.entries = {{"k", 0.5f}};
    const ParamSet withConstant = paramsWith("len", map);
    ScalarField field(withConstant, "len", nullptr, nullptr);
    EXPECT_EQ(validationError(field, strands),
              "param 'len': the expression reads 'w', which is neither a variable nor a channel "
              "of the strands");
    // The channel holds one value per strand, so this sets strand 1 and leaves strand 0 at the
    // default 0. The field that just failed validates once the channel is there.
    strands.addStrandChannel("w", 0.0f)[1] = 0.25f;
    EXPECT_EQ(validationError(field, strands), "");
    // Strand 1 gives 0.25 x 2 + 0.5 = 1, which the range 1 to 3 maps to 3. Strand 0 gives 0.5,
    // which maps to 2.
    EXPECT_FLOAT_EQ(field.atStrand(strands, 1), 1.0f + 2.0f * 1.0f);
    EXPECT_FLOAT_EQ(field.atPoint(strands, 0, 1), 1.0f + 2.0f * 0.5f);
    EXPECT_TRUE(field.readsChannels());
    EXPECT_FALSE(field.readsStrands());
    EXPECT_TRUE(field.isStrandLocal());

    // The longest length depends on the other strands, so a strand's value cannot be worked out
    // from that strand alone.
    const ScalarField longest(paramsWith("len", mapOf(MapSource::expression, "length / longest")),
                              "len", nullptr, nullptr);
    EXPECT_FALSE(longest.isStrandLocal());
    EXPECT_TRUE(longest.readsStrands());
    const ScalarField along(paramsWith("len", mapOf(MapSource::expression, "t")), "len", nullptr,
                            nullptr);
    // t changes from point to point, which makes the field vary along a strand.
    EXPECT_TRUE(along.perPoint());
}

TEST(ScalarField, MessagesNameTheParameter) {
    const testkit::TexturePicture picture;
    const auto scalp = testkit::uvScalp();
    // A scalp without UVs; a texture map on it gets the same message as one with no scalp at all.
    const auto bare =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                    std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    struct Case {
        MapRef map;
        const ScalpMesh* scalp;
        std::string message;
    };
    const Case cases[] = {
        {mapOf(MapSource::texture, picture.path()), bare.get(),
         "param 'len': a texture map needs a scalp with UVs"},
        {mapOf(MapSource::texture, picture.path()), nullptr,
         "param 'len': a texture map needs a scalp with UVs"},
        {mapOf(MapSource::texture, picture.folder() + "/none.png"), scalp.get(),
         "param 'len': cannot read '" + picture.folder() + "/none.png': file not found"},
        {mapOf(MapSource::colorSet, "x"), scalp.get(),
         "param 'len': the scalp has no color set 'x'"},
        {mapOf(MapSource::expression, "1 +"), nullptr, ""},
    };
    for (const Case& c : cases) {
        const std::string message = constructionError(paramsWith("len", c.map), c.scalp, nullptr);
        // An empty message marks the syntax error, where the parser's own wording is left open and
        // just the prefix naming the parameter is checked. Calling rfind with position 0 tests for
        // that prefix.
        if (c.message.empty())
            EXPECT_EQ(message.rfind("param 'len': ", 0), 0u) << message;
        else
            EXPECT_EQ(message, c.message);
    }

    const StrandSet strands = testkit::indexedStrands({2});
    // Without guides the unknown layer passes construction, since the strands may still bring it;
    // the error comes when they do not.
    ScalarField guide(paramsWith("len", mapOf(MapSource::guide, "g")), "len", scalp.get(), nullptr);
    EXPECT_EQ(validationError(guide, strands),
              "param 'len': no guide layer 'g' on the strands (Interpolate writes it; paint it on "
              "the guides)");
    // Sampled with neither strands nor guides, each kind has its own message, as the user has to
    // mend a different thing.
    const std::pair<MapSource, const char*> sampled[] = {
        {MapSource::attribute, "param 'len': no strands yet, so 'g' must be a layer painted on "
                               "the guides, with the guides connected to this node"},
        {MapSource::guide,
         "param 'len': a guide map here needs guides: connect them to this node's guides input"},
    };
    for (const auto& [kind, message] : sampled) {
        const ScalarField field(paramsWith("len", mapOf(kind, "g")), "len", scalp.get(), nullptr);
        try {
            field.sampleMap({0, 0.2f, 0.2f});
            // Not FAIL, which would leave the test before the second pair is tried.
            ADD_FAILURE() << message;
        } catch (const GraphError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}
} // namespace
} // namespace velloran
