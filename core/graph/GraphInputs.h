#pragma once

#include "graph/PortValue.h"

#include <cstdint>
#include <map>
#include <string>

namespace velloran {

// The named inputs a graph is evaluated with (scalp, guides, maps, controls, ...), each with a
// change stamp. A scope may sit inside another one, whose names it hides.
struct GraphInputs {
    struct Entry {
        PortValue value;
        uint64_t stamp = 0;
    };

    std::map<std::string, Entry> values;
    // The enclosing scope, or null; it must outlive this one.
    const GraphInputs* parent = nullptr;

    // The entry of that name here, else in the enclosing scopes; null when none has it.
    const Entry* find(const std::string& name) const;

    // Inserts or replaces an entry.
    void set(const std::string& name, PortValue value, uint64_t stamp);

    // A hash of this scope's names and stamps, in name order (the enclosing scopes do not
    // enter).
    uint64_t hash() const;
};

} // namespace velloran
