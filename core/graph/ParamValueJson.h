#pragma once

#include "graph/ParamValue.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

namespace velloran {

// A parameter value read from its JSON form. The JSON kind decides, except that a number
// follows the kind of the specification's default (null when the parameter has none); a null
// where a number is expected gives that default, since a value that was not finite is written
// as null. Throws GraphError naming the parameter; the JSON library's errors (a map source or
// "component" that is not a text, a "linear" that is not a boolean) pass.
ParamValue readParamValue(const nlohmann::json& value, const ParamValue* specDefault,
                          const std::string& name);

// The JSON form of a value: 32-bit numbers widened, a ramp as its key pairs (an object with
// "linear" only for a linear ramp), a map reference with all four members.
nlohmann::json writeParamValue(const ParamValue& value);

// A ramp given as JSON text. Throws GraphError "ramp: malformed JSON" for text that is not
// JSON, "ramp: needs keys [[position, value], ...]" for a value of another kind, and the
// messages of readParamValue.
Ramp parseRampJson(const std::string& text);

// The values as one compact JSON object, members in name order.
std::string paramValuesJson(const std::map<std::string, ParamValue>& values);

// The JSON key of a map source: "texture", "colorSet", "attribute", "expression" or "guide";
// "texture" for an index outside 0 to 4.
const char* mapSourceName(MapSource source);

} // namespace velloran
