/*
 * Checks how an operator's parameter specifications are gathered, searched and applied to its
 * values. The lists start with the type's own, then the common affect where the operator has it,
 * then those its content adds. Repeated names are treated differently by two functions:
 * findParamSpec takes the last of a name, while applyParamSpecs keeps the first default.
 */
#include "graph/paramSpecs.h"
#include "graph/tests/TestOperator.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// A node whose content adds specifications, as a compound's exposed parameters do.
class ContentOp : public testkit::TestOperator {
public:
    using TestOperator::TestOperator;
    // amount is also a name the first test declares as the type's own, so the merged list must
    // drop one of the two.
    std::vector<ParamSpec> extraParamSpecs() const override {
        return {ParamSpec("inner", 2.0), ParamSpec("amount", 9.0)};
    }
};

std::vector<std::string> namesOf(const std::vector<ParamSpec>& specs) {
    std::vector<std::string> names;
    for (const ParamSpec& spec : specs)
        names.push_back(spec.name);
    return names;
}

TEST(ParamSpecLists, CommonAndContentSpecificationsFollowTheTypesOwn) {
    const ContentOp op("Shape", {Port{"in", PortType::Strands, false, {}}}, {},
                       {ParamSpec("amount", 0.5), ParamSpec("mode", std::string("a"))});
    // paramSpecs leaves the content's specifications out and allParamSpecs adds them. amount
    // appears once and keeps its first place, so just inner is new at the end.
    EXPECT_EQ(namesOf(paramSpecs(op)), (std::vector<std::string>{"amount", "mode", "affect"}));
    EXPECT_EQ(namesOf(allParamSpecs(op)),
              (std::vector<std::string>{"amount", "mode", "affect", "inner"}));
    // An operator without inputs gets no affect, as the last check shows.
    const ContentOp source("Source", {}, {}, {ParamSpec("amount", 0.5)});
    EXPECT_EQ(namesOf(paramSpecs(source)), std::vector<std::string>{"amount"}) << "no affect";
}

TEST(ParamSpecLists, FindingASpecificationPrefersTheLastOfItsName) {
    testkit::TestOperator op("Shape", {Port{"in", PortType::Strands, false, {}}}, {},
                             {ParamSpec("amount", 0.5), ParamSpec("amount", 0.75)});
    // A value set by hand under a name that no specification declares.
    op.params().set("loose", 3LL);
    const ParamSpec* spec = nullptr;
    const ParamValue* found = findParamSpec(op, "amount", &spec);
    ASSERT_TRUE(spec);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::get<double>(*found), 0.75);
    // With a specification found, the pointer leads to its default and not to the operator's
    // current value.
    EXPECT_EQ(found, &spec->defaultValue);

    // spec still points at amount from the call above, so the null checked next shows that the
    // function clears it.
    found = findParamSpec(op, "loose", &spec);
    EXPECT_FALSE(spec);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::get<long long>(*found), 3LL) << "the current value without a specification";
    EXPECT_FALSE(findParamSpec(op, "absent", &spec));
}

TEST(ParamSpecLists, ApplyingKeepsSetValuesAndTheFirstDefaultOfAName) {
    testkit::TestOperator op("Shape", {Port{"in", PortType::Strands, false, {}}}, {},
                             {ParamSpec("amount", 0.5).range(0.0, 1.0), ParamSpec("amount", 0.75),
                              ParamSpec("count", 3LL).min(1.0)});
    // Set before applying, so that 8 has to survive while the default 3 is recorded beside it.
    op.params().set("count", 8LL);
    applyParamSpecs(op);
    const ParamSet& params = op.params();
    EXPECT_EQ(std::get<long long>(params.values.at("count")), 8LL);
    EXPECT_EQ(std::get<double>(params.values.at("amount")), 0.5);
    EXPECT_EQ(std::get<double>(params.defaults->at("amount")), 0.5);
    EXPECT_EQ(std::get<long long>(params.defaults->at("count")), 3LL);
    EXPECT_EQ(params.limits->at("count").min, 1.0);
    // A limit may have one side only: count has a minimum of 1 and no maximum.
    EXPECT_FALSE(params.limits->at("count").max);
    EXPECT_EQ(params.limits->count("mode"), 0u);
    // The fallback passed is 0, so the 1 shows that applying also filled in the common affect.
    EXPECT_EQ(params.getNumber("affect", 0.0), 1.0);
}

} // namespace
} // namespace velloran
