/*
 * Builds the list of built-in names on first use from fixed names and the shared name tables, then
 * returns the same vector by reference.
 */
#include "expression/builtinInputNames.h"

#include "expression/detail/expressionNames.h"

#include <algorithm>

namespace velloran {

const std::vector<std::string>& builtinInputNames() {
    // Initialisation of a function's static is thread safe, so concurrent first calls build one
    // list.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"P",    "width", "color",      "tangent", "prev",
                                         "root", "tip",   "pointCount", "channel"};
        for (std::string_view variable : detail::expressionVariableNames)
            list.emplace_back(variable);
        // Skips vector names already in the list, which would otherwise appear twice.
        for (const detail::VectorVariable& vector : detail::vectorVariables)
            if (std::find(list.begin(), list.end(), vector.name) == list.end())
                list.emplace_back(vector.name);
        for (const detail::NameAlias& alias : detail::compatibilityAliases)
            list.emplace_back(alias.name);
        list.emplace_back("F");
        list.emplace_back("pi");
        return list;
    }();
    return names;
}

} // namespace velloran
