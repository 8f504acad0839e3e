#include "cards/StrandShading.h"

#include "strands/LookChannels.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// The per-point values of a strand blended at t, or false when the values do not cover the set
// or the strand has no points (a strand past the end has none).
template <class T>
bool pointValueAt(const std::vector<T>& values, const StrandSet& strands, std::size_t strand,
                  float t, T& out) {
    if (values.size() != strands.pointCount() || strand >= strands.strandCount())
        return false;
    const uint64_t first = strands.offsets.get()[strand];
    const uint64_t n = strands.strandPointCount(strand);
    if (n == 0)
        return false;
    if (n == 1) {
        out = values[first];
        return true;
    }
    const float clamped = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f; // NaN reads the root
    const float x = static_cast<float>(n - 1) * clamped;
    const uint64_t k = std::min<uint64_t>(n - 2, static_cast<uint64_t>(std::floor(x)));
    const T& a = values[first + k];
    const T& b = values[first + k + 1];
    out = a + (b - a) * (x - static_cast<float>(k));
    return true;
}

} // namespace

StrandShading::StrandShading(const StrandSet& strands, const Vec3f& fallback)
    : strandColors(strandVisibleColors(strands)), pointColors(pointVisibleColors(strands)),
      fallbackColor(fallback) {
    const std::vector<float>* channel = strands.pointChannel("iridescence");
    if (channel != nullptr && channel->size() == strands.pointCount())
        iridescence = *channel;
}

Vec3f StrandShading::colorAt(const StrandSet& strands, std::size_t strand, float t) const {
    Vec3f color;
    if (pointValueAt(pointColors, strands, strand, t, color))
        return color;
    return strand < strandColors.size() ? strandColors[strand] : fallbackColor;
}

float StrandShading::iridescenceAt(const StrandSet& strands, std::size_t strand, float t) const {
    float value = 0.0f;
    return pointValueAt(iridescence, strands, strand, t, value) ? value : 0.0f;
}

} // namespace velloran
