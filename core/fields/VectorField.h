#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {

struct ChannelBinding;
class Expression;
class ParamSet;
class ScalpMesh;
class StrandSet;

// A vector parameter resolved for one evaluation: the constant vector, or a vector expression
// held as a map reference of source expression. Queries are const and may run from many threads
// once validate has returned.
class VectorField {
public:
    // The scalp may be null and must outlive the field. Throws GraphError "param '<name>': ..."
    // for another map source or an expression that does not compile as a vector.
    VectorField(const ParamSet& params, const std::string& paramName, const ScalpMesh* scalp);

    // Binds the expression's channels to the strands; nothing without an expression. Throws
    // GraphError when the expression reads a name that is no channel of the strands.
    void validate(const StrandSet& strands);

    Vec3f atStrand(const StrandSet& strands, uint64_t strand) const;
    // `point` is the index within the strand.
    Vec3f atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const;
    Vec3f atRoot(const StrandRoot& location) const;
    bool perPoint() const;
    // False only for an expression reading the length of the longest strand.
    bool isStrandLocal() const;

    Vec3f constant{0.0f, 0.0f, 0.0f};
    bool hasExpression = false;

private:
    const ChannelBinding* bindingFor(const StrandSet& strands) const;

    std::shared_ptr<const Expression> expression_;
    const ScalpMesh* scalp_ = nullptr;
    std::string paramName_;
    const StrandSet* boundStrands_ = nullptr;
    std::shared_ptr<const ChannelBinding> binding_;
};

} // namespace velloran
