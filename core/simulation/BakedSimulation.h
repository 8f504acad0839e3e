#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velloran {

struct GuideSet;

// A simulation read back from its baked Alembic curves file; never changes once made.
struct BakedSimulation {
    // The simulated guides at a time in seconds, read from the file, which stays open as long as
    // a copy of the reader exists.
    std::function<std::shared_ptr<const GuideSet>(double)> frameReader;
    // The first and last sample times of the file's curves, in seconds; -1e9 and 1e9 when the
    // file reports none, so the bake serves every time.
    double startTime = -1e9;
    double endTime = 1e9;
    // The Simulate node's settings hash at bake time; 0 when unknown, which always matches.
    uint64_t key = 0;
    std::string path;
};

} // namespace velloran
