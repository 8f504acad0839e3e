/*
 * Collects shading facts about hair by walking the active nodes upstream of a graph's output and
 * reading their types and parameters. graphHairLook fills one HairLook: the first HairColor node
 * supplies the lobe numbers and dye, a second walk sets the flags that a node anywhere on the walk
 * can raise, and colorBlendNodes decides the blend flag. graphHairLookJson starts from that
 * result, adds the derived lobes and walks once more for the raw parameters. Where several nodes
 * could supply the same value, the first in walk order wins, so the outcome depends on the order
 * in which the graph visits its nodes.
 */
#include "session/graphHairLook.h"

#include "graph/GraphDocument.h"
#include "graph/Operator.h"
#include "graph/ParamSet.h"
#include "graph/ParamValueJson.h"
#include "strands/HairColor.h"

#include <nlohmann/json.hpp>

#include <set>

namespace velloran {

namespace {

using json = nlohmann::json;

// The has() test comes first so that value() is asked only for a parameter the set holds.
bool isMapDriven(const ParamSet& params, const std::string& name) {
    return params.has(name) && std::holds_alternative<MapRef>(params.value(name));
}

// Every active node from `start`, in walk order; the callback always goes on.
template <class Visit>
void walkFrom(const Graph& graph, uint32_t start, Visit&& visit) {
    graph.forEachActiveUpstream(start, [&](const std::string& path, const Operator& op) {
        visit(path, op);
        return true;
    });
}

// Gathers the walk names of the colour nodes that feed one input port. A port without a source
// gives an empty set. Being a set, the result does not depend on walk order, so two ports can be
// compared with a plain inequality.
std::set<std::string> colorNodesFrom(const Graph& graph, uint32_t node, std::size_t port) {
    std::set<std::string> names;
    uint32_t source = 0;
    if (graph.inputSource(node, port, &source))
        walkFrom(graph, source, [&](const std::string& path, const Operator& op) {
            if (isColorNode(op.typeName()))
                names.insert(path);
        });
    return names;
}

json vec3Json(const Vec3f& v) {
    return json::array(
        {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)});
}

json paramsJson(const Operator& op) { return json::parse(paramValuesJson(op.params().values)); }

// Goes through lookNumber, so a parameter driven by a map leaves its fallback in the look, for
// example 0.3 for specular, instead of a value sampled from the map.
void readHairColor(HairLook& look, const ParamSet& params) {
    look.specular = lookNumber(params, "specular", 0.3f);
    look.roughness = lookNumber(params, "roughness", 0.5f);
    look.specularRandom = lookNumber(params, "specularRandom", 0.0f);
    look.roughnessRandom = lookNumber(params, "roughnessRandom", 0.0f);
    look.tilt = lookNumber(params, "tilt", 3.0f);
}

} // namespace

// graphHairLook tests these same three type names one by one to set colorsByRgb, so a colour type
// added here has to be added there too.
bool isColorNode(const std::string& type) {
    return type == "HairColor" || type == "Bands" || type == "FeatherColor";
}

float lookNumber(const ParamSet& params, const std::string& name, float fallback) {
    if (isMapDriven(params, name))
        return fallback;
    return static_cast<float>(params.getNumber(name, fallback));
}

bool paramIsOn(const ParamSet& params, const std::string& name) {
    if (!params.has(name))
        return false;
    // A map's values are not known without evaluating it, so a map counts as on even if it turns
    // out to be 0 everywhere.
    return isMapDriven(params, name) || params.getNumber(name, 0.0) > 0.0;
}

const Operator* activeNode(const GraphDocument& graph, const char* type, std::string* name) {
    const Operator* found = nullptr;
    graph.graph.forEachActiveUpstream(graph.output,
                                      [&](const std::string& path, const Operator& op) {
                                          // Returning true continues the walk and false ends it,
                                          // which is what makes the first match the result.
                                          if (op.typeName() != type)
                                              return true;
                                          found = &op;
                                          if (name != nullptr)
                                              *name = path;
                                          return false;
                                      });
    return found;
}

std::vector<std::string> colorBlendNodes(const GraphDocument& graph) {
    std::vector<std::string> blends;
    walkFrom(graph.graph, graph.output, [&](const std::string& path, const Operator& op) {
        // A Blend whose "include" is "shape" is left out here, before its inputs are compared. One
        // without the parameter reads as "" and stays a candidate.
        if (op.typeName() == "Blend" && op.params().getString("include", "") != "shape")
            blends.push_back(path);
    });
    std::vector<std::string> kept;
    for (const std::string& name : blends) {
        // The inputs are looked up by node id, so a walk name that has no entry in nodeIds cannot
        // be compared and is passed over.
        const auto id = graph.nodeIds.find(name);
        if (id == graph.nodeIds.end())
            continue;
        // Compares which colour nodes are reached, not their parameters. Two inputs that both lead
        // back to one HairColor give equal sets and the Blend is dropped; if a Bands node sits on
        // just one of them, the sets differ and it is kept.
        if (colorNodesFrom(graph.graph, id->second, 1) !=
            colorNodesFrom(graph.graph, id->second, 0))
            kept.push_back(name);
    }
    return kept;
}

HairLook graphHairLook(const GraphDocument* graph) {
    HairLook look;
    if (graph == nullptr)
        return look;
    // activeNode writes straight into look.node, which keeps its default when the walk has no
    // HairColor; the lobe numbers and the dye then keep theirs as well.
    if (const Operator* hairColor = activeNode(*graph, "HairColor", &look.node)) {
        const ParamSet& params = hairColor->params();
        // The dye is read in melanin mode alone; in another mode look.dye stays at its default.
        if (params.getString("mode", "melanin") == "melanin")
            look.dye = params.getVec3("dye", {0, 0, 0});
        readHairColor(look, params);
    }
    walkFrom(graph->graph, graph->output, [&](const std::string&, const Operator& op) {
        const std::string type = op.typeName();
        const ParamSet& params = op.params();
        if (type == "FeatherColor") {
            // The first FeatherColor with iridescence on sets colour and shift together; the flag
            // then keeps later ones from overwriting them. One with iridescence off does not block
            // those after it.
            if (!look.iridescent && paramIsOn(params, "iridescence")) {
                look.iridescent = true;
                look.iridescenceColor = params.getVec3("iridescenceColor", {0, 0, 0});
                look.iridescenceShift =
                    static_cast<float>(params.getNumber("iridescenceShift", 0.0));
            }
            look.colorsByRgb = true;
        }
        if (type == "Bands")
            look.colorsByRgb = true;
        // The wet flag is only ever raised, so one sign anywhere on the walk is enough: a Wet
        // node, an Attribute named "wetness", or a Simulate with water on or rain above 0.
        if (type == "Wet" || (type == "Attribute" && params.getString("name", "") == "wetness"))
            look.wet = true;
        if (type == "Simulate" &&
            (params.getBool("water", false) || params.getNumber("rain", 0.0) > 0.0))
            look.wet = true;
        if (type == "HairColor")
            look.colorsByRgb = true;
    });
    look.colorBlends = !colorBlendNodes(*graph).empty();
    return look;
}

std::string graphHairLookJson(const GraphDocument* graph) {
    const HairLook look = graphHairLook(graph);
    const HairShading lobes = hairShadingFromLook(look);
    json hairColorParams;
    json renderDataParams;
    json colorNodes = json::array();
    if (graph != nullptr)
        walkFrom(graph->graph, graph->output, [&](const std::string& path, const Operator& op) {
            const std::string type = op.typeName();
            // Null marks "not found yet", so the first node of each type is taken and later ones
            // are ignored. Without such a node the key is still written, with null as its value.
            if (type == "HairColor" && hairColorParams.is_null())
                hairColorParams = paramsJson(op);
            if (type == "RenderData" && renderDataParams.is_null())
                renderDataParams = paramsJson(op);
            if (isColorNode(type))
                colorNodes.push_back({{"params", paramsJson(op)}, {"path", path}, {"type", type}});
        });
    const auto number = [](float v) { return static_cast<double>(v); };
    // nlohmann::json keeps object keys in a sorted map, so the output order comes from the keys
    // and not from the order of this list.
    const json out = {
        {"colorBlends", look.colorBlends},
        {"colorNodes", std::move(colorNodes)},
        {"colorsByRgb", look.colorsByRgb},
        {"dye", vec3Json(look.dye)},
        {"hairColorParams", std::move(hairColorParams)},
        {"iridescenceColor", vec3Json(look.iridescenceColor)},
        {"iridescenceShift", number(look.iridescenceShift)},
        {"iridescent", look.iridescent},
        {"lobes",
         {{"azimuthalRoughness", number(lobes.azimuthalRoughness)},
          {"ior", number(lobes.ior)},
          {"roughness", number(lobes.roughness)},
          {"shift", number(lobes.tilt)},
          {"specularTint", number(lobes.specularWeight)}}},
        {"node", look.node},
        {"renderDataParams", std::move(renderDataParams)},
        {"roughness", number(look.roughness)},
        {"roughnessRandom", number(look.roughnessRandom)},
        {"specular", number(look.specular)},
        {"specularRandom", number(look.specularRandom)},
        {"tilt", number(look.tilt)},
        {"wet", look.wet},
    };
    // An indent of -1 gives a single line. The strict handler throws on a string that is not valid
    // UTF-8, such as a badly encoded node name, instead of altering it.
    return out.dump(-1, ' ', false, json::error_handler_t::strict);
}

} // namespace velloran
