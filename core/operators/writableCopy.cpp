/*
 * Gives operators writable points and widths, reusing the previous output's arrays when the
 * reference count shows that no one else holds that set. Each take goes through mayTakeOver first,
 * and otherwise the arrays are copied. After a take the previous set may have lost the array, so
 * callers must not go on reading it there.
 */
#include "operators/writableCopy.h"

#include "graph/IncrementalInput.h"
#include "strands/StrandSet.h"

#include <variant>

namespace velloran {

bool mayTakeOver(const IncrementalInput& record, const std::shared_ptr<const StrandSet>& previous) {
    // Null when the record's variant holds another kind of output, which refuses the takeover
    // below.
    const auto* held = std::get_if<std::shared_ptr<const StrandSet>>(&record.previous);
    if (!record.ownsPrevious || !held || !previous || held->get() != previous.get())
        return false;
    // The record's pointer and the caller's make 2; when the caller passed the record's own
    // pointer there is just 1. One more holder gives 3 or 2 and refuses, since it would see its
    // arrays vanish.
    return previous.use_count() == (held == &previous ? 1 : 2);
}

namespace {

// The graph created the previous output as a writable set and handed it over; only a holder
// that mayTakeOver cleared writes through this.
StrandSet& handedOver(const std::shared_ptr<const StrandSet>& previous) {
    return const_cast<StrandSet&>(*previous);
}

} // namespace

std::vector<Vec3f>& takeOrCopyPoints(StrandSet& target,
                                     const std::shared_ptr<const StrandSet>& previous,
                                     const IncrementalInput& record,
                                     const std::vector<uint32_t>* rewritten) {
    if (mayTakeOver(record, previous))
        return target.takePoints(handedOver(previous));
    return rewritten ? target.copyPointsFrom(*previous, *rewritten)
                     : target.copyPointsFrom(*previous);
}

std::vector<float>& takeOrCopyWidths(StrandSet& target,
                                     const std::shared_ptr<const StrandSet>& previous,
                                     const IncrementalInput& record,
                                     const std::vector<uint32_t>* rewritten) {
    if (mayTakeOver(record, previous))
        return target.takeWidths(handedOver(previous));
    return rewritten ? target.copyWidthsFrom(*previous, *rewritten)
                     : target.copyWidthsFrom(*previous);
}

std::shared_ptr<StrandSet> writableCopy(const std::shared_ptr<const StrandSet>& strands,
                                        const IncrementalInput& record) {
    // Points and widths go to scratch before the set is copied. Copying first would leave both
    // arrays shared between two sets, and a shared array cannot be moved out.
    StrandSet scratch;
    if (mayTakeOver(record, strands)) {
        scratch.takePoints(handedOver(strands));
        scratch.takeWidths(handedOver(strands));
    } else {
        scratch.copyPointsFrom(*strands);
        scratch.copyWidthsFrom(*strands);
    }
    // Shares the remaining arrays; the two takes below then replace the points and widths with the
    // private ones from scratch.
    auto copy = std::make_shared<StrandSet>(*strands);
    copy->takePoints(scratch);
    copy->takeWidths(scratch);
    return copy;
}

} // namespace velloran
