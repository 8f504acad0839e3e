#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

struct GuideSet;
class StrandSet;

// A reference polyline read in place.
struct ReferenceCurve {
    const Vec3f* points = nullptr;
    uint64_t count = 0;
};

// The reference curves of at least 2 points by id, the last of several with one id winning.
// Points into the reference's arrays, which must outlive it. Immutable once built, so `find`
// may run on many threads.
class ReferenceCurves {
public:
    ReferenceCurves() = default;
    explicit ReferenceCurves(const StrandSet& strands);
    explicit ReferenceCurves(const GuideSet& guides);

    // The curve of this id, or null.
    const ReferenceCurve* find(uint64_t id) const;
    // Distinct ids held.
    uint64_t size() const { return curves_.size(); }
    bool empty() const { return curves_.empty(); }

private:
    void reserve(uint64_t count);
    void insert(uint64_t id, ReferenceCurve curve);

    // Open addressing over a power of two slots: the id and 1 + its curve's index, 0 free.
    struct Slot {
        uint64_t id = 0;
        uint64_t curve = 0;
    };
    std::vector<Slot> slots_;
    uint64_t mask_ = 0;
    std::vector<ReferenceCurve> curves_;
};

} // namespace velloran
