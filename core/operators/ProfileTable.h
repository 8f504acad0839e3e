#pragma once

#include "strands/Ramp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// A ramp along strands, root (0) to tip (1), baked once for the point count the strands share
// so that per-point reads are a table lookup. Immutable; safe to read from many threads.
class ProfileTable {
public:
    // Bakes the ramp at i / (n - 1) (0 when n is below 2) for the set's common point count n;
    // nothing when the counts differ.
    ProfileTable(const Ramp& ramp, const StrandSet& strands);
    // The same for a common count the caller knows (StrandSet::uniformPointCount, 0 for none):
    // finding it reads every offset on one thread.
    ProfileTable(const Ramp& ramp, uint64_t count);

    // The ramp at point i of a strand of n points: the baked value when n is the baked count,
    // else evaluated on the spot; both give the same bits.
    float at(uint64_t i, uint64_t n) const {
        return n == count_ && i < values_.size() ? values_[i] : evaluate(i, n);
    }

    // The count baked for, 0 when the strands have no common count.
    uint64_t count() const { return count_; }

private:
    float evaluate(uint64_t i, uint64_t n) const;

    Ramp ramp_;
    uint64_t count_ = 0;
    std::vector<float> values_;
};

} // namespace velloran
