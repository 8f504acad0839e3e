/*
 * Resolves a vector parameter to either a constant or a compiled expression and answers queries
 * per strand, point or root. The constructor picks the form, validate binds the expression to a
 * strand set, and the strand and point queries then use that binding.
 */
#include "fields/VectorField.h"

#include "expression/Expression.h"
#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "graph/ParamValueJson.h"
#include "graph/mapExpression.h"
#include "strands/StrandSet.h"

namespace velloran {

VectorField::VectorField(const ParamSet& params, const std::string& paramName,
                         const ScalpMesh* scalp)
    : scalp_(scalp), paramName_(paramName) {
    constant = params.getVec3(paramName, Vec3f{0.0f, 0.0f, 0.0f});
    // The stored value is inspected directly to tell a map reference from a plain vector, which
    // leaves only the constant in use.
    const auto stored = params.values.find(paramName);
    const MapRef* map =
        stored == params.values.end() ? nullptr : std::get_if<MapRef>(&stored->second);
    if (!map)
        return;
    if (map->kind != MapSource::expression)
        throw GraphError("param '" + paramName + "': a vector takes an expression (a " +
                         mapSourceName(map->kind) + " map gives one number)");
    expression_ = compileMapExpression(*map, ExpressionKind::Vector, paramName);
    hasExpression = true;
}

void VectorField::validate(const StrandSet& strands) {
    if (!hasExpression)
        return;
    binding_ = bindMapExpression(*expression_, strands, paramName_);
    // Set only after binding succeeds: if binding throws the first time, this stays null and
    // perPoint does not dereference a null binding.
    boundStrands_ = &strands;
}

const ChannelBinding* VectorField::bindingFor(const StrandSet& strands) const {
    // Strand sets are matched by count, not by address: a field bound to 100 strands uses its
    // binding for another set of 100, but passes null for one of 50. The bound set is dereferenced
    // here, so it must outlive the queries.
    return boundStrands_ && boundStrands_->strandCount() == strands.strandCount() ? binding_.get()
                                                                                  : nullptr;
}

Vec3f VectorField::atStrand(const StrandSet& strands, uint64_t strand) const {
    if (!hasExpression)
        return constant;
    return expression_->evalStrandVector(strands, strand, scalp_, bindingFor(strands));
}

Vec3f VectorField::atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const {
    if (!hasExpression)
        return constant;
    const ChannelBinding* binding = bindingFor(strands);
    // An expression that does not vary along the strand is evaluated per strand, so all its points
    // get the same vector.
    const bool alongStrand = binding ? binding->perPoint : expression_->reads().pointVariables;
    return alongStrand ? expression_->evalPointVector(strands, strand, point, scalp_, binding)
                       : expression_->evalStrandVector(strands, strand, scalp_, binding);
}

Vec3f VectorField::atRoot(const StrandRoot& location) const {
    return hasExpression ? expression_->evalRootVector(location, scalp_) : constant;
}

bool VectorField::perPoint() const {
    if (!hasExpression)
        return false;
    return boundStrands_ ? binding_->perPoint : expression_->reads().pointVariables;
}

bool VectorField::isStrandLocal() const { return !hasExpression || !expression_->readsLongest(); }

} // namespace velloran
