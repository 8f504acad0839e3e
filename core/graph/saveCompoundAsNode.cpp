/*
 * Turns a Compound placed in a graph into the text of a node file of its own. The fields come from
 * a caller's header first, then from the definition if that was itself a node file, then from
 * derived fallbacks. The Compound's current param values are written into a copy of its inner
 * graph, and the exposed params take their defaults from that copy, so baking has to come first.
 * The finished text is run through the node file parser before it is handed back.
 */
#include "graph/saveCompoundAsNode.h"

#include "graph/GraphError.h"
#include "graph/checkNodeId.h"
#include "graph/describeNode.h"
#include "graph/detail/nodeFileFields.h"
#include "graph/libraryReference.h"
#include "graph/nodeIdFrom.h"
#include "graph/nodeLabels.h"
#include "graph/parseNodeFile.h"
#include "strands/asciiText.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// What the node file's fields are made from.
struct SaveSource {
    Json header;
    Json definition;
    // Set when the definition carries a "vlnode" member; only then do its own label, author, size
    // and similar fields fill gaps in the header.
    bool fromLibrary = false;
};

std::string trimmedMember(const Json& object, const char* key) {
    return std::string(trimBlanks(detail::textField(object, key, {})));
}

// A text of blanks only counts as missing and passes the choice on to the next source.
std::string headerField(const SaveSource& source, const char* key, const std::string& fallback) {
    std::string value = trimmedMember(source.header, key);
    if (value.empty() && source.fromLibrary)
        value = trimmedMember(source.definition, key);
    return value.empty() ? fallback : value;
}

const Json& findCompound(const Json& graph, const std::string& nodeName) {
    // The loop does not stop at a match, so of several nodes with the same name the last one is
    // taken. A name that is not a text simply compares unequal.
    const Json* found = nullptr;
    const auto nodes = graph.find("nodes");
    if (nodes != graph.end() && nodes->is_array())
        for (const Json& node : *nodes)
            if (node.is_object() && node.value("name", Json("")) == nodeName)
                found = &node;
    if (!found)
        throw GraphError("no node named '" + nodeName + "'");
    if (found->value("type", Json("")) != "Compound")
        throw GraphError(nodeName + " is not a Compound");
    return *found;
}

Json compoundDefinition(const Json& node, const std::string& nodeName) {
    const Json params = node.value("params", Json::object());
    Json definition = params.is_object() ? params.value("definition", Json::object()) : Json();
    // The definition may be stored as an object or as JSON text. Text with bad syntax parses to a
    // discarded value, which the next test refuses.
    if (definition.is_string())
        definition = Json::parse(definition.get<std::string>(), nullptr, false);
    if (!definition.is_object() || !definition.contains("graph"))
        throw GraphError(nodeName + " has no subgraph to save");
    return definition;
}

// A header version from 1 to 2147483647 is used as given. Others, such as 0 or 3000000000, are
// passed over without an error: an id the library lists at version 3 then gives 4, and an unlisted
// id gives 1.
int savedVersion(const Json& header, const std::string& id) {
    const auto version = header.find("version");
    if (version != header.end() && detail::isWholeNumberFromOne(*version) &&
        version->get<std::uint64_t>() <= 0x7fffffffu)
        return version->get<int>();
    if (const std::optional<LibraryNode> entry = findLibraryNode(id))
        return entry->version + 1;
    return 1;
}

void bakeCurrentValues(Json& graph, const Json& expose, const Json& compoundParams) {
    Json& nodes = graph["nodes"];
    if (!nodes.is_array() || !compoundParams.is_object())
        return;
    // With amount exposed as "clump.width" and the Compound's amount at 0.7, the inner node clump
    // gets width 0.7. Exposed params the Compound holds no value for are skipped and keep their
    // inner value.
    for (const auto& [name, target] : expose.items()) {
        if (!target.is_string() || !compoundParams.contains(name))
            continue;
        const std::string text = target.get<std::string>();
        // Split at the first dot, so "a.b.c" means param "b.c" of node "a". bakedValue splits the
        // same way and must keep doing so to find what was written here.
        const std::size_t dot = text.find('.');
        if (dot == std::string::npos)
            continue;
        const std::string innerNode = text.substr(0, dot);
        const std::string innerParam = text.substr(dot + 1);
        // Writes to all inner nodes of that name, replacing params that are missing or not an
        // object with a new object.
        for (Json& node : nodes) {
            if (!node.is_object() || node.value("name", Json("")) != innerNode)
                continue;
            Json& params = node["params"];
            if (!params.is_object())
                params = Json::object();
            params[innerParam] = compoundParams[name];
        }
    }
}

// The inner value at the target: the last inner node of that name whose params hold it.
const Json* bakedValue(const Json& graph, const std::string& target) {
    const std::size_t dot = target.find('.');
    if (dot == std::string::npos || !graph.contains("nodes") || !graph["nodes"].is_array())
        return nullptr;
    const std::string innerNode = target.substr(0, dot);
    const std::string innerParam = target.substr(dot + 1);
    // Points into the graph passed in, so the result is usable only while that graph lives
    // unchanged.
    const Json* found = nullptr;
    for (const Json& node : graph["nodes"]) {
        if (!node.is_object() || node.value("name", Json("")) != innerNode)
            continue;
        const auto params = node.find("params");
        if (params != node.end() && params->is_object() && params->contains(innerParam))
            found = &(*params)[innerParam];
    }
    return found;
}

std::vector<std::string> exposedNamesToWrite(const Json& header, const Json& expose,
                                             const Json& describedParams,
                                             const std::string& nodeName) {
    std::vector<std::string> names;
    const auto listed = header.find("params");
    // A list in the header picks the params and their order, and an empty list writes none.
    // Without one, the exposed params are written in the order of the description.
    if (listed != header.end() && listed->is_array()) {
        for (const Json& element : *listed) {
            // The kind is tested first, so get is reached only for texts; other elements are shown
            // in the message as JSON.
            if (!element.is_string() || !expose.contains(element.get<std::string>()))
                throw GraphError(
                    "'" + (element.is_string() ? element.get<std::string>() : element.dump()) +
                    "' is not a param " + nodeName + " exposes");
            names.push_back(element.get<std::string>());
        }
        return names;
    }
    for (const Json& param : describedParams) {
        const std::string name = param.value("name", std::string());
        if (expose.contains(name))
            names.push_back(name);
    }
    return names;
}

Json describedEntry(const Json& describedParams, const std::string& name) {
    for (const Json& param : describedParams)
        if (param.is_object() && param.value("name", Json("")) == name)
            return param;
    // An empty object lets savedParam test for members without treating an undescribed param as a
    // special case.
    return Json::object();
}

std::string withoutExposedSuffix(const std::string& description) {
    // Searches from the end, so only the last such suffix goes: "Width (exposed clump.width)"
    // becomes "Width".
    const std::size_t suffix = description.rfind(" (exposed ");
    return suffix == std::string::npos ? description : description.substr(0, suffix);
}

Json savedParam(const std::string& name, const Json& expose, const Json& entry, const Json& info,
                const Json& graph) {
    Json param;
    param["name"] = name;
    param["target"] = expose[name];
    std::string label = trimmedMember(info, "label");
    if (label.empty())
        label = entry.contains("label") && entry["label"].is_string()
                    ? entry["label"].get<std::string>()
                    : labelFromParamName(name);
    param["label"] = label;
    // The inner graph's value wins over the described default. As the graph is already baked, a
    // param set to 0.7 on the Compound is saved with 0.7 as its default.
    if (const Json* value =
            expose[name].is_string() ? bakedValue(graph, expose[name].get<std::string>()) : nullptr)
        param["default"] = *value;
    else if (entry.contains("default"))
        param["default"] = entry["default"];
    // Each limit is chosen on its own, so a header's min can stand beside a described max. A
    // header limit that is not a number falls back to the described one.
    for (const char* key : {"min", "max", "softMin", "softMax"}) {
        if (info.contains(key) && info[key].is_number())
            param[key] = info[key];
        else if (entry.contains(key) && entry[key].is_number())
            param[key] = entry[key];
    }
    if (entry.contains("unit") && entry["unit"].is_string() &&
        !entry["unit"].get<std::string>().empty())
        param["unit"] = entry["unit"];
    // Compared as JSON values, so a text "true" does not count and raises no type error.
    if (entry.value("mappable", Json(false)) == Json(true))
        param["mappable"] = true;
    std::string description = trimmedMember(info, "description");
    if (description.empty())
        description =
            withoutExposedSuffix(entry.contains("description") && entry["description"].is_string()
                                     ? entry["description"].get<std::string>()
                                     : std::string());
    param["description"] = description;
    return param;
}

} // namespace

std::string saveCompoundAsNode(const std::string& graphText, const std::string& nodeName,
                               const std::string& headerText, std::optional<double> size) {
    const Json graph = Json::parse(graphText, nullptr, false);
    if (!graph.is_object())
        throw GraphError("the graph is not a JSON object");
    // A reference into graph, which therefore has to stay unchanged to the end; the baking below
    // works on a copy.
    const Json& node = findCompound(graph, nodeName);
    SaveSource source;
    source.header = headerText.empty() ? Json::object() : Json::parse(headerText, nullptr, false);
    if (!source.header.is_object())
        throw GraphError("the node's header is not a JSON object");
    source.definition = compoundDefinition(node, nodeName);
    source.fromLibrary = source.definition.contains("vlnode");

    // Label and author come before the id, because the fallback id is made from them. The id is
    // then checked before savedVersion looks it up in the library.
    const std::string label = headerField(source, "label", labelFromName(nodeName));
    const std::string author = headerField(source, "author", {});
    const std::string id = headerField(source, "id", nodeIdFrom(label, author));
    if (std::string problem = checkNodeId(id); !problem.empty())
        throw GraphError(problem);
    const int version = savedVersion(source.header, id);

    Json baked = source.definition["graph"];
    const Json expose = source.definition.value("expose", Json::object());
    const Json compoundParams = node.value("params", Json::object());
    if (expose.is_object())
        bakeCurrentValues(baked, expose, compoundParams);

    // Describes the node as it stands in the graph. The result supplies the labels, ranges,
    // defaults and output that the header and inner graph leave open.
    const Json description = Json::parse(parseNodeJson(node.dump()));
    const Json describedParams = description.value("params", Json::array());
    const Json paramInfo = source.header.value("paramInfo", Json::object());
    Json params = Json::array();
    if (expose.is_object())
        for (const std::string& name :
             exposedNamesToWrite(source.header, expose, describedParams, nodeName)) {
            const Json info =
                paramInfo.is_object() && paramInfo.contains(name) && paramInfo[name].is_object()
                    ? paramInfo[name]
                    : Json::object();
            params.push_back(
                savedParam(name, expose, describedEntry(describedParams, name), info, baked));
        }

    Json file;
    file["vlnode"] = kNodeFileFormat;
    file["id"] = id;
    file["version"] = version;
    file["label"] = label;
    file["category"] = headerField(source, "category", {});
    file["description"] = headerField(source, "description", {});
    // These three are left out when empty, whereas category and description are written even
    // without content.
    for (const char* key : {"author", "license", "icon"})
        if (std::string value = headerField(source, key, {}); !value.empty())
            file[key] = value;
    // A size that is zero, negative, infinite or NaN is passed over, not refused. The size of a
    // library definition comes next, and without either the file has no size member.
    if (size && std::isfinite(*size) && *size > 0)
        file["size"] = *size;
    else if (source.fromLibrary && source.definition.contains("size"))
        file["size"] = source.definition["size"];
    file["inputs"] = source.definition.value("inputs", Json::array());
    const Json output = description.value("output", Json::object());
    file["output"] = Json{{"name", output.value("name", std::string("out"))},
                          {"type", output.value("type", std::string("Strands"))}};
    file["params"] = std::move(params);
    file["graph"] = std::move(baked);
    const std::string text = file.dump(2);
    // The parsed result is dropped: the call is there for its checks, and an exception from it
    // keeps the text from being returned.
    parseNodeFile(text);
    return text;
}

} // namespace velloran
