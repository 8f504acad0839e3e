/*
 * Evaluates field a and either field b or the constant at the same place, then joins the two
 * numbers by the mode. The root, strand and point queries differ only in which query they pass on,
 * and share combineValues. a_ is used unchecked, while each use of b_ allows for null.
 */
#include "fields/CombineFieldValue.h"

#include <algorithm>

namespace velloran {

float combineValues(CombineMode mode, float x, float y, float fraction) {
    switch (mode) {
    case CombineMode::multiply:
        return x * y;
    case CombineMode::add:
        return x + y;
    case CombineMode::subtract:
        return x - y;
    case CombineMode::min:
        // A NaN in y fails the comparison and leaves x, here and in max.
        return y < x ? y : x;
    case CombineMode::max:
        return y > x ? y : x;
    case CombineMode::mix:
        // fraction is not clamped: x 2, y 6 and 0.25 give 3, while 1.5 gives 8.
        return x + (y - x) * fraction;
    }
    return x;
}

CombineFieldValue::CombineFieldValue(std::shared_ptr<const FieldValue> a,
                                     std::shared_ptr<const FieldValue> b, float constantB,
                                     CombineMode mode, float fraction)
    : a_(std::move(a)), b_(std::move(b)), constantB_(constantB), mode_(mode), fraction_(fraction) {}

float CombineFieldValue::atRoot(const StrandRoot& root) const {
    const float y = b_ ? b_->atRoot(root) : constantB_;
    return combineValues(mode_, a_->atRoot(root), y, fraction_);
}

float CombineFieldValue::atStrand(const StrandSet& strands, uint64_t strand) const {
    const float y = b_ ? b_->atStrand(strands, strand) : constantB_;
    return combineValues(mode_, a_->atStrand(strands, strand), y, fraction_);
}

float CombineFieldValue::atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const {
    const float y = b_ ? b_->atPoint(strands, strand, point) : constantB_;
    return combineValues(mode_, a_->atPoint(strands, strand, point), y, fraction_);
}

bool CombineFieldValue::perPoint() const { return a_->perPoint() || (b_ && b_->perPoint()); }

float CombineFieldValue::maxValue() const {
    const float a = a_->maxValue();
    const float b = b_ ? b_->maxValue() : constantB_;
    switch (mode_) {
    case CombineMode::subtract:
        // A field can lie below its maximum, so a positive one is not taken off: a 5 and b 2 give
        // 5, but a constant 2 gives 3.
        return b_ ? a - std::min(0.0f, b) : a - b;
    case CombineMode::mix:
        // The larger input bounds the blend while fraction lies in 0 to 1.
        return a > b ? a : b;
    case CombineMode::multiply:
    case CombineMode::add:
    case CombineMode::min:
    case CombineMode::max:
        return combineValues(mode_, a, b, fraction_);
    }
    return a;
}

void CombineFieldValue::validate(const StrandSet& strands) const {
    a_->validate(strands);
    if (b_)
        b_->validate(strands);
}

bool CombineFieldValue::readsStrands() const {
    return a_->readsStrands() || (b_ && b_->readsStrands());
}

// Both inputs must be strand local, whereas one is enough for perPoint and readsStrands; a
// constant never stands in the way.
bool CombineFieldValue::isStrandLocal() const {
    return a_->isStrandLocal() && (!b_ || b_->isStrandLocal());
}

} // namespace velloran
