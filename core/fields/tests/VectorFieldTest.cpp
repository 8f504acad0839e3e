/*
 * Checks a vector parameter read as a constant or as an expression over strand channels, and the
 * errors for maps that give a single number. Construction refuses the wrong sort of source, while
 * a missing channel is found later, when validate() meets the actual strands.
 */
#include "fields/VectorField.h"

#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

ParamSet vectorParams(MapSource kind, const std::string& text) {
    MapRef map;
    map.kind = kind;
    map.source = text;
    ParamSet params;
    params.set("dir", map);
    return params;
}

// Returns the GraphError text, or an empty string when construction succeeds. Another exception
// type passes through and fails the test.
std::string constructionError(const ParamSet& params) {
    try {
        VectorField field(params, "dir", nullptr);
    } catch (const GraphError& e) {
        return e.what();
    }
    return "";
}

TEST(VectorField, TakesAConstantOrAVectorExpression) {
    ParamSet constant;
    constant.set("dir", Vec3f{0, -1, 0});
    const VectorField fixed(constant, "dir", nullptr);
    const StrandSet strands = testkit::indexedStrands({2, 3});
    EXPECT_FALSE(fixed.hasExpression);
    EXPECT_EQ(fixed.atPoint(strands, 1, 2), (Vec3f{0, -1, 0}));
    EXPECT_FALSE(fixed.perPoint());
    // A parameter that is not set gives the zero vector.
    EXPECT_EQ(VectorField(ParamSet{}, "dir", nullptr).atRoot({}), (Vec3f{0, 0, 0}));

    VectorField byChannel(vectorParams(MapSource::expression, "[w, 0, 1]"), "dir", nullptr);
    StrandSet withChannel = testkit::indexedStrands({2, 3});
    // Strand 1 gets w = 2 and the other strand keeps 0, so [w, 0, 1] must give (2, 0, 1) on strand
    // 1. The field is asked before and after validate(), and both ways must agree.
    withChannel.addStrandChannel("w", 0.0f)[1] = 2.0f;
    EXPECT_EQ(byChannel.atStrand(withChannel, 1), (Vec3f{2, 0, 1})) << "without a binding";
    byChannel.validate(withChannel);
    EXPECT_EQ(byChannel.atStrand(withChannel, 1), (Vec3f{2, 0, 1}));
    EXPECT_TRUE(byChannel.isStrandLocal());
    VectorField unbound(vectorParams(MapSource::expression, "[w, 0, 1]"), "dir", nullptr);
    try {
        // These strands have no channel w, so getting past this call is itself the failure.
        unbound.validate(strands);
        ADD_FAILURE() << "a missing channel was bound";
    } catch (const GraphError& e) {
        EXPECT_STREQ(e.what(), "param 'dir': the expression reads 'w', which is neither a variable "
                               "nor a channel of the strands");
    }
    EXPECT_FALSE(VectorField(vectorParams(MapSource::expression, "[longest, 0, 0]"), "dir", nullptr)
                     .isStrandLocal());
}

TEST(VectorField, RefusesNumberMapsAndNumberExpressions) {
    EXPECT_EQ(constructionError(vectorParams(MapSource::colorSet, "c")),
              "param 'dir': a vector takes an expression (a colorSet map gives one number)");
    EXPECT_EQ(constructionError(vectorParams(MapSource::guide, "g")),
              "param 'dir': a vector takes an expression (a guide map gives one number)");
    // This text is refused for giving a number, and only the parameter prefix of the message is
    // pinned.
    EXPECT_EQ(constructionError(vectorParams(MapSource::expression, "u")).rfind("param 'dir': ", 0),
              0u);
}

} // namespace
} // namespace velloran
