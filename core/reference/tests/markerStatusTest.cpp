/*
 * Compares the status line for a transfer method and a number of placed pairs with its exact text,
 * where an empty string means that nothing is missing.
 */
#include "reference/markerStatus.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(markerStatus, NamesTheMissingPairsOfMarkerMethods) {
    struct Case {
        TransferMethod method;
        std::size_t pairs;
        std::string status;
    };
    // The counts sit on both sides of each minimum, 2 and 3 for align and 3 and 4 for warp, so an
    // off-by-one limit shows. The last rows hold methods that need no markers and stay silent even
    // at 0 pairs.
    const std::vector<Case> cases = {
        {TransferMethod::markersAlign, 2, "Markers: align needs 3 or more pairs (2 placed)"},
        {TransferMethod::markersAlign, 0, "Markers: align needs 3 or more pairs (0 placed)"},
        {TransferMethod::markersAlign, 3, ""},
        {TransferMethod::markersWarp, 2, "Markers: warp needs 4 or more pairs (2 placed)"},
        {TransferMethod::markersWarp, 3, "Markers: warp needs 4 or more pairs (3 placed)"},
        {TransferMethod::markersWarp, 4, ""},
        {TransferMethod::closest, 1, ""},
        {TransferMethod::bounds, 0, ""},
        {TransferMethod::uv, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markerStatus(c.method, c.pairs), c.status)
            << static_cast<int>(c.method) << " " << c.pairs;
}

} // namespace
} // namespace velloran
