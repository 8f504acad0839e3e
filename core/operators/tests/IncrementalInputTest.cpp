/*
 * Checks two helpers that read change records for incremental runs. One turns a record into an
 * ascending list without repeats and hands back the same object when nothing needs doing; the
 * other says whether an input is known to be unchanged.
 */
#include "graph/IncrementalInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace velloran {
namespace {

TEST(SortedUniqueChanges, ListsEachStrandOnceAscendingAndKeepsASortedRecord) {
    auto repeated = std::make_shared<StrandChanges>(std::vector<uint32_t>{7, 3, 7});
    // Set to see that the flag survives when a new record has to be made.
    repeated->attributesOnly = true;
    const auto sorted = sortedUniqueChanges(repeated);
    ASSERT_NE(sorted, nullptr);
    EXPECT_FALSE(sorted->all);
    EXPECT_EQ(sorted->strands, (std::vector<uint32_t>{3, 7}));
    EXPECT_TRUE(sorted->attributesOnly);
    EXPECT_EQ(repeated->strands, (std::vector<uint32_t>{7, 3, 7})) << "the record itself stays";

    // Pointer equality: a record already in strict order is returned as it is, with no copy.
    const std::shared_ptr<const StrandChanges> ascending =
        std::make_shared<const StrandChanges>(std::vector<uint32_t>{3, 7});
    EXPECT_EQ(sortedUniqueChanges(ascending), ascending);
    // Sorted but with a repeat, so a check for plain ascending order would wrongly keep it.
    const std::shared_ptr<const StrandChanges> equalNeighbours =
        std::make_shared<const StrandChanges>(std::vector<uint32_t>{3, 3});
    EXPECT_EQ(sortedUniqueChanges(equalNeighbours)->strands, (std::vector<uint32_t>{3}));

    // A default record stands for every strand; it has no list to sort and passes through, as null
    // does.
    const std::shared_ptr<const StrandChanges> everything = std::make_shared<StrandChanges>();
    EXPECT_EQ(sortedUniqueChanges(everything), everything);
    EXPECT_EQ(sortedUniqueChanges(nullptr), nullptr);
}

TEST(InputUnchanged, HoldsOnlyForAnEmptyListRecord) {
    auto everything = std::make_shared<StrandChanges>();
    everything->strands = {1};
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<const StrandChanges>> changes;
        std::size_t input;
        bool listed;
        bool unchanged;
    };
    // Missing knowledge counts as a change: a null record or an index past the records is not
    // unchanged. A record that covers every strand stays so even when it also lists indices.
    const Case cases[] = {
        {"empty list", {noStrandChanges()}, 0, true, true},
        {"a listed strand",
         {std::make_shared<StrandChanges>(std::vector<uint32_t>{2})},
         0,
         true,
         false},
        {"every strand, indices listed all the same", {everything}, 0, false, false},
        {"null record", {nullptr}, 0, false, false},
        {"past the records", {noStrandChanges()}, 1, false, false},
    };
    for (const Case& c : cases) {
        IncrementalInput record;
        record.inputChanges = c.changes;
        EXPECT_EQ(incrementalChanges(record, c.input) != nullptr, c.listed) << c.what;
        EXPECT_EQ(inputUnchanged(record, c.input), c.unchanged) << c.what;
    }
}

} // namespace
} // namespace velloran
