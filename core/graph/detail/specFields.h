#pragma once

#include "graph/ParamSpec.h"

#include <string>
#include <utility>
#include <vector>

namespace velloran::detail {

// The fields ParamSpec has no builder for, set in the same one-expression style; shared by
// every area that declares node parameters.
inline ParamSpec withUnit(ParamSpec spec, std::string unit) {
    spec.unit = std::move(unit);
    return spec;
}

inline ParamSpec withChoices(ParamSpec spec, std::vector<std::string> choices) {
    spec.choices = std::move(choices);
    return spec;
}

// A vector that also takes an expression giving one vector per strand.
inline ParamSpec withVectorExpression(ParamSpec spec) {
    spec.vectorExpression = true;
    return spec;
}

} // namespace velloran::detail
