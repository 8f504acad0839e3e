#include "graph/expressionEnvironment.h"

#include "expression/ExpressionError.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/MapCatalogValue.h"
#include "graph/detail/FieldMap.h"
#include "graph/detail/runIsolated.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/frameRate.h"

#include <map>
#include <mutex>

namespace velloran {

namespace {

// The answers of one environment, shared by the copies of its resolver.
struct Found {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const ExpressionMap>> maps;
};

struct ResolverInputs {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const MapCatalogValue> catalogue;
    std::shared_ptr<const GuideSet> guides;
    std::shared_ptr<const GuideHierarchy> hierarchy;
};

bool carries(const GuideSet& guides, const std::string& layer) {
    for (const Guide& guide : guides.guides)
        if (guide.attributes.count(layer) != 0 || guide.pointAttributes.count(layer) != 0)
            return true;
    return false;
}

// The "guides" input when it carries the layer, else the hierarchy's deepest level when that
// carries it or there is no guide set.
std::shared_ptr<const GuideSet> guidesCarrying(const ResolverInputs& inputs,
                                               const std::string& layer) {
    if (inputs.guides && carries(*inputs.guides, layer))
        return inputs.guides;
    if (inputs.hierarchy) {
        auto deepest = std::make_shared<const GuideSet>(inputs.hierarchy->levelGuides(-1));
        if (!inputs.guides || carries(*deepest, layer))
            return deepest;
    }
    return inputs.guides;
}

std::string mapPrefix(const std::string& name) { return "map (\"" + name + "\"): "; }

// The map of the name, or null; runs under the environment's mutex.
std::shared_ptr<const ExpressionMap> resolve(const ResolverInputs& inputs,
                                             const std::string& name) {
    const MapCatalogEntry* entry = inputs.catalogue ? inputs.catalogue->find(name) : nullptr;
    // Outside the catalogue a scalp colour set wins over a guide layer of the same name.
    std::string kind;
    if (entry)
        kind = entry->kind;
    else if (inputs.scalp && inputs.scalp->hasColorSet(name))
        kind = "vertices";
    // Only a guide map looks at the guides: the hierarchy's level is a copy.
    std::shared_ptr<const GuideSet> guides;
    bool guideLayer = false;
    if (kind.empty() || kind == "guides") {
        guides = guidesCarrying(inputs, name);
        guideLayer = guides && carries(*guides, name);
        if (guideLayer && !entry)
            kind = "guides";
    }

    MapRef map;
    if (kind == "texture") {
        if (entry->texture.empty())
            throw ExpressionError(mapPrefix(name) + "the texture map has no image file yet");
        map.kind = MapSource::texture;
        map.source = entry->texture;
    } else if (kind == "vertices") {
        if (!inputs.scalp || !inputs.scalp->hasColorSet(name))
            throw ExpressionError(mapPrefix(name) + "the vertex map does not fit this scalp");
        map.kind = MapSource::colorSet;
        map.source = name;
    } else if (kind == "guides" && guideLayer) {
        map.kind = MapSource::guide;
        map.source = name;
    } else {
        return nullptr;
    }
    std::shared_ptr<const ExpressionMap> built;
    try {
        // A guide layer's point index may run parallel loops; their waiting thread must not take
        // another expression's task that would wait for this mutex.
        detail::runIsolated([&] {
            built = std::make_shared<const detail::FieldMap>(
                map, inputs.scalp, map.kind == MapSource::guide ? guides : nullptr);
        });
    } catch (const GraphError& e) {
        throw ExpressionError(mapPrefix(name) + e.what());
    }
    return built;
}

} // namespace

ExpressionEnvironment expressionEnvironment(const EvalContext& context) {
    ExpressionEnvironment environment;
    environment.time = context.time;
    environment.frame = secondsToFrames(context.time, context.framesPerSecond);
    auto found = std::make_shared<Found>();
    ResolverInputs inputs;
    inputs.scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    inputs.catalogue = sharedInput<MapCatalogValue>(context.input("maps"));
    inputs.guides = sharedInput<GuideSet>(context.input("guides"));
    inputs.hierarchy = sharedInput<GuideHierarchy>(context.input("hierarchy"));
    environment.resolveMap = [found, inputs](const std::string& name) {
        const std::lock_guard<std::mutex> lock(found->mutex);
        const auto known = found->maps.find(name);
        if (known != found->maps.end())
            return known->second;
        std::shared_ptr<const ExpressionMap> map = resolve(inputs, name);
        found->maps.emplace(name, map);
        return map;
    };
    return environment;
}

} // namespace velloran
