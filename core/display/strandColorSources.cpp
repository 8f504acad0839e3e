/*
 * Chooses the colours strands are drawn with, either one RGB per strand for a colour mode or a
 * StrandColors for the lit look. Channels are looked up by name and taken only when their length
 * fits the strands or points. A StrandColors holds pointers to channels instead of copies, so it
 * also shares ownership of the StrandSet. The look builders hash the content they use into a key,
 * and lookColorsReadStrandColor repeats their choice of channels without hashing or colouring
 * anything.
 */
#include "display/strandColorSources.h"

#include "display/DisplayInputs.h"
#include "display/StrandColors.h"
#include "display/detail/hsvSectors.h"
#include "display/detail/strandChunks.h"
#include "display/hashFloats.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "strands/HairColor.h"
#include "strands/LookChannels.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Neighbours of the density estimate, the root itself included.
constexpr std::size_t densityNeighbours = 9;
constexpr uint64_t densityGrain = 256;

// NaN fails both comparisons and comes back unchanged.
float clampUnit(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// The strand channel when it holds one value per strand.
const std::vector<float>* fittingStrandChannel(const StrandSet& strands, const std::string& name) {
    const std::vector<float>* values = strands.strandChannel(name);
    return values && values->size() == strands.strandCount() ? values : nullptr;
}

const std::vector<float>* fittingPointChannel(const StrandSet& strands, const std::string& name) {
    const std::vector<float>* values = strands.pointChannel(name);
    return values && values->size() == strands.pointCount() ? values : nullptr;
}

// Compares bits, not values, so 0.0 and -0.0 count as different while identical NaN patterns count
// as equal. An empty channel is constant.
bool isConstant(const std::vector<float>& values) {
    return std::adjacent_find(values.begin(), values.end(), [](float a, float b) {
               return std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b);
           }) == values.end();
}

// An absent channel hashes to 0, so it still takes its place in the key.
uint64_t channelHash(const std::vector<float>* values) {
    return values ? hashFloats(values->data(), values->size()) : 0;
}

// The clump number of a channel value; values outside the 64-bit range are clamped.
int64_t clumpNumber(float v) {
    const double k = std::floor(static_cast<double>(v));
    // Casting a double beyond the int64_t range is undefined, and 2^63 is about 9.223e18, so these
    // bounds sit just inside it. NaN passes both tests and has to be filtered out by the caller.
    // Flooring sends 2.7 to 2 and -0.5 to -1.
    if (k <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    if (k >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(k);
}

// Estimates a density per strand from the nearest roots and colours it by its ratio to the median.
// colors must already hold one entry per strand; with fewer than 9 strands it is left as it was
// passed in.
void densityColors(const StrandSet& strands, std::vector<Vec3f>& colors) {
    const uint64_t count = strands.strandCount();
    if (count < densityNeighbours)
        return;
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const std::vector<Vec3f>& points = strands.points.get();
    std::vector<Vec3f> roots(count);
    // A strand without points gets the origin as its root, so that root numbers stay equal to
    // strand numbers.
    for (uint64_t i = 0; i < count; ++i)
        roots[i] = offsets[i] < offsets[i + 1] ? points[offsets[i]] : Vec3f{};
    const PointIndex index(roots);
    std::vector<float> density(count);
    detail::forStrandChunks(
        0, count,
        [&](uint64_t b, uint64_t e) {
            std::size_t found[densityNeighbours];
            float distances[densityNeighbours];
            // In the index's order, so that successive queries walk the same nodes: about
            // twice as fast as the strands' order. The index holds the roots in that order too.
            for (uint64_t t = b; t < e; ++t) {
                // The chunk runs over index positions, so it writes scattered strands; no two
                // chunks share one, as the order names each root once.
                const uint32_t i = index.order()[t];
                const std::size_t n =
                    index.nearest(index.point(t), densityNeighbours, found, distances);
                // The root itself is not counted, hence n - 1. The floor on the distance keeps
                // coincident roots from dividing by zero.
                density[i] =
                    n < 2 ? 0.0f
                          : static_cast<float>(n - 1) / (kPi * std::max(distances[n - 1], 1e-12f));
            }
        },
        densityGrain);
    // nth_element reorders its input, so it works on a copy and density stays in strand order. For
    // an even count it gives the upper of the two middle values: with 10 strands, the sixth
    // smallest.
    std::vector<float> sorted = density;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count / 2),
                     sorted.end());
    const float median = std::max(sorted[count / 2], 1e-12f);
    detail::forStrandChunks(0, count, [&](uint64_t b, uint64_t e) {
        // Each doubling of density moves the colour a quarter of the ramp: the median lands at
        // 0.5, twice the median at 0.75, and a quarter of the median at 0.
        for (uint64_t i = b; i < e; ++i)
            colors[i] = rampColor(std::log2(std::max(density[i], 1e-12f) / median) * 0.25f + 0.5f);
    });
}

// The colour channels the hair look takes, per point first, then per strand; false without a
// full set of three.
bool findColorChannels(const StrandSet& strands, const std::vector<float>*& r,
                       const std::vector<float>*& g, const std::vector<float>*& b, bool& perPoint) {
    // Each round overwrites all three pointers. After a false result they may be partly filled, so
    // callers have to go by the return value; perPoint is then unchanged.
    for (const bool points : {true, false}) {
        const auto channel = [&](const char* name) {
            return points ? fittingPointChannel(strands, name)
                          : fittingStrandChannel(strands, name);
        };
        r = channel("colorR");
        g = channel("colorG");
        b = channel("colorB");
        if (r && g && b) {
            perPoint = points;
            return true;
        }
    }
    return false;
}

} // namespace

Vec3f rampColor(float t) {
    // The hue runs backwards from 2/3 to 0, so t = 0.5 gives hue 1/3, green.
    return detail::hsvSectors((1.0f - clampUnit(t)) * 0.6666667f, 0.85f, 0.95f);
}

std::vector<Vec3f> strandColorsByMode(const StrandSet& strands, const ScalpMesh* scalp,
                                      int32_t mode, const std::string& source, float min,
                                      float max) {
    const uint64_t count = strands.strandCount();
    std::vector<Vec3f> colors(count, defaultModeColor);
    if (mode == 5) {
        densityColors(strands, colors);
        return colors;
    }
    const std::vector<float>* channel = fittingStrandChannel(strands, source);
    const uint64_t* ids = strands.ids.get().data();
    const StrandRoot* roots = strands.roots.get().data();
    // The root count is part of the test because the loop reads roots[i] for every strand.
    const bool colorSet =
        mode == 1 && scalp && scalp->hasColorSet(source) && strands.roots.get().size() == count;
    if (mode == 1 && !colorSet)
        return colors;
    if ((mode == 2 || mode == 4) && !channel)
        return colors;
    // Mode 5 has already returned, so only 1 to 4 get past here and the default case of the switch
    // is mode 4.
    if (mode < 1 || mode > 4)
        return colors;
    detail::forStrandChunks(0, count, [&](uint64_t b, uint64_t e) {
        for (uint64_t i = b; i < e; ++i) {
            switch (mode) {
            case 1:
                if (scalp->isValidRoot(roots[i])) {
                    const ScalpMesh::Color c = scalp->colorAt(source, roots[i]);
                    colors[i] = {c[0], c[1], c[2]};
                }
                break;
            case 2: {
                const float v = (*channel)[i];
                // With min 2 and max 4 a value of 3 lands at 0.5. Equal bounds would divide by
                // zero, so they show the middle of the ramp; rampColor clamps values outside the
                // bounds.
                colors[i] = rampColor(max == min ? 0.5f : (v - min) / (max - min));
                break;
            }
            case 3:
                // The hue depends on the id alone, so reordering strands along with their ids
                // keeps their colours.
                colors[i] = detail::hsvSectors(unitFloat(hashMix(ids[i])), 0.6f, 0.95f);
                break;
            default: {
                const float v = (*channel)[i];
                // clumpNumber cannot take NaN, so non-finite values keep the default colour.
                if (std::isfinite(v)) {
                    const uint64_t k = static_cast<uint64_t>(clumpNumber(v));
                    // Values 1.2 and 1.9 both floor to clump 1 and share a hue. The xor makes the
                    // hash input of clump k differ from that of strand id k in mode 3.
                    colors[i] = detail::hsvSectors(unitFloat(hashMix(k ^ 0xc1a5u)), 0.7f, 0.95f);
                }
                break;
            }
            }
        }
    });
    return colors;
}

std::shared_ptr<const StrandColors> hairLookColors(const DisplayInputs& inputs,
                                                   bool visibleHairColors) {
    const std::shared_ptr<const StrandSet>& strands = inputs.strands;
    if (!strands || strands->strandCount() == 0)
        return nullptr;
    auto look = std::make_shared<StrandColors>();
    look->strands = strands;
    look->visibleHairColors = visibleHairColors;
    look->iridescence = fittingPointChannel(*strands, "iridescence");
    bool wetPerPoint = true;
    look->wetness = wetnessChannel(*strands, wetPerPoint);
    look->wetnessPerPoint = wetPerPoint;
    // Either channel is something to show in itself, even when constant, so the constant checks
    // below no longer return null.
    const bool varying = look->iridescence || look->wetness;
    // wetPerPoint is hashed too, because the same values read per point or per strand mean
    // different things.
    uint64_t key =
        hashCombine(hashCombine(hashMix(0x100c), channelHash(look->iridescence)),
                    hashCombine(channelHash(look->wetness), static_cast<uint64_t>(wetPerPoint)));
    key = hashCombine(key, static_cast<uint64_t>(visibleHairColors));

    const std::vector<float>* r = nullptr;
    const std::vector<float>* g = nullptr;
    const std::vector<float>* b = nullptr;
    bool perPoint = true;
    if (findColorChannels(*strands, r, g, b, perPoint)) {
        // Constant colour channels end the search here: melanin is not tried, even if it varies.
        if (!varying && isConstant(*r) && isConstant(*g) && isConstant(*b))
            return nullptr;
        look->colorR = r;
        look->colorG = g;
        look->colorB = b;
        look->channelsPerPoint = perPoint;
        // Mixes in 2 or 3 where the melanin branch mixes in 7, so the two kinds of colour feed
        // different values into the key.
        key = hashCombine(hashCombine(key, static_cast<uint64_t>(perPoint) + 2), channelHash(r));
        key = hashCombine(hashCombine(key, channelHash(g)), channelHash(b));
        // Setting the lowest bit keeps the key from being zero.
        look->key = key | 1;
        return look;
    }

    const std::vector<float>* melanin = fittingStrandChannel(*strands, "melanin");
    if (!melanin)
        return nullptr;
    const std::vector<float>* redness = fittingStrandChannel(*strands, "melaninRedness");
    if (!varying && isConstant(*melanin) && (!redness || isConstant(*redness)))
        return nullptr;
    // Unlike the colour channels, which are only pointed to, melanin is turned into finished
    // colours here, with visibleHairColor already applied when asked for.
    look->colors.resize(strands->strandCount());
    const Vec3f white{1.0f, 1.0f, 1.0f};
    detail::forStrandChunks(0, strands->strandCount(), [&](uint64_t b, uint64_t e) {
        for (uint64_t i = b; i < e; ++i) {
            const Vec3f c = hairColor((*melanin)[i], redness ? (*redness)[i] : 0.2f, white);
            look->colors[i] = visibleHairColors ? visibleHairColor(c) : c;
        }
    });
    key = hashCombine(hashCombine(key, uint64_t{7}), channelHash(melanin));
    look->key = hashCombine(key, channelHash(redness)) | 1;
    return look;
}

std::shared_ptr<const StrandColors> wetnessColors(const DisplayInputs& inputs,
                                                  const DisplaySettings& settings) {
    const std::shared_ptr<const StrandSet>& strands = inputs.strands;
    if (!strands || strands->strandCount() == 0)
        return nullptr;
    bool perPoint = true;
    const std::vector<float>* wetness = wetnessChannel(*strands, perPoint);
    if (!wetness)
        return nullptr;
    auto colors = std::make_shared<StrandColors>();
    colors->strands = strands;
    // The colour is copied to every strand, so its three components go into the key below; a
    // changed strandColor then changes the hash input.
    colors->colors.assign(strands->strandCount(), settings.strandColor);
    colors->wetness = wetness;
    colors->wetnessPerPoint = perPoint;
    uint64_t key = hashCombine(hashCombine(hashMix(0x3e7), channelHash(wetness)),
                               static_cast<uint64_t>(perPoint));
    key = hashCombine(hashCombine(key, settings.strandColor.x), settings.strandColor.y);
    colors->key = hashCombine(key, settings.strandColor.z) | 1;
    return colors;
}

// Has to stay in step with the lookups of hairLookColors: if that took a further channel as a
// colour source, this would still answer true for strands that no longer use strandColor.
bool lookColorsReadStrandColor(const DisplayInputs& inputs, const DisplaySettings& settings) {
    const std::shared_ptr<const StrandSet>& strands = inputs.strands;
    if (!strands || strands->strandCount() == 0)
        return false;
    bool perPoint = true;
    if (!wetnessChannel(*strands, perPoint))
        return false;
    if (!settings.lookColors)
        return true;
    // With wetness there the hair look takes any colour or melanin channels, constant or not.
    const std::vector<float>* r = nullptr;
    const std::vector<float>* g = nullptr;
    const std::vector<float>* b = nullptr;
    return !findColorChannels(*strands, r, g, b, perPoint) &&
           !fittingStrandChannel(*strands, "melanin");
}

std::array<float, 4> lineHighlight(float specular, float roughness) {
    // Roughness 0 gives exponent 124, 0.5 gives 34 and 1 gives 4.
    const float r = 1.0f - roughness;
    return {0.93f * specular, 0.87f * specular, 0.8f * specular, 4.0f + 120.0f * r * r};
}

} // namespace velloran
