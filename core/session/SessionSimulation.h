#pragma once

#include "simulation/SimCache.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velloran {

struct BakedSimulation;
struct GuideSet;

// The session's record around one Simulate node's frame cache: its bake, the guides shown for
// the current evaluation and what the input checks and runs last saw.
struct SessionSimulation {
    SimCache cache;
    std::shared_ptr<const BakedSimulation> baked;
    // Published to the graph as simCacheKey(node) with shownKey as its stamp; null when none.
    std::shared_ptr<const GuideSet> shownGuides;
    uint64_t shownKey = 0;
    bool checked = false;
    double checkedTime = 0.0;
    uint64_t checkedKey = 0;
    // Input key of the last start or step.
    uint64_t lastStepKey = 0;

    // The frame a run must simulate next: after the last cached frame, else the start frame.
    int32_t nextFrame() const { return cache.lastFrame() + 1; }
    // The inputs' key a check saw at the time.
    void noteCheck(double time, uint64_t key) {
        checked = true;
        checkedTime = time;
        checkedKey = key;
    }
};

// One Simulate node taking part, in simulation order.
struct SimulationTarget {
    std::string name;
    uint32_t id = 0;
    SessionSimulation* simulation = nullptr;
};

// A Simulate node's state for the host's simulation panel.
struct SimulationStats {
    std::string name;
    int32_t startFrame = 1;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    uint64_t frames = 0;
    bool live = true;
    bool baked = false;
    bool bakeStale = false;
    int32_t bakedFirst = 0;
    int32_t bakedLast = 0;
    std::string bakedFile;
    double stepMs = 0.0;
    uint64_t bytes = 0;
    uint64_t settingsHash = 0;
};

// What an explicit run over frames did.
struct SimulationResult {
    // Frames the loop went through, whether or not a simulation stepped in them.
    int frames = 0;
    bool cancelled = false;
    double milliseconds = 0.0;
    std::vector<std::string> messages;
};

} // namespace velloran
