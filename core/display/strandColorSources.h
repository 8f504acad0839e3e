#pragma once

#include "display/DisplaySettings.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class StrandSet;
class ScalpMesh;
struct DisplayInputs;
struct StrandColors;

// The colour every strand keeps when its colour source is missing.
inline constexpr Vec3f defaultModeColor{0.62f, 0.45f, 0.28f};

// Blue at 0 to red at 1: HSV((1 - clamp(t, 0, 1)) x 2/3, 0.85, 0.95).
Vec3f rampColor(float t);

// One RGB per strand for a colour mode: 1 the scalp colour set `source` at the root, 2 the
// strand channel `source` from min (blue) to max (red), 3 a hue per strand id, 4 a hue per
// clump (floor of the channel `source`), 5 the local root density against its median (9
// strands or more). Strands whose source is missing, and every mode not listed, keep
// defaultModeColor. scalp may be null. Never throws.
std::vector<Vec3f> strandColorsByMode(const StrandSet& strands, const ScalpMesh* scalp,
                                      int32_t mode, const std::string& source, float min,
                                      float max);

// The look colours of the input strands: their colour channels when any varies (or
// iridescence or wetness is there), else melanin (with redness) when it varies or those are
// there; null when there is nothing to show beyond the tint.
std::shared_ptr<const StrandColors> hairLookColors(const DisplayInputs& inputs,
                                                   bool visibleHairColors);

// The strand colour on every strand with the wetness of the input strands; null without a
// wetness channel.
std::shared_ptr<const StrandColors> wetnessColors(const DisplayInputs& inputs,
                                                  const DisplaySettings& settings);

// Whether the look colours of lit strands are wetnessColors, made from settings.strandColor:
// the strands have a wetness channel and hairLookColors gives nothing (lookColors off, or no
// colour or melanin channels). Reads channel names only, for the display key.
bool lookColorsReadStrandColor(const DisplayInputs& inputs, const DisplaySettings& settings);

// The highlight colour and exponent of lit strand lines: (0.93 s, 0.87 s, 0.8 s,
// 4 + 120 (1 - roughness)^2).
std::array<float, 4> lineHighlight(float specular, float roughness);

} // namespace velloran
