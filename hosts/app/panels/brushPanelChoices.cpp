/*
 * Maps chooser positions to brush settings and back; the order of the two tables is the order of
 * the items.
 */
#include "app/panels/brushPanelChoices.h"

#include "brush/BrushToolSettings.h"

#include <algorithm>
#include <array>

namespace velloran::app {
namespace {

constexpr std::array<const char*, 5> symmetryNames{"none", "x", "y", "z", "topology"};
constexpr std::array<const char*, 5> flowSinkNames{"", "whorl", "whorlcw", "converge", "part"};

} // namespace

int symmetryIndex(const BrushToolSettings& settings) {
    // The flag wins over any axis; 4 is the place of "topology" in symmetryNames.
    if (settings.brush.topologySymmetry)
        return 4;
    // Axis -1 gives item 0, "none", and axis 2 gives item 3, "z".
    return std::clamp(settings.brush.symmetryAxis, -1, 2) + 1;
}

const char* symmetryNameAt(int index) {
    return symmetryNames[std::size_t(std::clamp(index, 0, int(symmetryNames.size()) - 1))];
}

int flowSinkIndex(const std::string& sink) {
    if (sink.empty())
        return 0;
    // Starts at 1, as the empty item 0 was handled above.
    for (std::size_t i = 1; i < flowSinkNames.size(); ++i)
        if (sink == flowSinkNames[i])
            return int(i);
    return 0;
}

std::string flowSinkAt(int index) {
    if (index <= 0 || index >= int(flowSinkNames.size()))
        return {};
    return flowSinkNames[std::size_t(index)];
}

} // namespace velloran::app
