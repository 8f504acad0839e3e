/*
 * Checks that Output returns its input pointer itself, has no parameters and throws when evaluated
 * without strands.
 */
#include "operators/OutputOp.h"

#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(OutputOp, HandsOnTheVerySameSet) {
    const auto op = optest::makeOperator("Output");
    // The cast gives both entries one type, which the loop's braced list needs.
    for (const auto& input : {std::shared_ptr<const StrandSet>(optest::wavyStrands(3, 4)),
                              std::make_shared<const StrandSet>()})
        EXPECT_EQ(optest::evaluateOn(*op, input), input);
    EXPECT_TRUE(op->paramSpecs().empty());
    EvalContext context;
    EXPECT_EQ(optest::thrownMessage([&] { op->evaluate(context, {}); }),
              "Output: strands input not connected");
}

} // namespace
} // namespace velloran
