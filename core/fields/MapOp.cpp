/*
 * Turns the map name in the node's parameters into six fields. evaluateAll takes the scalp and
 * guides from the evaluation context rather than from ports, lets mapRefFor decide whether the
 * name means a texture, a scalp colour set or a guide layer, and wraps that reference in field
 * objects sharing the scalp and guides. contextHash resolves the name separately, without
 * throwing, to identify the content behind it. A change to how names are resolved therefore has to
 * be made in both paths, or the hash may describe another source than the one evaluated.
 */
#include "fields/MapOp.h"

#include "fields/MapColorFieldValue.h"
#include "fields/MapFieldValue.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/GraphInputs.h"
#include "graph/MapCatalogEntry.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/outsideHashes.h"
#include "graph/findMap.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "images/isTexturePath.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

// Null guides count as carrying nothing. A single guide with the name in either of its two
// attribute tables is enough.
bool guidesCarryLayer(const GuideSet* guides, const std::string& name) {
    if (guides == nullptr)
        return false;
    return std::any_of(guides->guides.begin(), guides->guides.end(), [&](const Guide& guide) {
        return guide.attributes.contains(name) || guide.pointAttributes.contains(name);
    });
}

// The "guides" input, or the hierarchy's deepest level where that carries the layer and the
// input does not (or is missing).
std::shared_ptr<const GuideSet> guidesFor(const EvalContext& context, const std::string& name) {
    std::shared_ptr<const GuideSet> guides = sharedInput<GuideSet>(context.input("guides"));
    if (guides && guidesCarryLayer(guides.get(), name))
        return guides;
    const std::shared_ptr<const GuideHierarchy> hierarchy =
        sharedInput<GuideHierarchy>(context.input("hierarchy"));
    if (!hierarchy)
        return guides;
    auto deepest = std::make_shared<const GuideSet>(hierarchy->levelGuides(-1));
    // Without a "guides" input the deepest level is returned even if it lacks the layer, and the
    // caller's own carry test then reports that. With both present, it replaces the input only
    // when it carries the layer.
    if (!guides || guidesCarryLayer(deepest.get(), name))
        return deepest;
    return guides;
}

// The map reference the name denotes, by the catalogue's kind or else by what carries it.
MapRef mapRefFor(const std::string& name, const MapCatalogEntry* entry, const ScalpMesh* scalp,
                 bool carried) {
    std::string kind = entry != nullptr ? entry->kind : std::string();
    const bool onScalp = scalp != nullptr && scalp->hasColorSet(name);
    if (kind.empty()) {
        // The order of these tests settles ties when the catalogue gives no kind: a name that is
        // both a scalp colour set and a guide layer reads the scalp, and a file path is tried
        // last.
        if (onScalp)
            kind = "vertices";
        else if (carried)
            kind = "guides";
        else if (isTexturePath(name))
            kind = "image";
    }
    MapRef map;
    if (kind == "image") {
        map.kind = MapSource::texture;
        map.source = name;
    } else if (kind == "texture") {
        // The entry cannot be null here: the fallback above never yields "texture", so this kind
        // can only have come from an entry.
        if (entry->texture.empty())
            throw GraphError("Map '" + name +
                             "': the texture map has no image file yet (paint it in Maps > Paint)");
        map.kind = MapSource::texture;
        map.source = entry->texture;
    } else if (kind == "vertices") {
        // A catalogue kind is not enough by itself: the scalp must hold a colour set of this name,
        // and a null scalp is refused the same way.
        if (!onScalp)
            throw GraphError("Map '" + name +
                             "': the vertex map does not fit this scalp (paint it again, or "
                             "convert it, in Maps > Paint)");
        map.kind = MapSource::colorSet;
        map.source = name;
    } else if (kind == "guides") {
        if (!carried)
            throw GraphError("Map '" + name +
                             "': no guide carries the layer (paint it in Maps > Paint)");
        map.kind = MapSource::guide;
        map.source = name;
    } else {
        throw GraphError("Map: no map or image named '" + name +
                         "' (Maps > Paint > New... makes a map)");
    }
    return map;
}

} // namespace

std::string MapOp::typeName() const { return "Map"; }

std::vector<Port> MapOp::inputs() const { return {}; }

Port MapOp::output() const { return Port{"luminance", PortType::Field}; }

// evaluateAll fills its result by position, so this order has to match its channel list followed
// by the rgb field.
std::vector<Port> MapOp::outputs() const {
    std::vector<Port> ports;
    for (const char* name : {"luminance", "r", "g", "b", "a", "rgb"})
        ports.push_back(Port{name, PortType::Field});
    return ports;
}

// Builds all six fields and keeps the first, which is the luminance port that output() declares.
PortValue MapOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    return evaluateAll(context, inputs).front();
}

const MapCatalogEntry* MapOp::findMap(const EvalContext& context) const {
    return velloran::findMap(context, params().getString("name", "mask"));
}

std::vector<PortValue> MapOp::evaluateAll(EvalContext& context, const std::vector<PortValue>&) {
    const std::shared_ptr<const ScalpMesh> scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    // The fallback "mask" is repeated in findMap, contextHash and paramSpecs. Changing it in one
    // place alone could make a node without a stored name hash one map and read another.
    const std::string name = params().getString("name", "mask");
    if (name.empty())
        throw GraphError("Map: name the map (Maps > Paint)");
    std::shared_ptr<const GuideSet> guides = guidesFor(context, name);
    // Worked out before the guides may be cleared below, because mapRefFor needs it to accept or
    // refuse a guide layer.
    const bool carried = guidesCarryLayer(guides.get(), name);
    MapRef map = mapRefFor(name, findMap(context), scalp.get(), carried);
    map.min = static_cast<float>(params().getNumber("min", 0.0));
    map.max = static_cast<float>(params().getNumber("max", 1.0));
    // Fields of a texture or colour set get null guides, so they do not keep a guide set alive.
    if (map.kind != MapSource::guide)
        guides = nullptr;

    std::vector<PortValue> fields;
    fields.reserve(6);
    // Component 4 is luminance, and 0 to 3 are r, g, b and a. Luminance leads because evaluate
    // returns the front element.
    for (const int channel : {4, 0, 1, 2, 3}) {
        map.component = channel;
        ParamSet mapParams;
        mapParams.set("map", map);
        fields.emplace_back(std::shared_ptr<const FieldValue>(
            std::make_shared<const MapFieldValue>(mapParams, scalp, guides)));
    }
    fields.emplace_back(std::shared_ptr<const FieldValue>(
        std::make_shared<const MapColorFieldValue>(map, scalp, guides)));
    return fields;
}

uint64_t MapOp::contextHash(const EvalContext& context) const {
    const MapCatalogEntry* entry = findMap(context);
    const std::string kind = entry != nullptr ? entry->kind : std::string();
    // A texture map without a file gives 0 here; the error is left to evaluateAll, which throws it
    // from mapRefFor.
    if (kind == "texture")
        return entry->texture.empty() ? 0 : detail::resolvedTextureHash(context, entry->texture);
    const std::string name = params().getString("name", "mask");
    if (entry == nullptr && isTexturePath(name))
        return detail::resolvedTextureHash(context, name);
    uint64_t h = 0;
    if (kind.empty() || kind == "vertices") {
        const ScalpMesh* scalp = context.scalp();
        if (!name.empty() && scalp != nullptr)
            h = scalp->colorSetHash(name);
        // A catalogued vertex map stops here even when the scalp is missing, with hash 0. An
        // uncatalogued name stops only if the scalp really has the set; otherwise it may still be
        // a guide layer, so the guide stamps below must count.
        if (kind == "vertices" || (scalp != nullptr && scalp->hasColorSet(name)))
            return h;
    }
    // Both inputs are folded in because guidesFor may read either one. Hashing the input's name
    // before its stamp keeps the two apart, and a missing input counts as stamp 0.
    for (const char* input : {"guides", "hierarchy"}) {
        const GraphInputs::Entry* found =
            context.inputs != nullptr ? context.inputs->find(input) : nullptr;
        h = hashCombine(hashString(h, input), found != nullptr ? found->stamp : 0);
    }
    return h;
}

std::vector<ParamSpec> MapOp::paramSpecs() const {
    return {
        ParamSpec("name", std::string("mask"),
                  "The map (Maps > Paint lists them): a layer on the guides, a value per scalp "
                  "vertex or a texture at the scalp's UVs, found by its name; or an image file's "
                  "path, read at the scalp's UVs"),
        ParamSpec("min", 0.0,
                  "Output where the map is black: what its 0 becomes (an output range, not a "
                  "limit; above max inverts the map)")
            .softRange(0.0, 1.0),
        ParamSpec("max", 1.0,
                  "Output where the map is white: what its 1 becomes (an output range, not a "
                  "limit)")
            .softRange(0.0, 1.0),
    };
}

// The guides and hierarchy are not listed although evaluateAll reads them; contextHash adds their
// stamps when the name may denote a guide layer.
std::vector<std::string> MapOp::graphInputsRead() const { return {"scalp", "maps"}; }

std::string MapOp::role() const { return "field"; }

void registerMapOperator(OperatorRegistry& registry) {
    registry.add("Map",
                 OperatorInfo{"field",
                              "A map painted in Maps > Paint (or an image), feeding any param.",
                              "paint texture image weight",
                              {}},
                 [] { return std::make_unique<MapOp>(); });
}

} // namespace velloran
