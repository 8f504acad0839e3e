#include "operators/deform/ReferenceCurves.h"

#include "guides/GuideSet.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

namespace velloran {

ReferenceCurves::ReferenceCurves(const StrandSet& strands) {
    reserve(strands.strandCount());
    const std::vector<uint64_t>& ids = strands.ids.get();
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (strands.strandPointCount(i) >= 2)
            insert(ids[i], {strands.strandPoints(i), strands.strandPointCount(i)});
}

ReferenceCurves::ReferenceCurves(const GuideSet& guides) {
    reserve(guides.guides.size());
    for (const Guide& guide : guides.guides)
        if (guide.points.size() >= 2)
            insert(guide.id, {guide.points.data(), guide.points.size()});
}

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
            slot = {id, curves_.size()};
            return;
        }
        if (slot.id == id) {
            curves_[slot.curve - 1] = curve;
            return;
        }
    }
}

const ReferenceCurve* ReferenceCurves::find(uint64_t id) const {
    if (curves_.empty())
        return nullptr;
    for (uint64_t k = hashMix(id) & mask_;; k = (k + 1) & mask_) {
        const Slot& slot = slots_[k];
        if (slot.curve == 0)
            return nullptr;
        if (slot.id == id)
            return &curves_[slot.curve - 1];
    }
}

} // namespace velloran
