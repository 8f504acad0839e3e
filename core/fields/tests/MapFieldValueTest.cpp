#include "fields/MapFieldValue.h"
#include "fields/MapColorFieldValue.h"

#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "graph/tests/mapFixtures.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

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

    ParamSet longest;
    MapRef expression;
    expression.kind = MapSource::expression;
    expression.source = "length / longest";
    longest.set("map", expression);
    EXPECT_FALSE(MapFieldValue(longest, scalp, nullptr).isStrandLocal());

    ParamSet missing;
    map.source = "x";
    missing.set("map", map);
    EXPECT_THROW(MapFieldValue(missing, scalp, nullptr), GraphError);
}

TEST(MapColorFieldValue, GivesRedGreenBlueAndTheLuminanceThroughMinAndMax) {
    const std::shared_ptr<const ScalpMesh> scalp = testkit::uvScalp();
    const MapColorFieldValue field(colorSetMap(0.5f, 2.5f), scalp, nullptr);
    const StrandSet strands = testkit::indexedStrands({2, 2});
    field.validate(strands);
    EXPECT_TRUE(field.isColor());
    EXPECT_EQ(field.colorAtStrand(strands, 0), (Vec3f{0.5f, 2.5f, 0.5f})) << "green";
    EXPECT_EQ(field.colorAtPoint(strands, 1, 1), (Vec3f{2.5f, 2.5f, 2.5f})) << "white";
    EXPECT_FLOAT_EQ(field.atStrand(strands, 0), 0.5f + 2.0f * 0.7152f);
    EXPECT_EQ(field.maxValue(), 2.5f);
}

} // namespace
} // namespace velloran
