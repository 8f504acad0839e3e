/*
 * Samples the ramp once per point of the shared count; baking and table misses go through the same
 * evaluate, so they agree exactly.
 */
#include "operators/ProfileTable.h"

#include "strands/StrandSet.h"

namespace velloran {

ProfileTable::ProfileTable(const Ramp& ramp, const StrandSet& strands)
    : ProfileTable(ramp, strands.uniformPointCount()) {}

ProfileTable::ProfileTable(const Ramp& ramp, uint64_t count) : ramp_(ramp), count_(count) {
    values_.resize(count_);
    for (uint64_t i = 0; i < count_; ++i)
        values_[i] = evaluate(i, count_);
}

float ProfileTable::evaluate(uint64_t i, uint64_t n) const {
    // Guards the division by n - 1.
    if (n < 2)
        return ramp_.evaluate(0.0f);
    return ramp_.evaluate(static_cast<float>(i) / static_cast<float>(n - 1));
}

} // namespace velloran
