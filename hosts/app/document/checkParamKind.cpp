/*
 * Checks a value against the kinds a node description declares for a parameter. paramKinds
 * collects the declared kinds, and checkParamKind tests the value against them one by one and
 * words the first mismatch. An empty message means the value is accepted.
 */
#include "app/document/checkParamKind.h"

#include "app/document/detail/jsonMembers.h"

#include <cmath>

namespace velloran::app {
namespace {

// A typed 1e999 reads as infinity, which graph text would store as null.
bool finiteNumber(const nlohmann::json& value) {
    return value.is_number() && (!value.is_number_float() || std::isfinite(value.get<double>()));
}

// `mapOk` matters to "int" and "float" alone. An "int" refuses 2.0, since JSON holds that as a
// float, while a "float" accepts the integer 2. A "ramp" or "map" takes any value, and a kind not
// listed here refuses every value.
bool passesKind(const std::string& kind, const nlohmann::json& value, bool mapOk) {
    if (kind == "bool")
        return value.is_boolean();
    if (kind == "int")
        return value.is_number_integer() || mapOk;
    if (kind == "float")
        return finiteNumber(value) || mapOk;
    if (kind == "string")
        return value.is_string();
    if (kind == "vec3") {
        if (!value.is_array() || value.size() != 3)
            return false;
        // Only numbers are tested here; elements of other types pass, so just the length of three
        // is certain afterwards.
        for (const nlohmann::json& element : value)
            if (element.is_number() && !finiteNumber(element))
                return false;
        return true;
    }
    return kind == "ramp" || kind == "map";
}

} // namespace

// A name listed twice yields two kinds, and the value must then suit both.
std::vector<ParamKind> paramKinds(const nlohmann::json& description, const std::string& param) {
    std::vector<ParamKind> kinds;
    const nlohmann::json* params = detail::findMember(description, "params");
    if (!params || !params->is_array())
        return kinds;
    for (const nlohmann::json& entry : *params)
        if (detail::textMemberIs(entry, "name", param))
            kinds.push_back(
                {detail::textMember(entry, "kind"), detail::boolMember(entry, "mappable")});
    return kinds;
}

std::string checkParamKind(const std::vector<ParamKind>& kinds, const std::string& node,
                           const std::string& param, const nlohmann::json& value) {
    // With no kinds the loop does not run, so a parameter the description does not list is
    // accepted.
    for (const ParamKind& entry : kinds)
        if (!passesKind(entry.kind, value, entry.mappable && value.is_object()))
            return node + "." + param + " takes a " + entry.kind +
                   (entry.mappable ? " or a map" : "");
    return {};
}

} // namespace velloran::app
