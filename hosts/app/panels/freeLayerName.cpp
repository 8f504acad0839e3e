/*
 * Finds a layer name that is still free by probing the correctives with candidates.
 */
#include "app/panels/freeLayerName.h"

#include "guides/Correctives.h"

namespace velloran::app {

std::string freeLayerName(const Correctives& correctives, const std::string& base) {
    if (!correctives.find(base))
        return base;
    return numberedLayerName(correctives, base);
}

std::string numberedLayerName(const Correctives& correctives, const std::string& base) {
    // Counting restarts at 1 on each call, so with layer1 and layer3 taken the gap layer2 is
    // returned.
    for (long k = 1;; ++k)
        if (std::string name = base + std::to_string(k); !correctives.find(name))
            return name;
}

} // namespace velloran::app
