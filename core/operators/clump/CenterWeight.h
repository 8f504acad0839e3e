#pragma once

#include <cstdint>

namespace velloran {

class ScalarField;
class StrandSet;

// Which strands may become clump centres: every strand, or, when weighted, those whose
// centerWeight value beats a draw from their id and the seed.
struct CenterWeight {
    // The resolved centerWeight, or null for a constant.
    const ScalarField* field = nullptr;
    // The weight's number when it does not vary.
    float constant = 1.0f;
    // The weight varies over the scalp or its constant is below 1; otherwise every strand passes.
    bool weighted = false;

    // Whether strand i passes: w > U(hashCombine(id, seed ^ 0xc3e7)); a NaN weight fails.
    bool passes(const StrandSet& strands, uint64_t i, uint64_t seed) const;
    // Whether the weight is one number (the plan can then be cached under it).
    bool isConstant() const;
};

// The weight of a resolved centerWeight field, which must outlive it.
CenterWeight centerWeight(const ScalarField& field);

} // namespace velloran
