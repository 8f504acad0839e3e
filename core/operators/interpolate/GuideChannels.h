#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace velloran {

struct Guide;

// The guides' values the strands receive as channels: per-guide values as per-strand channels,
// per-point values as per-point channels resampled onto the guide rows.
struct GuideChannels {
    // Every per-guide value name of any guide, in the order first met.
    std::vector<std::string> strandNames;
    // Per name, the value of every usable guide (0 where it lacks the name).
    std::vector<std::vector<float>> strandValues;
    // Every per-point value name with a non-empty array on any guide, in the order first met.
    std::vector<std::string> pointNames;
    // Per name, rowLength samples per usable guide, guide after guide: the guide's array along
    // its points, or else its per-guide value of that name, or 0.
    std::vector<std::vector<float>> pointValues;
};

// The names come from all guides (unusable ones too), the values from the usable ones.
GuideChannels guideChannels(std::span<const Guide> allGuides, std::span<const Guide* const> usable,
                            std::size_t rowLength);

} // namespace velloran
