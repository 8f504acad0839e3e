/*
 * Supplies the base answers of a field, so that a derived one needs only root, strand and maximum
 * queries. Colours go through the virtual scalar queries, so an overridden atPoint also changes
 * the grey.
 */
#include "graph/FieldValue.h"

namespace velloran {

float FieldValue::atPoint(const StrandSet& strands, uint64_t strand, uint64_t) const {
    return atStrand(strands, strand);
}

bool FieldValue::perPoint() const { return false; }

void FieldValue::validate(const StrandSet&) const {}

// The cautious answer: a field that overrides nothing counts as depending on strand shapes.
bool FieldValue::readsStrands() const { return true; }

bool FieldValue::isStrandLocal() const { return false; }

const ScalarField* FieldValue::scalarField() const { return nullptr; }

bool FieldValue::isColor() const { return false; }

Vec3f FieldValue::colorAtStrand(const StrandSet& strands, uint64_t strand) const {
    const float v = atStrand(strands, strand);
    return {v, v, v};
}

Vec3f FieldValue::colorAtPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const {
    const float v = atPoint(strands, strand, point);
    return {v, v, v};
}

std::shared_ptr<const FieldValue> constantField(float value) {
    return std::make_shared<const ConstantFieldValue>(value);
}

} // namespace velloran
