#pragma once

#include "display/DisplayInputs.h"
#include "display/DisplaySettings.h"

#include <cstdint>

namespace velloran::detail {

// What the strands do now: the settings' stroke display while a stroke is active, else 0.
inline int32_t strokeMode(const DisplayInputs& inputs, const DisplaySettings& settings) {
    return inputs.stroking ? settings.strokeDisplay : 0;
}

// Stroke mode 2 hides strands, instances, cards and strand meshes while a stroke is active.
inline bool hiddenByStroke(const DisplayInputs& inputs, const DisplaySettings& settings) {
    return strokeMode(inputs, settings) == 2;
}

} // namespace velloran::detail
