/*
 * Looks up named inputs from the innermost scope outwards and hashes one scope's entries.
 */
#include "graph/GraphInputs.h"

#include "strands/hash.h"

namespace velloran {

const GraphInputs::Entry* GraphInputs::find(const std::string& name) const {
    for (const GraphInputs* scope = this; scope != nullptr; scope = scope->parent) {
        const auto it = scope->values.find(name);
        if (it != scope->values.end())
            return &it->second;
    }
    return nullptr;
}

void GraphInputs::set(const std::string& name, PortValue value, uint64_t stamp) {
    values.insert_or_assign(name, Entry{std::move(value), stamp});
}

uint64_t GraphInputs::hash() const {
    uint64_t h = 0xcf294d6e7526d148ull;
    for (const auto& [name, entry] : values) {
        h = hashString(h, name);
        // The stamp stands in for the value, so a replaced value changes the hash only if it comes
        // with a different stamp.
        h = hashCombine(h, entry.stamp);
    }
    return h;
}

} // namespace velloran
