#pragma once

#include "graph/FieldValue.h"

#include <memory>

namespace velloran {

// How a FieldCombine value joins a (x) and b (y); the numbers are stored.
enum class CombineMode : int32_t { multiply = 0, add = 1, subtract = 2, min = 3, max = 4, mix = 5 };

// x and y joined by the mode; a mode outside the list gives x.
float combineValues(CombineMode mode, float x, float y, float fraction);

// Two fields joined by a mode; without b the constant stands in for it. Answers the flags as
// its inputs do.
class CombineFieldValue final : public FieldValue {
public:
    // a is never null; b may be.
    CombineFieldValue(std::shared_ptr<const FieldValue> a, std::shared_ptr<const FieldValue> b,
                      float constantB, CombineMode mode, float fraction);

    float atRoot(const StrandRoot& root) const override;
    float atStrand(const StrandSet& strands, uint64_t strand) const override;
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const override;
    bool perPoint() const override;
    // Assumes both fields are not negative for multiply.
    float maxValue() const override;
    void validate(const StrandSet& strands) const override;
    bool readsStrands() const override;
    bool isStrandLocal() const override;

private:
    std::shared_ptr<const FieldValue> a_;
    std::shared_ptr<const FieldValue> b_;
    float constantB_;
    CombineMode mode_;
    float fraction_;
};

} // namespace velloran
