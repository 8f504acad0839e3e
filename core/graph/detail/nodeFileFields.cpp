/*
 * Reads optional members of JSON objects by one policy: absent and null both count as not given,
 * while a present value of the wrong kind is an error that carries the caller's context. The text
 * and number readers both go through presentMember and so agree on what counts as missing.
 */
#include "graph/detail/nodeFileFields.h"

#include "graph/GraphError.h"

#include <nlohmann/json.hpp>

namespace velloran::detail {

const nlohmann::ordered_json* presentMember(const nlohmann::ordered_json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    // The pointer leads into the object itself and is good only while that member stays in place.
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string textField(const nlohmann::ordered_json& object, const char* key,
                      const std::string& context) {
    const nlohmann::ordered_json* value = presentMember(object, key);
    if (!value)
        return {};
    if (!value->is_string())
        throw GraphError(context + "\"" + key + "\" must be text");
    return value->get<std::string>();
}

std::optional<double> optionalNumber(const nlohmann::ordered_json& object, const char* key,
                                     const std::string& context) {
    const nlohmann::ordered_json* value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw GraphError(context + "\"" + key + "\" must be a number");
    return value->get<double>();
}

bool isWholeNumberFromOne(const nlohmann::ordered_json& value) {
    // Read as unsigned because values from 2^63 up do not fit the signed type and would come out
    // negative there.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() >= 1;
    return value.is_number_integer() && value.get<std::int64_t>() >= 1;
}

} // namespace velloran::detail
