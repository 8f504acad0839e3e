/*
 * Checks two fields that answer from a map on a scalp: MapFieldValue gives one number and takes
 * its map from a parameter set, MapColorFieldValue gives a colour and takes the map directly. The
 * tests build a field, validate it against the strands and then sample it by root, strand or
 * point. Exact comparisons are used where a sample has to match the resolved parameter bit for
 * bit.
 */
#include "fields/MapFieldValue.h"
#include "fields/MapColorFieldValue.h"

#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "graph/tests/mapFixtures.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

// Refers to the colour set "c" of the test scalp. A colour component of 0 reads as min and one of
// 1 as max.
MapRef colorSetMap(float min, float max) {
    MapRef map;
    map.kind = MapSource::colorSet;
    map.source = "c";
    map.min = min;
    map.max = max;
    return map;
}

TEST(MapFieldValue, AnswersThroughItsResolvedParameter) {
    const std::shared_ptr<const ScalpMesh> scalp = testkit::uvScalp();
    ParamSet params;
    MapRef map = colorSetMap(1.0f, 3.0f);
    // Component 1 is green. Triangle 0 is pure green, so the root there gives the maximum, 3; its
    // red would give 1.
    map.component = 1;
    params.set("map", map);
    const MapFieldValue field(params, scalp, nullptr);
    const StrandSet strands = testkit::indexedStrands({2, 2});
    field.validate(strands);
    EXPECT_EQ(field.atRoot({0, 0.2f, 0.2f}), 3.0f);
    EXPECT_EQ(field.atStrand(strands, 1), 3.0f) << "strand 1 roots on triangle 1, white";
    EXPECT_EQ(field.maxValue(), 3.0f);
    EXPECT_FALSE(field.readsStrands());
    EXPECT_TRUE(field.isStrandLocal());
    ASSERT_NE(field.scalarField(), nullptr);
    EXPECT_EQ(field.scalarField()->source(), MapSource::colorSet);

    // Dividing by the longest length makes a strand's value depend on the other strands, so this
    // field cannot be strand local.
    ParamSet longest;
    MapRef expression;
    expression.kind = MapSource::expression;
    expression.source = "length / longest";
    longest.set("map", expression);
    EXPECT_FALSE(MapFieldValue(longest, scalp, nullptr).isStrandLocal());

    // The name is looked up in the constructor, so an unknown colour set throws there, before
    // validate or a sample.
    ParamSet missing;
    map.source = "x";
    missing.set("map", map);
    EXPECT_THROW(MapFieldValue(missing, scalp, nullptr), GraphError);
}

// Points asked in any order, of maps asked in turn, give their parameter's values: the colour
// set's at their strand's root, the attribute's at each point. Strands 0 and 1 share a root; 2
// differs from them by one ulp of u.
TEST(MapFieldValue, PointsGiveTheirParametersValueWhateverWasAskedBefore) {
    const std::shared_ptr<ScalpMesh> scalp = testkit::uvScalp();
    // The two components read below differ at each corner, so an answer taken from the wrong
    // corner or component shows up.
    scalp->setColorSet("c", {{0.1f, 0.9f, 0.3f, 1.0f},
                             {0.7f, 0.2f, 0.5f, 1.0f},
                             {0.4f, 0.6f, 0.8f, 1.0f},
                             {0.9f, 0.1f, 0.2f, 1.0f},
                             {0.3f, 0.3f, 0.7f, 1.0f},
                             {0.6f, 0.8f, 0.1f, 1.0f}});
    StrandSet strands = testkit::indexedStrands({3, 3, 3, 3});
    strands.roots.mutate(strands.arrayMutex) = {{0, 0.25f, 0.5f},
                                                {0, 0.25f, 0.5f},
                                                {0, std::nextafter(0.25f, 1.0f), 0.5f},
                                                {1, 0.3f, 0.6f}};
    std::vector<float>& perPoint = strands.addPointChannel("a", 0.0f);
    // Gives each of the 12 points its own value: strand 2, point 1 is k = 7 and holds 0.7.
    for (std::size_t k = 0; k < perPoint.size(); ++k)
        perPoint[k] = 0.1f * static_cast<float>(k);
    ParamSet red;
    red.set("map", colorSetMap(0.0f, 1.0f));
    ParamSet green;
    MapRef greenMap = colorSetMap(1.0f, 3.0f);
    greenMap.component = 1;
    green.set("map", greenMap);
    ParamSet attribute;
    MapRef attributeMap;
    attributeMap.kind = MapSource::attribute;
    attributeMap.source = "a";
    attribute.set("map", attributeMap);
    const MapFieldValue redField(red, scalp, nullptr);
    const MapFieldValue greenField(green, scalp, nullptr);
    const MapFieldValue attributeField(attribute, scalp, nullptr);
    for (const MapFieldValue* field : {&redField, &greenField, &attributeField})
        field->validate(strands);
    // Strands and points are visited out of order and strand 0 comes back at the end. The red
    // field is asked both first and last for a point, with the other two in between, so an answer
    // carried over from another field, strand or point would not match.
    for (const uint64_t strand : {0, 2, 1, 3, 0})
        for (const uint64_t point : {2, 0, 1})
            for (const MapFieldValue* field : {&redField, &greenField, &attributeField, &redField})
                EXPECT_EQ(field->atPoint(strands, strand, point),
                          field->scalarField()->atPoint(strands, strand, point))
                    << "strand " << strand << " point " << point << ", source "
                    << static_cast<int>(field->scalarField()->source());
}

TEST(MapColorFieldValue, GivesRedGreenBlueAndTheLuminanceThroughMinAndMax) {
    const std::shared_ptr<const ScalpMesh> scalp = testkit::uvScalp();
    const MapColorFieldValue field(colorSetMap(0.5f, 2.5f), scalp, nullptr);
    const StrandSet strands = testkit::indexedStrands({2, 2});
    field.validate(strands);
    EXPECT_TRUE(field.isColor());
    // Strand 0 roots on the green triangle: components of 0 become 0.5 and the one of 1 becomes
    // 2.5.
    EXPECT_EQ(field.colorAtStrand(strands, 0), (Vec3f{0.5f, 2.5f, 0.5f})) << "green";
    EXPECT_EQ(field.colorAtPoint(strands, 1, 1), (Vec3f{2.5f, 2.5f, 2.5f})) << "white";
    // As a plain number the colour gives its luminance, 0.7152 for pure green, put through the
    // same range: 0.5 + 2 * 0.7152 = 1.9304.
    EXPECT_FLOAT_EQ(field.atStrand(strands, 0), 0.5f + 2.0f * 0.7152f);
    EXPECT_EQ(field.maxValue(), 2.5f);
}

} // namespace
} // namespace velloran
