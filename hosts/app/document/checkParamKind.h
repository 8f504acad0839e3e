#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace velloran::app {

// What one entry of a node description's "params" asks of a value.
struct ParamKind {
    std::string kind; // "bool", "int", "float", "string", "vec3", "ramp" or "map"
    bool mappable = false;
};

// The kinds of every entry of the description's "params" named `param`, in order; none for a
// parameter the description does not list. Members of the wrong type read as absent.
std::vector<ParamKind> paramKinds(const nlohmann::json& description, const std::string& param);

// Empty when the value suits every kind, else "<node>.<param> takes a <kind>" (+ " or a map"
// for a mappable entry) for the first it does not. A map binding (an object) passes a mappable
// "int" or "float"; a number that is not finite, alone or in a "vec3", never passes.
std::string checkParamKind(const std::vector<ParamKind>& kinds, const std::string& node,
                           const std::string& param, const nlohmann::json& value);

} // namespace velloran::app
