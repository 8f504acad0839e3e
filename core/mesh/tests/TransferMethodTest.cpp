/*
 * Checks that each transfer method's number, name and use of markers stay matched, since the
 * number and the name each lead to the same method.
 */
#include "mesh/TransferMethod.h"

#include "invalidArgumentMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::invalidArgumentMessage;

TEST(TransferMethod, NamesRoundTripExactly) {
    struct Case {
        int32_t value;
        std::string name;
        bool markers;
    };
    const std::vector<Case> cases = {{0, "closest", false},
                                     {1, "bounds", false},
                                     {2, "markersAlign", true},
                                     {3, "markersWarp", true},
                                     {4, "uv", false}};
    for (const Case& c : cases) {
        const auto method = static_cast<TransferMethod>(c.value);
        EXPECT_EQ(transferMethodName(method), c.name);
        EXPECT_EQ(parseTransferMethod(c.name), method);
        EXPECT_EQ(usesMarkers(method), c.markers) << c.name;
    }
    // Numbers outside 0 to 4 take the name of method 0 and use no markers, instead of failing as
    // unknown names do.
    for (int32_t value : {-1, 5, 7}) {
        EXPECT_STREQ(transferMethodName(static_cast<TransferMethod>(value)), "closest") << value;
        EXPECT_FALSE(usesMarkers(static_cast<TransferMethod>(value))) << value;
    }
}

TEST(TransferMethod, OtherNamesFail) {
    // Matching is exact, so a change of case, a trailing space or newline and an empty name each
    // fail, with the name quoted unchanged.
    for (const std::string name : {"Closest", "uv ", "", "markerswarp", "bounds\n"})
        EXPECT_EQ(invalidArgumentMessage([&] { parseTransferMethod(name); }),
                  "transfer method '" + name +
                      "': closest, bounds, markersAlign, markersWarp or uv");
}

} // namespace
} // namespace velloran
