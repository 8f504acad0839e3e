/*
 * Looks up a colour and an optional field under one parameter name and multiplies the two at a
 * strand or point, or returns the plain colour without a field.
 */
#include "fields/ColorField.h"

#include "graph/FieldValue.h"
#include "graph/ParamSet.h"

namespace velloran {

namespace {

// (0.5, 1, 0) by (0.5, 0.2, 1) gives (0.25, 0.2, 0), so a zero channel stays zero for any finite
// tint.
Vec3f tinted(const Vec3f& color, const Vec3f& by) {
    return {color.x * by.x, color.y * by.y, color.z * by.z};
}

} // namespace

ColorField::ColorField(const ParamSet& params, const std::string& paramName)
    : color(params.getVec3(paramName, Vec3f{0.0f, 0.0f, 0.0f})), field(params.field(paramName)) {}

Vec3f ColorField::atStrand(const StrandSet& strands, uint64_t strand) const {
    return field ? tinted(color, field->colorAtStrand(strands, strand)) : color;
}

Vec3f ColorField::atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const {
    return field ? tinted(color, field->colorAtPoint(strands, strand, point)) : color;
}

bool ColorField::isStrandLocal() const { return !field || field->isStrandLocal(); }

} // namespace velloran
