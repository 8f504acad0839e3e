#include "graph/findMap.h"

#include "graph/EvalContext.h"
#include "graph/MapCatalogValue.h"

namespace velloran {

const MapCatalogEntry* findMap(const EvalContext& context, const std::string& name) {
    if (name.empty())
        return nullptr;
    // The inputs keep the catalogue alive beyond this copy of the pointer.
    const auto catalogue = sharedInput<MapCatalogValue>(context.input("maps"));
    return catalogue ? catalogue->find(name) : nullptr;
}

} // namespace velloran
