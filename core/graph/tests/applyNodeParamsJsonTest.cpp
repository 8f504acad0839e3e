#include "graph/applyNodeParamsJson.h"

#include "GraphTestOperators.h"
#include "UnitProbeOperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace velloran {
namespace {

using graphtest::thrownMessage;

TEST(ApplyNodeParamsJson, ParamsAreAJsonObject) {
    for (const char* text : {"[]", "null", "{", " ", "3", R"("x")"}) {
        const std::string message =
            thrownMessage([&] { applyNodeParamsJson("Clump", text, 40.0); });
        EXPECT_EQ(message, "a node's params are a JSON object") << text;
    }
    EXPECT_THROW(applyNodeParamsJson("Clump", "[]", std::nullopt), std::runtime_error);
    EXPECT_EQ(applyNodeParamsJson("Clump", "", std::nullopt), "{}");
    // Keys keep their given order.
    EXPECT_EQ(applyNodeParamsJson("Clump", R"({ "b": 1, "a": [2, 3] })", 20.0),
              R"({"b":1,"a":[2,3]})");
}

TEST(ApplyNodeParamsJson, UnsetParamsWithAUnitTakeDefaultsScaledFromSize20) {
    // At the reference size, or without a size, the given params come back as they are.
    for (const std::optional<double> size : {std::optional<double>(20.0), {20.00001}, {}})
        EXPECT_EQ(applyNodeParamsJson("UnitProbe", R"({"plain":7})", size), R"({"plain":7})");
    // At 40 (twice the reference) lengths and widths double, perLength halves, density quarters;
    // set params are kept unscaled, zero vectors and unitless params are not written.
    EXPECT_EQ(applyNodeParamsJson("UnitProbe", R"({"plain":7,"length":1})", 40.0),
              R"({"plain":7,"length":1,"width":0.2,"density":25.0,"frequency":1.0,"count":6.0,)"
              R"("offset":[2.0,0.0,4.0],"zeroLength":0.0})");
    // A type outside the catalogue gains nothing.
    EXPECT_EQ(applyNodeParamsJson("NoSuchType", "", 40.0), "{}");
}

TEST(ApplyNodeParamsJson, OnlyAGroomOfAnotherSizeRescales) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> size;
        bool rescales;
    };
    const Case cases[] = {{std::nullopt, false}, {20.0, false},         {20.00001, false},
                          {19.99999, false},     {0.0, false},          {-40.0, false},
                          {infinity, false},     {std::nan(""), false}, {40.0, true},
                          {20.0001, true},       {1e-3, true}};
    for (const Case& c : cases)
        EXPECT_EQ(groomSizeRescalesParams(c.size), c.rescales) << c.size.value_or(-1.0);
}

} // namespace
} // namespace velloran
