#pragma once

#include <vector>

namespace velloran {

struct BraidChannels;
struct BraidPath;
struct BraidSettings;
struct ScalpPress;

// What every strand of one evaluation is braided with, shared read-only by the strand tasks.
struct BraidPlacement {
    const BraidSettings& settings;
    const std::vector<BraidPath>& paths;
    const BraidChannels& channels;
    const ScalpPress& press;
};

} // namespace velloran
