/*
 * Checks what the kinds of change record report about themselves, and for which inputs
 * incrementalChanges hands a record back or returns null.
 */
#include "graph/StrandChanges.h"
#include "graph/IncrementalInput.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(StrandChanges, ListsPlaceholdersAndTheSharedNothing) {
    const StrandChanges placeholder;
    EXPECT_TRUE(placeholder.all);
    EXPECT_FALSE(placeholder.nothingChanged());
    // The list may be unsorted and hold duplicates.
    const StrandChanges listed(std::vector<uint32_t>{4, 2, 4});
    EXPECT_FALSE(listed.all);
    EXPECT_FALSE(listed.attributesOnly);
    EXPECT_FALSE(listed.nothingChanged());
    ASSERT_TRUE(noStrandChanges());
    EXPECT_TRUE(noStrandChanges()->nothingChanged());
    // Repeated calls return one shared object, so records can be compared by pointer.
    EXPECT_EQ(noStrandChanges().get(), noStrandChanges().get());

    IncrementalInput record;
    // Slots in order: a list, an everything-changed placeholder, a null and the shared empty
    // record; index 4 lies past the end.
    record.inputChanges = {std::make_shared<const StrandChanges>(std::vector<uint32_t>{1}),
                           std::make_shared<const StrandChanges>(), nullptr, noStrandChanges()};
    EXPECT_EQ(incrementalChanges(record, 0), record.inputChanges[0]);
    EXPECT_FALSE(incrementalChanges(record, 1)) << "every strand changed";
    EXPECT_FALSE(incrementalChanges(record, 2)) << "unknown";
    EXPECT_EQ(incrementalChanges(record, 3), noStrandChanges());
    EXPECT_FALSE(incrementalChanges(record, 4)) << "past the inputs";
}

} // namespace
} // namespace velloran
