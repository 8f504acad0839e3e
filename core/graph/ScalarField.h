#pragma once

#include "graph/FieldValue.h"
#include "strands/StrandRoot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {

struct GuideSet;
class ParamSet;
class ScalpMesh;
class StrandSet;
class SubdivisionPlan;

// A number parameter resolved once for one evaluation: a bound field times a scale, or the
// constant number. Queries are const and may run from many threads once validate has returned.
class ScalarField {
public:
    // Resolves the parameter. The scalp may be null and must outlive the field. Throws
    // GraphError for a map reference without a bound field: map sources are not available yet.
    ScalarField(const ParamSet& params, const std::string& paramName, const ScalpMesh* scalp,
                const GuideSet* guides);

    // Checks the strands against what the value reads; call before any query on them. Throws
    // GraphError.
    void validate(const StrandSet& strands);

    float atRoot(const StrandRoot& root) const {
        return field_ ? field_->atRoot(root) * scale_ : constant;
    }
    // The value at a location on the placement surface: the cage of a refined scalp, else the
    // scalp. A bound field is read at the location carried onto the refined scalp.
    float atMappedRoot(const StrandRoot& location) const;
    // Inline: blends ask once per strand or per point.
    float atStrand(const StrandSet& strands, uint64_t strand) const {
        return field_ ? field_->atStrand(strands, strand) * scale_ : constant;
    }
    // `point` is the index within the strand.
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const {
        return field_ ? field_->atPoint(strands, strand, point) * scale_ : constant;
    }
    // An upper bound of the values.
    float maxValue() const;
    // Whether the value can differ between points of one strand.
    bool perPoint() const;
    // Whether the value depends on the shape of the strands.
    bool readsStrands() const;
    // Whether a strand's value depends on that strand alone: a bound field answers for itself;
    // a constant always is.
    bool isStrandLocal() const;

    // The parameter's number, clamped to its limits; 0 when absent or a map reference.
    float constant = 0.0f;
    // A field is bound or the parameter holds a map reference.
    bool mapped = false;

private:
    std::shared_ptr<const FieldValue> field_;
    float scale_ = 1.0f;
    // The refinement of the scalp, found only for a bound field on a refined scalp.
    std::shared_ptr<const SubdivisionPlan> plan_;
};

} // namespace velloran
