#pragma once

#include "session/SessionSimulation.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velloran {

// What the last evaluation produced and how the graph and simulations stand, for a host.
struct GroomStats {
    // One Cards node's share of the card mesh.
    struct CardNodeStats {
        uint64_t cards = 0;
        uint64_t triangles = 0;
        uint64_t textures = 0;
        uint64_t feathers = 0;
        bool stale = false;
    };

    // The node the last evaluation was asked for; empty for the output.
    std::string view;
    uint64_t strands = 0;
    uint64_t points = 0;
    uint64_t guides = 0;
    uint64_t cards = 0;
    uint64_t cardStrands = 0;
    uint64_t cardTriangles = 0;
    uint64_t cardTextures = 0;
    uint64_t cardFeathers = 0;
    bool cardsBaked = false;
    bool cardsStale = false;
    std::map<std::string, CardNodeStats> cardNodes;
    std::string hairColor;
    std::string renderData;
    std::vector<std::string> colorNodes;
    std::vector<std::string> colorBlends;
    std::map<std::string, double> times;
    std::map<std::string, std::string> runs;
    std::map<std::string, std::vector<std::string>> channels;
    std::map<std::string, std::string> notes;
    int32_t scalpHistoryFrames = 0;
    uint64_t scalpHistoryReads = 0;
    uint64_t instances = 0;
    uint64_t restEvaluations = 0;
    uint64_t distanceFieldsMade = 0;
    uint64_t cacheBytes = 0;
    uint64_t cacheEvictions = 0;
    bool strokeDocument = false;
    std::vector<SimulationStats> simulations;
};

// Compact JSON, every object's keys in byte order.
std::string statsJson(const GroomStats& stats);

} // namespace velloran
