/*
 * Covers the two stages of an incremental run. beginIncrementalRewrite compares the record of the
 * last run with the input and picks a step: run in full, end early, hand the previous output on,
 * or rewrite the listed strands. When the run goes on, writableOutput supplies a set whose points
 * are copied, taken over or left stale, depending on the record's ownership and on how the caller
 * will write. The fixtures give input and previous output equal counts but different points, so a
 * comparison shows which one a strand came from.
 */
#include "operators/beginIncrementalRewrite.h"

#include "graph/IncrementalInput.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using optest::listed;
using optest::samePoints;
using Step = RewriteStart::Step;

// Four strands of 3, 4, 2 and 5 points.
std::shared_ptr<const StrandSet> inputStrands() { return optest::wavyStrands({3, 4, 2, 5}); }

// The input's counts with other points, so that the output shows whose points it started from.
std::shared_ptr<const StrandSet> previousOf(const StrandSet& input) {
    // Shifts all four strands by 0.5 along x.
    return optest::movedStrands(input, {0, 1, 2, 3}, {0.5f, 0.0f, 0.0f});
}

// The record describes a single input, so the change list given here is input 0's. `owns` decides
// whether a rewrite may take over the previous output's points instead of copying them.
IncrementalInput recordOf(std::shared_ptr<const StrandSet> previous,
                          std::shared_ptr<const StrandChanges> changes, bool owns = false) {
    IncrementalInput record;
    record.previous = std::move(previous);
    record.inputChanges = {std::move(changes)};
    record.ownsPrevious = owns;
    return record;
}

TEST(BeginIncrementalRewrite, TheRecordDecidesHowTheRunGoesOn) {
    const auto input = inputStrands();
    const auto previous = previousOf(*input);
    struct Case {
        const char* what;
        std::shared_ptr<const StrandSet> previous;
        std::shared_ptr<const StrandChanges> changes;
        bool rewritable;
        Step step;
        std::vector<uint32_t> strands; // what a rewrite walks
    };
    // The input has strands 0 to 3, so a list naming 4 does not fit it, just as a previous output
    // of other counts does not. A run that is not rewritable is declined even when nothing
    // changed, so that test comes before handing on. The list {3, 1, 3} must end up as the walk
    // {1, 3}, ascending and without the repeat.
    const std::vector<Case> cases = {
        {"no list", previous, nullptr, true, Step::unmatched, {}},
        {"every strand", previous, std::make_shared<StrandChanges>(), true, Step::unmatched, {}},
        {"a strand past the end", previous, listed({1, 4}), true, Step::unmatched, {}},
        {"a previous output of other counts",
         optest::wavyStrands({3, 4, 2, 6}),
         listed({1}),
         true,
         Step::unmatched,
         {}},
        {"not rewritable", previous, listed({1}), false, Step::declined, {}},
        {"not rewritable, nothing changed", previous, listed({}), false, Step::declined, {}},
        {"nothing changed", previous, listed({}), true, Step::handedOn, {}},
        {"listed strands", previous, listed({3, 1, 3}), true, Step::rewrite, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IncrementalInput record = recordOf(c.previous, c.changes);
        // Both start in their default state, an empty port value and a change record with `all`
        // set. The checks below use that to tell whether the call wrote to them.
        PortValue output;
        StrandChanges outputChanges;
        const RewriteStart start =
            beginIncrementalRewrite(&record, *input, c.rewritable, output, &outputChanges);
        EXPECT_EQ(start.step, c.step);
        // Three of the steps in this table end the run, but only handing on ends it with a result;
        // unmatched and declined give false.
        EXPECT_EQ(start.ends(), c.step != Step::rewrite);
        EXPECT_EQ(start.result(), c.step == Step::handedOn);
        // Handing on fills in the rewrite as well, so its presence alone does not mean there are
        // strands to walk.
        EXPECT_EQ(start.rewrite.has_value(), c.step == Step::rewrite || c.step == Step::handedOn);
        if (c.step == Step::handedOn) {
            // Compares pointers: the previous set itself is passed on, not an equal copy.
            EXPECT_EQ(sharedInput<StrandSet>(output), c.previous);
            EXPECT_TRUE(outputChanges.nothingChanged());
        } else {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(output)) << "output written";
            EXPECT_TRUE(outputChanges.all) << "record written";
        }
        if (c.step == Step::rewrite) {
            EXPECT_EQ(start.rewrite->strands->strands, c.strands);
            EXPECT_EQ(start.rewrite->changes, c.changes) << "input 0's record is handed on";
            EXPECT_EQ(start.rewrite->previous, c.previous);
        }
    }

    PortValue output;
    // Without a record the run is full even though it is not rewritable, so declining needs a
    // record. The change record may be null too.
    const RewriteStart full = beginIncrementalRewrite(nullptr, *input, false, output, nullptr);
    EXPECT_EQ(full.step, Step::full) << "without a record";
    EXPECT_FALSE(full.ends());
    EXPECT_FALSE(full.rewrite.has_value());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(output));
}

TEST(RewriteStart, TheWritableOutputStartsFromThePointsTheRunKeeps) {
    const std::vector<uint32_t> rewritten = {1, 3};
    struct Case {
        const char* what;
        bool withRecord;
        bool owns;
        PointWrites writes;
        // From the input's points (full), the previous output's (rewrite) or neither (stale).
        enum class From { input, previous, stale } from;
        // False where a rewrite's copy may skip the listed strands because the caller writes all
        // of their points anyway.
        bool listedCopied; // a rewrite's copy holds the listed strands too
    };
    using From = Case::From;
    // In a full run, a promise to write every point makes copying the input needless, and the
    // points are stale. In a rewrite, everyInFull promises nothing, so the whole previous output
    // is copied, whereas everyOfEachStrand and reshaped leave out the listed strands. A
    // handed-over buffer needs no copy and still holds all strands.
    const std::vector<Case> cases = {
        {"full, some points", false, false, PointWrites::some, From::input, true},
        {"full, every point", false, false, PointWrites::everyInFull, From::stale, true},
        {"full, every point of each strand", false, false, PointWrites::everyOfEachStrand,
         From::stale, true},
        {"copied rewrite, some points", true, false, PointWrites::some, From::previous, true},
        {"copied rewrite, every point in full", true, false, PointWrites::everyInFull,
         From::previous, true},
        {"copied rewrite, every point of each strand", true, false, PointWrites::everyOfEachStrand,
         From::previous, false},
        {"full, reshaped", false, false, PointWrites::reshaped, From::input, true},
        {"copied rewrite, reshaped", true, false, PointWrites::reshaped, From::previous, false},
        {"handed-over rewrite", true, true, PointWrites::some, From::previous, true},
        {"handed-over rewrite, every point of each strand", true, true,
         PointWrites::everyOfEachStrand, From::previous, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the previous output is moved into the record.
        const auto input = inputStrands();
        std::shared_ptr<const StrandSet> previous = previousOf(*input);
        // A second, equal build to compare with, since `previous` may be moved from and its points
        // taken over.
        const auto expected = previousOf(*input);
        // Taken before the move and used later only to compare addresses. The old set stays alive
        // in `previous` or in the record, so a new buffer cannot land on the same address by
        // chance.
        const Vec3f* previousPoints = previous->points.get().data();
        // The record holds the previous output alone, as the graph hands it over.
        const IncrementalInput record =
            recordOf(c.withRecord ? std::move(previous) : nullptr, listed({3, 1}), c.owns);
        PortValue output;
        StrandChanges outputChanges;
        const RewriteStart start = beginIncrementalRewrite(c.withRecord ? &record : nullptr, *input,
                                                           true, output, &outputChanges);
        ASSERT_EQ(start.step, c.withRecord ? Step::rewrite : Step::full);

        const std::shared_ptr<StrandSet> out = start.writableOutput(*input, c.writes);
        // The points must have one owner, so that writing them changes neither the input nor the
        // previous output.
        EXPECT_TRUE(out->points.isUnique());
        EXPECT_NE(out->points.get().data(), input->points.get().data());
        EXPECT_EQ(out->points.get().size(), input->points.get().size());
        EXPECT_EQ(out->ids.get().data(), input->ids.get().data()) << "the rest stays shared";
        EXPECT_EQ(out->widths.get().data(), input->widths.get().data());
        // Checked in both directions: the old buffer is reused when the record owns it, and must
        // not be otherwise.
        EXPECT_EQ(out->points.get().data() == previousPoints, c.owns) << "taken over";
        if (c.from == From::stale)
            continue;
        const StrandSet& source = c.from == From::input ? *input : *expected;
        for (uint64_t i = 0; i < input->strandCount(); ++i) {
            const bool listedStrand = i == rewritten[0] || i == rewritten[1];
            // Listed strands are compared only where the copy promises them; the others must
            // always match their source.
            if (c.listedCopied || !listedStrand) {
                EXPECT_TRUE(samePoints(*out, source, i)) << "strand " << i;
            }
        }
    }
}

} // namespace
} // namespace velloran
