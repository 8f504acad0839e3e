/*
 * Takes the description inside a static's initialiser, so the lookup runs once and a GraphError
 * becomes an empty object that is kept.
 */
#include "app/overlay/hairColorDescription.h"

#include "graph/GraphError.h"
#include "graph/operatorCatalogue.h"

#include <nlohmann/json.hpp>

namespace velloran::app {

const nlohmann::json& hairColorDescription() {
    static const nlohmann::json description = [] {
        try {
            return operatorDescription("HairColor");
        } catch (const GraphError&) {
            return nlohmann::json::object();
        }
    }();
    return description;
}

} // namespace velloran::app
