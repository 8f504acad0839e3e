/*
 * Filters the names split from a prototype text, trying the built-ins first so that the resolver
 * is not asked about a built-in name.
 */
#include "strands/missingPrototypes.h"

#include "strands/builtinPrototypes.h"
#include "strands/splitPrototypeNames.h"

#include <algorithm>

namespace velloran {

std::vector<std::string> missingPrototypes(const std::string& prototypeText,
                                           const PrototypeResolver& resolver) {
    std::vector<std::string> missing;
    for (const std::string& name : splitPrototypeNames(prototypeText)) {
        if (name.empty() || builtinPrototype(name) != nullptr)
            continue;
        if (resolver && resolver(name) != nullptr)
            continue;
        // Unknown names x, y, x give x, y: the search drops repeats without reordering.
        if (std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    }
    return missing;
}

} // namespace velloran
