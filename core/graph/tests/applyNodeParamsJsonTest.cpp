#include "graph/applyNodeParamsJson.h"

#include "GraphTestOperators.h"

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
    EXPECT_EQ(applyNodeParamsJson("Clump", R"({ "b": 1, "a": [2, 3] })", 20.0),
              R"({"a":[2,3],"b":1})");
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
