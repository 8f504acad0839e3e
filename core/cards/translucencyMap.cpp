/*
 * Turns the thickness map into translucency by blurring it in place through a scratch buffer and
 * then applying an exponential falloff to each texel.
 */
#include "cards/translucencyMap.h"

#include "images/boxBlur.h"

#include <algorithm>
#include <cmath>

namespace velloran {

// lroundf rounds halves away from zero: 1280 gives 2.5 and so 3, while 128 gives 0.25, rounds to 0
// and is raised to 1.
int32_t translucencyBlurRadius(int32_t size) {
    return std::max(
        1, static_cast<int32_t>(std::lroundf(static_cast<float>(size) * 4.0f * (1.0f / 2048.0f))));
}

std::vector<float> translucencyMap(const CardMaps& maps) {
    const auto n = static_cast<std::size_t>(std::max(maps.size, 0));
    std::vector<float> values = maps.thickness;
    std::vector<float> scratch(values.size(), 0.0f);
    const int32_t radius = translucencyBlurRadius(maps.size);
    // Rows go from values to scratch and columns back again, so each pass ends with its result in
    // values.
    const BoxBlurPass rows{values.data(), scratch.data(), n, radius, maps.size};
    const BoxBlurPass columns{scratch.data(), values.data(), n, radius, maps.size};
    for (int pass = 0; pass < 2; ++pass) {
        boxBlurRows(0, n, 16, rows);
        boxBlurColumns(0, n, 16, columns);
    }
    // A thickness of 0.5 gives 1 - e^-0.25 = 0.221; zero or less gives 0.
    for (float& v : values)
        v = static_cast<float>(1.0 - std::exp(-0.5 * static_cast<double>(std::max(v, 0.0f))));
    return values;
}

} // namespace velloran
