/*
 * Applies simulation presets, runs simulations and manages the baked caches that the session plays
 * back. bakeSimulation removes the current bakes, simulates up to the target frame, writes one
 * cache file per Simulate node and gives the files back to the session, listing them in
 * simCacheEntries_. invalidateSimulation undoes that state. Failures reach the caller as a
 * returned text, as messages in the result or, from bakeSimulation, as an exception.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/jsonMembers.h"
#include "app/document/forwardSlashes.h"
#include "app/document/simulationTargetFrame.h"
#include "session/GroomSession.h"
#include "session/bakeSimulationCache.h"
#include "simulation/BakedSimulation.h"
#include "simulation/readSimulationCache.h"
#include "simulation/simulatePresets.h"
#include "strands/utf8Path.h"

#include <filesystem>
#include <stdexcept>

namespace velloran::app {

std::string GroomDocument::applySimulatePreset(const std::string& nodeName,
                                               const std::string& preset) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    const nlohmann::json* target = node(nodeName);
    if (!target)
        return "no node '" + nodeName + "'";
    if (!detail::textMemberIs(*target, "type", "Simulate"))
        return "'" + nodeName + "' is not a Simulate node";
    nlohmann::json values;
    try {
        // The preset is looked up and parsed before the edit begins, so an unknown or unreadable
        // one leaves the graph alone.
        values = nlohmann::json::parse(simulatePreset(preset));
    } catch (const std::exception& error) {
        return error.what();
    }
    // The given preset name serves as the label unless the preset list has a nicer one for it.
    std::string label = preset;
    for (const SimulatePreset& entry : simulatePresets())
        if (entry.name == preset)
            label = entry.label;
    return edit(label + " settings on " + nodeName, [&](nlohmann::json& graph) {
        for (nlohmann::json& entry : graph.at("nodes")) {
            if (!detail::textMemberIs(entry, "name", nodeName))
                continue;
            nlohmann::json& params = entry["params"];
            if (params.is_null())
                params = nlohmann::json::object();
            // A "params" that is no object throws here, and the edit answers the message.
            for (const auto& [key, value] : values.items())
                params[key] = value;
        }
    });
}

// A refusal or an unusable frame comes back as a message in an otherwise default result, so
// callers must look at the messages and not expect an exception.
SimulationResult GroomDocument::simulate(double frame, const SimulationProgress& progress) {
    if (std::string refused = refusedEdit(); !refused.empty()) {
        SimulationResult run;
        run.messages.push_back(std::move(refused));
        return run;
    }
    int32_t target = 0;
    try {
        target = simulationTargetFrame(frame);
    } catch (const std::runtime_error& refused) {
        SimulationResult run;
        run.messages.push_back(refused.what());
        return run;
    }
    return session().simulate(target, progress);
}

// Cache files sit beside the saved document, or in the temporary folder while it has no path. With
// the export name "hero" and a node "Sim1", a saved document gives hero_sim/hero_Sim1.abc in its
// own folder. The node name is part of the file name, which keeps the nodes' caches apart.
std::string GroomDocument::simulationBakePath(const std::string& nodeName) const {
    namespace fs = std::filesystem;
    const std::string base = defaultExportName();
    const fs::path folder =
        filePath.empty() ? fs::temp_directory_path() / "velloran_sim"
                         : pathFromUtf8(filePath).parent_path() / pathFromUtf8(base + "_sim");
    return forwardSlashes(utf8FromPath(folder / pathFromUtf8(base + "_" + nodeName + ".abc")));
}

std::vector<std::string> GroomDocument::bakeSimulation(double frame,
                                                       const SimulationProgress& progress) {
    if (std::string refused = refusedEdit(); !refused.empty())
        throw std::runtime_error(refused);
    GroomSession& groom = session();
    const std::vector<std::string> names = groom.simulationNodeNames();
    if (names.empty())
        throw std::runtime_error("the graph has no Simulate node to bake");
    // Worked out before any bake is taken away, so a frame that is refused with an exception
    // leaves the session as it was.
    const int32_t target = simulationTargetFrame(frame);

    // The bakes are taken away so that the run simulates. Whenever the bake fails, each node
    // not baked anew gets its earlier bake back: the session keeps playing what
    // `simCacheEntries` lists.
    std::map<std::string, std::shared_ptr<const BakedSimulation>> earlier;
    for (const std::string& name : names) {
        // The shared pointer keeps the old bake alive while the session has none. It may be null
        // for a node that was never baked, and putting that back is harmless.
        earlier[name] = groom.bakedSimulation(name);
        groom.setBakedSimulation(name, nullptr);
    }
    std::vector<std::string> paths;
    try {
        const SimulationResult run = groom.simulate(target, progress);
        // Any message from the run counts as failure here, and the first one becomes the
        // exception's text.
        if (!run.messages.empty())
            throw std::runtime_error(run.messages.front());
        if (run.cancelled)
            throw std::runtime_error("the simulation stopped before frame " +
                                     std::to_string(target) + ": nothing baked");
        std::map<std::string, int32_t> startFrames;
        for (const SimulationStats& stats : groom.simulateNodes())
            startFrames[stats.name] = stats.startFrame;
        for (const std::string& name : names) {
            const std::string path = simulationBakePath(name);
            std::filesystem::create_directories(pathFromUtf8(path).parent_path());
            const auto start = startFrames.find(name);
            // A node without reported statistics is baked from frame 0.
            bakeSimulationCache(groom, name, path, start != startFrames.end() ? start->second : 0,
                                target);
            // The settings hash is stored with the cache reference and passed to the reader, so
            // both hold the same key for this bake.
            const uint64_t key = groom.simulationSettingsHash(name);
            groom.setBakedSimulation(name, readSimulationCache(path, "", key));
            // From here the new bake counts: a later node's failure no longer puts this one's old
            // bake back.
            earlier.erase(name);
            simCacheEntries_[name] = SimCacheRef{path, "", key, {}, {}};
            paths.push_back(path);
        }
    } catch (const std::exception& error) {
        // Holds just the nodes that were not finished. If the second of three nodes fails, the
        // first keeps its new bake and the other two get their earlier ones.
        for (const auto& [name, bake] : earlier)
            groom.setBakedSimulation(name, bake);
        // Bakes made before the failure stay listed: the groom changed all the same.
        if (!paths.empty())
            markChangedOutsideHistory();
        throw std::runtime_error(error.what());
    }
    markChangedOutsideHistory();
    return paths;
}

std::string GroomDocument::invalidateSimulation() {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    // Goes through the listed entries, so it has to run before the list is cleared below.
    for (const auto& [name, entry] : simCacheEntries_)
        session().setBakedSimulation(name, nullptr);
    // The document counts as changed only if there was a bake to forget; clearing the list first
    // would hide that.
    if (!simCacheEntries_.empty())
        markChangedOutsideHistory();
    simCacheEntries_.clear();
    session().clearSimulations({});
    return {};
}

} // namespace velloran::app
