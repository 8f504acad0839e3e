/*
 * Rounds a frame to a 32-bit integer, or throws with the frame in the message.
 */
#include "app/document/simulationTargetFrame.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace velloran::app {

int32_t simulationTargetFrame(double frame) {
    const double rounded = std::round(frame);
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // A NaN fails both comparisons and reaches the throw. The rounded value is tested, so
    // 2147483647.4 passes and 2147483647.5 does not.
    if (rounded >= lowest && rounded <= highest)
        return static_cast<int32_t>(rounded);
    // The shortest text that reads back to the frame: "nan", "inf", "1e+12".
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, frame).ptr;
    const std::string number(static_cast<const char*>(text), end);
    throw std::runtime_error("cannot simulate to frame " + number);
}

} // namespace velloran::app
