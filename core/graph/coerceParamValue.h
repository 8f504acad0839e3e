#pragma once

#include "graph/ParamSpec.h"
#include "graph/ParamValue.h"

#include <memory>

namespace velloran {

class FieldValue;

// The constant field of a whole-node number, integer or bool (1 or 0); null for a null pointer
// and for every other kind.
std::shared_ptr<const FieldValue> constantFieldOf(const ParamValue* value);

// A value fed through a Value port converted to the kind of the spec's default: numbers,
// integers and bools convert among each other (integers round half away from zero), a number
// fills a vector, texts must be one of the choices. Throws GraphError naming the parameter
// when the value does not fit.
ParamValue coerceParamValue(const ParamValue& fed, const ParamSpec& spec);

} // namespace velloran
