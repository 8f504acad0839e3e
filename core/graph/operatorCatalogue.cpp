/*
 * Keeps a searchable map of operator descriptions, parsed from the JSON text that describes the
 * registered types. Every lookup goes through operatorCatalogue, which compares the registry's
 * type count with the one stored at the last build and builds a new map when they differ. Older
 * maps are kept, so references handed out earlier stay good.
 */
#include "graph/operatorCatalogue.h"

#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/Port.h"
#include "graph/operatorDescriptions.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace velloran {

namespace {

using nlohmann::json;

// The mutex guards both other members. Holding the maps by pointer lets the vector grow without
// moving a map that callers refer to.
struct CatalogueStore {
    std::mutex mutex;
    std::size_t typeCount = 0;
    // Every catalogue built, the current one last. Callers keep references to what they were
    // given; a rebuild follows only a registration, so the list stays short.
    std::vector<std::unique_ptr<const OperatorCatalogue>> built;
};

CatalogueStore& catalogueStore() {
    static CatalogueStore store;
    return store;
}

std::unique_ptr<const OperatorCatalogue> buildCatalogue() {
    auto catalogue = std::make_unique<OperatorCatalogue>();
    for (json& description : json::parse(operatorDescriptionsJson())) {
        std::string type = description.at("type").get<std::string>();
        (*catalogue)[std::move(type)] = std::move(description);
    }
    return catalogue;
}

} // namespace

const OperatorCatalogue& operatorCatalogue() {
    CatalogueStore& store = catalogueStore();
    const std::lock_guard<std::mutex> lock(store.mutex);
    const std::size_t count = OperatorRegistry::instance().typeNames().size();
    // An empty catalogue is not reused, so a call made before any registration does not fix the
    // result.
    if (!store.built.empty() && !store.built.back()->empty() && count == store.typeCount)
        return *store.built.back();
    // The build runs before either member changes; if it throws, the former list and count remain
    // and the next call tries again.
    store.built.push_back(buildCatalogue());
    store.typeCount = count;
    return *store.built.back();
}

const json& operatorDescription(const std::string& type) {
    const OperatorCatalogue& catalogue = operatorCatalogue();
    const auto it = catalogue.find(type);
    if (it == catalogue.end())
        throw GraphError("unknown operator type '" + type + "'");
    return it->second;
}

// Equal names pass before any parsing, even when they name no port type. Otherwise an unknown name
// raises GraphError, which counts here as not connectable.
bool typesConnectable(const std::string& outputType, const std::string& inputType) {
    if (outputType == inputType)
        return true;
    try {
        return portTypesCompatible(portTypeFromName(outputType), portTypeFromName(inputType));
    } catch (const GraphError&) {
        return false;
    }
}

} // namespace velloran
