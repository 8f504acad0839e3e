#include "graph/ScalarField.h"
#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/ParamSet.h"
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
    float atRoot(const StrandRoot& root) const override { return static_cast<float>(root.face); }
    float atStrand(const StrandSet&, uint64_t strand) const override {
        return static_cast<float>(strand);
    }
    float atPoint(const StrandSet&, uint64_t strand, uint64_t point) const override {
        return static_cast<float>(strand) + 0.1f * static_cast<float>(point);
    }
    bool perPoint() const override { return true; }
    float maxValue() const override { return 2.0f; }
};

TEST(ScalarField, ABoundFieldIsScaledByTheNumberUnlessAMapIsStored) {
    const StrandSet strands = testing::indexedStrands({2, 3});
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
        params.limits = std::make_shared<const std::map<std::string, ParamSet::Limits>>(
            std::map<std::string, ParamSet::Limits>{{"amount", {0.0, 1.0}}});
        params.set("amount", c.stored);
        if (c.bind)
            params.setField("amount", std::make_shared<const IndexField>());
        ScalarField field(params, "amount", nullptr, nullptr);
        field.validate(strands);
        EXPECT_EQ(field.mapped, c.bind) << c.what;
        EXPECT_EQ(field.atStrand(strands, 1), c.atStrand1) << c.what;
        EXPECT_EQ(field.atPoint(strands, 1, 2), c.atPoint12) << c.what;
        EXPECT_EQ(field.maxValue(), c.maxValue) << c.what;
        EXPECT_EQ(field.perPoint(), c.perPoint) << c.what;
    }
}

TEST(ScalarField, ReadsABoundFieldAtACageLocationOnTheRefinedScalp) {
    const auto cage = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    const auto refined = subdivideScalp(cage, 2);
    const SubdividedSurface surface(refined.get());
    ASSERT_NE(surface.plan, nullptr);
    ParamSet params;
    params.set("amount", 0.5);
    params.setField("amount", std::make_shared<const IndexField>());
    const ScalarField onRefined(params, "amount", refined.get(), nullptr);
    const ScalarField onCage(params, "amount", cage.get(), nullptr);
    params.clearBindings();
    params.set("amount", 0.25);
    const ScalarField constant(params, "amount", refined.get(), nullptr);
    for (const StrandRoot location : {StrandRoot{1, 0.7f, 0.2f}, StrandRoot{0, 0.1f, 0.1f}}) {
        const StrandRoot carried = surface.plan->refinedLocation(location);
        EXPECT_EQ(onRefined.atMappedRoot(location), 0.5f * static_cast<float>(carried.face));
        EXPECT_EQ(onCage.atMappedRoot(location), 0.5f * static_cast<float>(location.face));
        EXPECT_EQ(constant.atMappedRoot(location), 0.25f);
    }
    EXPECT_NE(onRefined.atMappedRoot({1, 0.7f, 0.2f}), onCage.atMappedRoot({1, 0.7f, 0.2f}));
}

TEST(ScalarField, AnAbsentParameterIsZeroAndAMapAloneIsRefused) {
    const ParamSet empty;
    const ScalarField absent(empty, "amount", nullptr, nullptr);
    EXPECT_EQ(absent.constant, 0.0f);
    EXPECT_FALSE(absent.mapped);
    EXPECT_EQ(absent.atRoot(StrandRoot{}), 0.0f);

    ParamSet mapped;
    mapped.set("affect", MapRef{});
    try {
        ScalarField field(mapped, "affect", nullptr, nullptr);
        FAIL() << "a map was accepted without its source";
    } catch (const GraphError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("param 'affect': ", 0), 0u) << e.what();
    }
}

} // namespace
} // namespace velloran
