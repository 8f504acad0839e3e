#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

struct GuideSet;
class StrandSet;

// A reference polyline read in place; no curve when count is 0.
struct ReferenceCurve {
    const Vec3f* points = nullptr;
    uint64_t count = 0;
};

// The reference curves of at least 2 points of each strand to restore. A reference of strands
// with the strands' own ids in the same order is read by index (strand i's curve is reference
// strand i); any other is looked up by id, the last of several with one id winning. Points into
// the reference's arrays, which must outlive it. Immutable once built, so `find` may run on
// many threads.
class ReferenceCurves {
public:
    ReferenceCurves() = default;
    ReferenceCurves(const StrandSet& reference, const StrandSet& strands);
    explicit ReferenceCurves(const GuideSet& guides);

    // The curve of strand `strand` with this id.
    ReferenceCurve find(uint64_t strand, uint64_t id) const;
    // Reference curves held.
    uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Strand i's curve is reference strand i.
    bool byIndex() const { return indexed_ != nullptr; }

private:
    void reserve(uint64_t count);
    void insert(uint64_t id, ReferenceCurve curve);

    const StrandSet* indexed_ = nullptr;
    uint64_t size_ = 0;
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
