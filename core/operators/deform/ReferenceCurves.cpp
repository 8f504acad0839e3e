/*
 * Maps each strand to its reference polyline, taken from another strand set or from guides. When
 * the reference's ids equal the strands' in order, no table is built and find reads the reference
 * by index. Otherwise reserve sizes a linear-probing table, insert fills it, and find follows the
 * same probe path by id.
 */
#include "operators/deform/ReferenceCurves.h"

#include "guides/GuideSet.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

namespace velloran {

ReferenceCurves::ReferenceCurves(const StrandSet& reference, const StrandSet& strands) {
    const std::vector<uint64_t>& ids = reference.ids.get();
    // Comparing addresses first spares the element-by-element comparison when both sets share one
    // id array.
    if (&ids == &strands.ids.get() || ids == strands.ids.get()) {
        indexed_ = &reference;
        for (uint64_t i = 0; i < reference.strandCount(); ++i)
            size_ += reference.strandPointCount(i) >= 2 ? 1 : 0;
        return;
    }
    reserve(reference.strandCount());
    for (uint64_t i = 0; i < reference.strandCount(); ++i)
        if (reference.strandPointCount(i) >= 2)
            insert(ids[i], {reference.strandPoints(i), reference.strandPointCount(i)});
}

ReferenceCurves::ReferenceCurves(const GuideSet& guides) {
    reserve(guides.guides.size());
    for (const Guide& guide : guides.guides)
        if (guide.points.size() >= 2)
            insert(guide.id, {guide.points.data(), guide.points.size()});
}

// Must run before the first insert. At least half the slots stay free, which is what ends a probe
// for an absent id: 100 curves get 256 slots.
void ReferenceCurves::reserve(uint64_t count) {
    uint64_t capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    curves_.reserve(count);
}

void ReferenceCurves::insert(uint64_t id, ReferenceCurve curve) {
    for (uint64_t k = hashMix(id) & mask_;; k = (k + 1) & mask_) {
        Slot& slot = slots_[k];
        if (slot.curve == 0) {
            curves_.push_back(curve);
            // The size is read after the push, so it is the new curve's index plus one and 0 keeps
            // meaning a free slot.
            slot = {id, curves_.size()};
            size_ = curves_.size();
            return;
        }
        if (slot.id == id) {
            curves_[slot.curve - 1] = curve;
            return;
        }
    }
}

ReferenceCurve ReferenceCurves::find(uint64_t strand, uint64_t id) const {
    if (indexed_) {
        const uint64_t count = indexed_->strandPointCount(strand);
        return count >= 2 ? ReferenceCurve{indexed_->strandPoints(strand), count}
                          : ReferenceCurve{};
    }
    if (curves_.empty())
        return {};
    for (uint64_t k = hashMix(id) & mask_;; k = (k + 1) & mask_) {
        const Slot& slot = slots_[k];
        if (slot.curve == 0)
            return {};
        if (slot.id == id)
            return curves_[slot.curve - 1];
    }
}

} // namespace velloran
