/*
 * Decides by a repeatable draw per strand id whether a strand may become a centre.
 */
#include "operators/clump/CenterWeight.h"

#include "graph/ScalarField.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

namespace velloran {

bool CenterWeight::passes(const StrandSet& strands, uint64_t i, uint64_t seed) const {
    const float w = field ? field->atStrand(strands, i) : constant;
    return w > unitFloat(hashCombine(strands.ids.get()[i], seed ^ 0xc3e7));
}

bool CenterWeight::isConstant() const { return !field || !field->mapped; }

CenterWeight centerWeight(const ScalarField& field) {
    CenterWeight weight;
    weight.field = &field;
    weight.constant = field.constant;
    // Written as a negated comparison so that a NaN constant counts as weighted and goes through
    // passes, where it fails.
    weight.weighted = field.mapped || !(field.constant >= 1.0f);
    return weight;
}

} // namespace velloran
