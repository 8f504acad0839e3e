/*
 * Turns the raw look channels of a strand set into wetness values and colours that can be indexed
 * by strand or point. A channel of the wrong length is treated as absent, so the loops index
 * without further checks. Hair colours are gathered first, and the visible variants pass that
 * result through visibleHairColor.
 */
#include "strands/LookChannels.h"

#include "strands/HairColor.h"
#include "strands/StrandSet.h"

namespace velloran {

namespace {

// Hands back the same pointer, not a copy, so the result lives no longer than the channel it came
// from.
const std::vector<float>* sized(const std::vector<float>* channel, uint64_t count) {
    return channel != nullptr && channel->size() == count ? channel : nullptr;
}

// The three colour channels zipped, or empty unless all three are there with `count` values.
std::vector<Vec3f> zipColors(const std::vector<float>* r, const std::vector<float>* g,
                             const std::vector<float>* b, uint64_t count) {
    r = sized(r, count);
    g = sized(g, count);
    b = sized(b, count);
    if (r == nullptr || g == nullptr || b == nullptr)
        return {};
    std::vector<Vec3f> colors(count);
    for (uint64_t i = 0; i < count; ++i)
        colors[i] = {(*r)[i], (*g)[i], (*b)[i]};
    return colors;
}

} // namespace

// A null result also leaves perPoint false, so test the pointer before reading the flag.
const std::vector<float>* wetnessChannel(const StrandSet& strands, bool& perPoint) {
    perPoint = true;
    if (const auto* values = sized(strands.pointChannel("wetness"), strands.pointCount()))
        return values;
    perPoint = false;
    return sized(strands.strandChannel("wetness"), strands.strandCount());
}

std::vector<Vec3f> strandHairColors(const StrandSet& strands) {
    const uint64_t n = strands.strandCount();
    std::vector<Vec3f> colors =
        zipColors(strands.strandChannel("colorR"), strands.strandChannel("colorG"),
                  strands.strandChannel("colorB"), n);
    // One missing or misfit colour channel discards the other two, and the melanin path takes
    // over. Without strands both paths end empty.
    if (!colors.empty())
        return colors;
    const std::vector<float>* melanin = sized(strands.strandChannel("melanin"), n);
    if (melanin == nullptr)
        return {};
    const std::vector<float>* redness = sized(strands.strandChannel("melaninRedness"), n);
    colors.resize(n);
    for (uint64_t s = 0; s < n; ++s)
        colors[s] = hairColor((*melanin)[s], redness != nullptr ? (*redness)[s] : 0.2f, {1, 1, 1});
    return colors;
}

// Points have no melanin fallback, so an empty result here does not mean that the strands lack a
// colour.
std::vector<Vec3f> pointHairColors(const StrandSet& strands) {
    return zipColors(strands.pointChannel("colorR"), strands.pointChannel("colorG"),
                     strands.pointChannel("colorB"), strands.pointCount());
}

std::vector<Vec3f> strandVisibleColors(const StrandSet& strands) {
    return toVisibleColors(strandHairColors(strands));
}

std::vector<Vec3f> pointVisibleColors(const StrandSet& strands) {
    return toVisibleColors(pointHairColors(strands));
}

// Taken by value so that the temporaries passed above are moved in and their storage is reused for
// the result.
std::vector<Vec3f> toVisibleColors(std::vector<Vec3f> hairColors) {
    for (Vec3f& c : hairColors)
        c = visibleHairColor(c);
    return hairColors;
}

} // namespace velloran
