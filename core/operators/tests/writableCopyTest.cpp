/*
 * Checks when an operator may reuse its previous output's arrays instead of copying them. The
 * first test varies who holds the shared pointer, the second compares array addresses before and
 * after writableCopy to tell a move from a copy.
 */
#include "operators/writableCopy.h"

#include "graph/IncrementalInput.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

IncrementalInput handing(const std::shared_ptr<const StrandSet>& previous, bool owns) {
    IncrementalInput record;
    record.previous = previous;
    record.ownsPrevious = owns;
    return record;
}

TEST(MayTakeOver, OnlyTheRecordAndTheCallerMayHoldThePreviousOutput) {
    std::shared_ptr<const StrandSet> previous = optest::wavyStrands(2, 3);
    {
        // The record copies the pointer, so two holders exist here: previous and the record. That
        // is the most the first check allows.
        const IncrementalInput record = handing(previous, true);
        EXPECT_TRUE(mayTakeOver(record, previous));
        const auto& held = std::get<std::shared_ptr<const StrandSet>>(record.previous);
        EXPECT_FALSE(mayTakeOver(record, held)) << "the caller's copy still holds it";
        // Must come after the checks above, as it raises the number of holders to three.
        const auto third = previous;
        EXPECT_FALSE(mayTakeOver(record, previous)) << "a third holder";
        EXPECT_FALSE(mayTakeOver(handing(previous, false), previous)) << "not handed over";
        EXPECT_FALSE(mayTakeOver(record, optest::wavyStrands(2, 3))) << "another set";
    }
    IncrementalInput record;
    // The block above has released its holders, so moving the pointer in leaves the record as the
    // sole one.
    record.previous = std::move(previous);
    record.ownsPrevious = true;
    const auto& held = std::get<std::shared_ptr<const StrandSet>>(record.previous);
    EXPECT_TRUE(mayTakeOver(record, held)) << "the record's own pointer, held by nobody else";
}

TEST(WritableCopy, MovesPointsAndWidthsOverWhenAllowedAndSharesTheRest) {
    for (const bool owns : {true, false}) {
        std::shared_ptr<const StrandSet> previous = optest::wavyStrands({3, 4});
        // The hash and addresses are taken before the call, which may move the arrays out of
        // previous.
        const uint64_t hash = previous->contentHash();
        const Vec3f* points = previous->points.get().data();
        const float* widths = previous->widths.get().data();
        const uint64_t* ids = previous->ids.get().data();
        const IncrementalInput record = handing(previous, owns);
        const std::shared_ptr<StrandSet> copy = writableCopy(previous, record);
        EXPECT_EQ(copy->contentHash(), hash) << "owns " << owns;
        EXPECT_EQ(copy->points.get().data() == points, owns) << "owns " << owns;
        EXPECT_EQ(copy->widths.get().data() == widths, owns) << "owns " << owns;
        EXPECT_TRUE(copy->points.isUnique() && copy->widths.isUnique()) << "owns " << owns;
        EXPECT_EQ(copy->ids.get().data(), ids) << "ids stay shared";
        // Checked for the copy alone, since a takeover moves the points and widths out of
        // previous.
        if (!owns) {
            EXPECT_EQ(previous->contentHash(), hash) << "a copy leaves the source whole";
        }
    }
}

} // namespace
} // namespace velloran
