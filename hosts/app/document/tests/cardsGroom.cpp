/*
 * Builds the groom used by card tests, records progress calls and lists what ended up in a folder.
 * The groom is assembled as JSON text from the default graph, and the listing is sorted so that it
 * can be compared whole.
 */
#include "cardsGroom.h"

#include "exportGroom.h"
#include "foxGroom.h"

#include "graph/defaultGraphText.h"

#include <algorithm>
#include <filesystem>

namespace velloran::app::documenttest {

using nlohmann::json;

GroomFile cardsGroomFile(const std::string& units, bool withCards) {
    GroomFile file;
    file.scalp = gridScalp(4);
    file.hierarchy = exportGuidesText(false);
    file.units = units;
    json graph = json::parse(defaultGraphText());
    if (withCards) {
        graph["nodes"].push_back({{"name", "cards"},
                                  {"type", "Cards"},
                                  {"params", {{"maxCards", 6}, {"atlasSize", 64}}}});
        // Only links into "output" change their source; "resample" then feeds the cards, giving
        // resample, cards, output.
        for (json& connection : graph["connections"])
            if (connection["to"] == "output")
                connection["from"] = "cards";
        graph["connections"].push_back(
            {{"from", "resample"}, {"to", "cards"}, {"input", "strands"}});
    }
    file.graph = graph.dump();
    return file;
}

std::function<bool(std::size_t, std::size_t)> ProgressCalls::callback() {
    // The callback holds this object's address, so the object must outlive it and stay in place.
    return [this](std::size_t done, std::size_t total) {
        calls.emplace_back(done, total);
        // The call is recorded before the test, so stopAt 1 refuses the first one.
        return calls.size() != stopAt;
    };
}

std::vector<std::string> entriesUnder(const std::string& folder) {
    std::vector<std::string> names;
    // With the error code, a folder that can't be opened gives an end iterator and hence an empty
    // list.
    std::error_code missing;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, missing);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        names.push_back(std::filesystem::relative(it->path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace velloran::app::documenttest
