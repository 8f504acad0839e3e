/*
 * Parses a graph text and visits every value in it, collecting the prototype names that Instance
 * and Scales objects ask for. The names gather in a set, which gives the result its order and
 * drops duplicates.
 */
#include "graph/graphMeshPrototypes.h"

#include "strands/builtinPrototypes.h"
#include "strands/splitPrototypeNames.h"

#include <nlohmann/json.hpp>

#include <set>

namespace velloran {

namespace {

// The pointer refers into the object, so it holds only while the document lives unchanged. A
// member that is not a string counts as absent.
const std::string* stringMember(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>()
                                                       : nullptr;
}

void addNodePrototypes(const nlohmann::json& object, std::set<std::string>& names) {
    const std::string* type = stringMember(object, "type");
    if (type == nullptr || (*type != "Instance" && *type != "Scales"))
        return;
    const auto params = object.find("params");
    if (params == object.end() || !params->is_object())
        return;
    const std::string* prototype = stringMember(*params, "prototype");
    if (prototype == nullptr)
        return;
    // One param can name several prototypes; empty pieces and built-in names are dropped here.
    for (std::string& name : splitPrototypeNames(*prototype))
        if (!name.empty() && builtinPrototype(name) == nullptr)
            names.insert(std::move(name));
}

} // namespace

std::vector<std::string> graphMeshPrototypes(const std::string& graphText) {
    const nlohmann::json document =
        nlohmann::json::parse(graphText.empty() ? std::string("{}") : graphText, nullptr, false);
    // Parsing runs with exceptions off, so malformed text arrives as a discarded value.
    if (document.is_discarded())
        return {};
    std::set<std::string> names;
    // An explicit stack: a graph text from a file may nest arrays deeper than the call stack.
    std::vector<const nlohmann::json*> pending{&document};
    // Values come off the stack last in, first out, which cannot affect the result because the set
    // sorts it.
    while (!pending.empty()) {
        const nlohmann::json& value = *pending.back();
        pending.pop_back();
        if (value.is_object()) {
            addNodePrototypes(value, names);
            for (const auto& member : value.items())
                pending.push_back(&member.value());
        } else if (value.is_array()) {
            for (const nlohmann::json& element : value)
                pending.push_back(&element);
        }
    }
    return {names.begin(), names.end()};
}

} // namespace velloran
