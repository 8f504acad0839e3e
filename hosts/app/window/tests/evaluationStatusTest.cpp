/*
 * Checks the status sentence for an evaluation against a table in which points, guides and time
 * stay fixed. The "of ... shown" part appears only when the full count is larger than the strands
 * shown, so a full count of 0 or an equal one leaves it out even with a budget set. A budget of 0
 * is not mentioned.
 */
#include "app/window/evaluationStatus.h"

#include "../../ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(EvaluationStatus, AThinnedPreviewSaysHowManyOfTheGroomsStrandsItShows) {
    const struct {
        uint64_t strands;
        uint64_t full;
        double budget;
        const char* text;
    } cases[] = {
        {1, 0, 0, "1 strand, 32 points, 12 guides, evaluated in 2.5 ms"},
        {17684, 17684, 300, "17684 strands, 32 points, 12 guides, evaluated in 2.5 ms"},
        {17684, 20008, 300,
         "17684 of 20008 strands shown (point budget 300k), 32 points, 12 guides, evaluated in "
         "2.5 ms"},
        {10004, 20008, 0,
         "10004 of 20008 strands shown, 32 points, 12 guides, evaluated in 2.5 ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluationStatus(c.strands, 32, 12, 2.46, c.full, c.budget),
                  QString::fromUtf8(c.text));
}

} // namespace
} // namespace velloran::app
