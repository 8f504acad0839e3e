#include "graph/ScalarField.h"

#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "mesh/SubdividedSurface.h"
#include "mesh/SubdivisionPlan.h"

namespace velloran {

ScalarField::ScalarField(const ParamSet& params, const std::string& paramName,
                         const ScalpMesh* scalp, const GuideSet*) {
    constant = static_cast<float>(params.getNumber(paramName, 0.0));
    field_ = params.field(paramName);
    const auto stored = params.values.find(paramName);
    const bool holdsMap =
        stored != params.values.end() && std::holds_alternative<MapRef>(stored->second);
    if (field_) {
        mapped = true;
        scale_ = holdsMap ? 1.0f : constant;
        plan_ = SubdividedSurface(scalp).plan;
        return;
    }
    if (holdsMap)
        throw GraphError("param '" + paramName +
                         "': maps (textures, colour sets, attributes, expressions, guide "
                         "layers) are not available in this build");
}

void ScalarField::validate(const StrandSet& strands) {
    if (field_)
        field_->validate(strands);
}

float ScalarField::atMappedRoot(const StrandRoot& location) const {
    if (!field_)
        return constant;
    return field_->atRoot(plan_ ? plan_->refinedLocation(location) : location) * scale_;
}

float ScalarField::maxValue() const { return field_ ? field_->maxValue() * scale_ : constant; }

bool ScalarField::perPoint() const { return field_ && field_->perPoint(); }

bool ScalarField::readsStrands() const { return field_ && field_->readsStrands(); }

bool ScalarField::isStrandLocal() const { return !field_ || field_->isStrandLocal(); }

} // namespace velloran
