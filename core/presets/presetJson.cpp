/*
 * Converts between a bare graph and a preset file, which is the graph plus metadata keys at the
 * same level. buildPresetJson takes a graph apart and reassembles it in a fixed key order, while
 * presetGraph fits a preset to the target size and strips the metadata again. Both rely on
 * eraseMetadata, and both must move "backdrops" out first, because that key counts as metadata but
 * has to survive.
 */
#include "presets/presetJson.h"

#include "graph/fitPresetToScalp.h"
#include "graph/parsePresetObject.h"
#include "strands/asciiText.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// Erasing a key that is absent does nothing, so the document need not hold them all.
void eraseMetadata(Json& preset) {
    for (const std::string& key : presetMetadataKeys())
        preset.erase(key);
}

Json aboutObject(const std::string& title, const std::string& description,
                 const std::string& category) {
    Json about = Json::object();
    const std::pair<const char*, const std::string*> members[] = {
        {"title", &title}, {"description", &description}, {"category", &category}};
    // Blank texts add no member, so three blank texts give an empty object, which the caller
    // leaves out.
    for (const auto& [key, text] : members) {
        const std::string_view trimmed = trimBlanks(*text);
        if (!trimmed.empty())
            about[key] = std::string(trimmed);
    }
    return about;
}

} // namespace

const std::vector<std::string>& presetMetadataKeys() {
    static const std::vector<std::string> keys{"size",      "about",    "requires",
                                               "backdrops", "controls", "exposed"};
    return keys;
}

std::string buildPresetJson(const std::string& graphText, std::optional<double> size,
                            const std::string& title, const std::string& description,
                            const std::string& category, const std::string& controlsText) {
    Json graph = parsePresetObject(graphText);
    Json backdrops;
    // Taken out before eraseMetadata below would drop it; its place in the result is after the
    // graph's keys.
    if (const auto it = graph.find("backdrops"); it != graph.end()) {
        backdrops = std::move(*it);
        graph.erase(it);
    }
    Json preset = Json::object();
    // The erase matters as much as the move: a moved-from value is null, and the copy loop below
    // would write that null over the version.
    if (const auto it = graph.find("version"); it != graph.end()) {
        preset["version"] = std::move(*it);
        graph.erase(it);
    }
    if (size && *size > 0.0)
        preset["size"] = *size;
    if (Json about = aboutObject(title, description, category); !about.empty())
        preset["about"] = std::move(about);
    // Old metadata has to go before the copy loop, or a "size" or "about" left in the graph would
    // replace the new one.
    eraseMetadata(graph);
    for (auto it = graph.begin(); it != graph.end(); ++it)
        preset[it.key()] = std::move(*it);
    if (backdrops.is_array() && !backdrops.empty())
        preset["backdrops"] = std::move(backdrops);
    if (!controlsText.empty()) {
        // A controls text that does not parse is left out without an error.
        Json controls = Json::parse(controlsText, nullptr, false, false);
        if (controls.is_object() && !controls.empty())
            preset["controls"] = std::move(controls);
    }
    // The strict handler throws on invalid UTF-8 rather than replacing or dropping bytes.
    return preset.dump(2, ' ', false, Json::error_handler_t::strict);
}

std::string presetGraphText(const std::string& presetText, std::optional<double> targetSize) {
    return presetGraph(parsePresetObject(presetText), targetSize).dump();
}

Json presetGraph(Json preset, std::optional<double> targetSize) {
    Json document = fitPresetToScalp(std::move(preset), targetSize);
    Json backdrops = Json::array();
    // Elements that are no objects are filtered out here. A "backdrops" of another kind leaves the
    // list empty, so the key disappears with the rest of the metadata.
    if (const auto it = document.find("backdrops"); it != document.end() && it->is_array())
        for (Json& backdrop : *it)
            if (backdrop.is_object())
                backdrops.push_back(std::move(backdrop));
    eraseMetadata(document);
    if (!backdrops.empty())
        document["backdrops"] = std::move(backdrops);
    return document;
}

} // namespace velloran
