/*
 * Turns a GroomStats into one line of JSON. Nested maps and lists are built first as separate
 * objects and then moved into the top-level one, whose keys nlohmann::json sorts by itself. Every
 * top-level key is written on every call, so a reader can count on finding it even when there is
 * nothing to report.
 */
#include "session/GroomStats.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

nlohmann::json simulationJson(const SimulationStats& simulation) {
    nlohmann::json ranges = nlohmann::json::array();
    // Each range becomes a pair: 1 to 5 and 8 to 9 give [[1,5],[8,9]].
    for (const auto& [first, last] : simulation.ranges)
        ranges.push_back({first, last});
    // The simulation's name is left out here because statsJson uses it as the key of this object.
    return {{"bakeStale", simulation.bakeStale}, {"baked", simulation.baked},
            {"bakedFile", simulation.bakedFile}, {"bakedFirst", simulation.bakedFirst},
            {"bakedLast", simulation.bakedLast}, {"bytes", simulation.bytes},
            {"frames", simulation.frames},       {"live", simulation.live},
            {"ranges", std::move(ranges)},       {"startFrame", simulation.startFrame},
            {"stepMs", simulation.stepMs}};
}

// An object even when the map is empty.
template <class Map>
nlohmann::json objectOf(const Map& map) {
    // A default-made json value is null and would be printed as such, so the object type is set
    // before the loop, which may not run at all.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : map)
        object[key] = value;
    return object;
}

} // namespace

std::string statsJson(const GroomStats& stats) {
    // Starts as an object for the same reason: without card nodes the output has {} here.
    nlohmann::json cardNodes = nlohmann::json::object();
    for (const auto& [name, node] : stats.cardNodes)
        cardNodes[name] = {{"cards", node.cards},
                           {"feathers", node.feathers},
                           {"stale", node.stale},
                           {"textures", node.textures},
                           {"triangles", node.triangles}};
    nlohmann::json simulations = nlohmann::json::object();
    // Entries are keyed by name, so of two simulations with the same name only the later one
    // appears.
    for (const SimulationStats& simulation : stats.simulations)
        simulations[simulation.name] = simulationJson(simulation);
    const nlohmann::json json = {
        {"cacheBytes", stats.cacheBytes},
        {"cacheEvictions", stats.cacheEvictions},
        {"cardFeathers", stats.cardFeathers},
        {"cardNodes", std::move(cardNodes)},
        {"cardStrands", stats.cardStrands},
        {"cardTextures", stats.cardTextures},
        {"cardTriangles", stats.cardTriangles},
        {"cards", stats.cards},
        {"cardsBaked", stats.cardsBaked},
        {"cardsStale", stats.cardsStale},
        {"channels", objectOf(stats.channels)},
        {"colorBlends", stats.colorBlends},
        {"colorNodes", stats.colorNodes},
        {"distanceFieldsMade", stats.distanceFieldsMade},
        {"guides", stats.guides},
        {"hairColor", stats.hairColor},
        {"instances", stats.instances},
        {"notes", objectOf(stats.notes)},
        {"points", stats.points},
        {"renderData", stats.renderData},
        {"restEvaluations", stats.restEvaluations},
        {"runs", objectOf(stats.runs)},
        {"scalpHistory",
         {{"frames", stats.scalpHistoryFrames}, {"reads", stats.scalpHistoryReads}}},
        {"simulations", std::move(simulations)},
        {"strands", stats.strands},
        {"strokeDocument", stats.strokeDocument},
        {"times", objectOf(stats.times)},
        {"view", stats.view}};
    // Invalid UTF-8 in a name or note is written as the Unicode replacement character instead of
    // throwing, unlike the strict dump in graphHairLookJson, so one bad string does not cost the
    // caller the whole report.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace velloran
