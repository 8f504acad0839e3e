/*
 * Reports the node library as JSON for the editor's menu. The cached library is dropped and read
 * again, a first pass over the entries collects the categories that are not built in, and a second
 * pass writes each entry to "nodes" or "errors". The first pass must be complete before the second
 * starts, because menu positions depend on the whole set of extra categories.
 */
#include "graph/nodeLibraryJson.h"

#include "graph/NodeLibraryCache.h"
#include "graph/NodeTypeCatalog.h"
#include "graph/libraryReference.h"
#include "graph/nodeFolders.h"
#include "strands/asciiText.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;
using Categories = std::vector<std::pair<std::string, std::string>>;

// The built-in category the text names by id or title, letter case and surrounding blanks
// aside.
std::optional<std::size_t> builtinCategoryIndex(const Categories& categories,
                                                const std::string& category) {
    const std::string wanted = toLowerAscii(trimBlanks(category));
    for (std::size_t k = 0; k < categories.size(); ++k)
        if (toLowerAscii(categories[k].first) == wanted ||
            toLowerAscii(categories[k].second) == wanted)
            return k;
    return std::nullopt;
}

// A definition that failed to parse or is no object finds no "inputs" and yields an empty array.
// Elements that are no objects are skipped, and absent members take the defaults given here.
Json inputsOf(const Json& definition) {
    Json inputs = Json::array();
    const auto given = definition.find("inputs");
    if (given == definition.end() || !given->is_array())
        return inputs;
    for (const Json& input : *given) {
        if (!input.is_object())
            continue;
        inputs.push_back(Json{{"name", input.value("name", std::string())},
                              {"type", input.value("type", std::string("Strands"))},
                              {"optional", input.value("optional", false)}});
    }
    return inputs;
}

// The category order runs over built-in categories, then extras in sorted order, then "My Nodes".
// With 8 built-ins and extras "fur" and "wool", "fur" gets 8, "wool" 9 and "My Nodes" 10.
Json nodeReport(const LibraryNode& entry, const Categories& builtins,
                const std::set<std::string>& extras, long long order) {
    Json node;
    node["type"] = libraryTypeOf(entry.id);
    node["id"] = entry.id;
    node["version"] = entry.version;
    node["label"] = entry.label;
    const std::size_t builtinCount = builtins.size();
    if (entry.category.empty()) {
        node["category"] = "mynodes";
        node["categoryTitle"] = "My Nodes";
        node["categoryOrder"] = builtinCount + extras.size();
    } else if (const std::optional<std::size_t> builtin =
                   builtinCategoryIndex(builtins, entry.category)) {
        // The built-in's own id and title are written, not the entry's spelling, so variants in
        // case or blanks land in one category.
        node["category"] = builtins[*builtin].first;
        node["categoryTitle"] = builtins[*builtin].second;
        node["categoryOrder"] = *builtin;
    } else {
        // The lowered name must be built just as nodeLibraryJson builds its set, or the lookup
        // would miss and give the position of "My Nodes". The title keeps the entry's own letter
        // case.
        const std::string lowered = toLowerAscii(entry.category);
        node["category"] = lowered;
        node["categoryTitle"] = entry.category;
        node["categoryOrder"] =
            builtinCount +
            static_cast<std::size_t>(std::distance(extras.begin(), extras.find(lowered)));
    }
    node["order"] = order;
    node["description"] = entry.description;
    node["keywords"] =
        std::string(trimBlanks("library " + entry.kind + " " + entry.author + " " + entry.id));
    node["kind"] = entry.kind;
    node["author"] = entry.author;
    node["license"] = entry.license;
    node["icon"] = entry.icon;
    node["path"] = entry.path;
    // With exceptions off, bad text gives a discarded value instead of a throw, so the node is
    // still reported, with no inputs and an empty output object.
    const Json definition = Json::parse(entry.definitionText, nullptr, false);
    node["inputs"] = inputsOf(definition);
    const auto output = definition.is_object() ? definition.find("output") : definition.end();
    node["output"] =
        definition.is_object() && output != definition.end() ? *output : Json::object();
    return node;
}

} // namespace

std::string nodeLibraryJson() {
    // Must come before nodeLibrary(), which would otherwise be free to answer from its cache.
    invalidateNodeLibrary();
    const Categories& builtins = nodeCategories();
    // Starts above the number of built-in types. Only good entries take a number, so failed files
    // leave no gaps.
    long long order = 1000 + static_cast<long long>(nodeTypeCatalog().size());
    const std::vector<LibraryNode> nodes = nodeLibrary();
    std::set<std::string> extras;
    for (const LibraryNode& entry : nodes)
        if (entry.error.empty() && !entry.category.empty() &&
            !builtinCategoryIndex(builtins, entry.category))
            extras.insert(toLowerAscii(entry.category));
    Json report;
    report["nodes"] = Json::array();
    report["errors"] = Json::array();
    for (const LibraryNode& entry : nodes) {
        if (!entry.error.empty())
            report["errors"].push_back(
                Json{{"path", entry.path}, {"id", entry.id}, {"error", entry.error}});
        else
            report["nodes"].push_back(nodeReport(entry, builtins, extras, order++));
    }
    report["dirs"] = nodeFolders();
    report["userDir"] = userNodeFolder();
    // Names and paths come from outside and may hold invalid UTF-8; the replace handler
    // substitutes such bytes where the default handler would throw.
    return report.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace velloran
