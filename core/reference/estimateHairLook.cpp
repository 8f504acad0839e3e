/*
 * Works out white-balance gains, exposure, hair colour, pigment and a root-to-tip gradient from
 * the photos in linear light. Hair pixels inside the matte are gathered first, and the illuminant
 * and exposure become one gain per channel, which scales the colour percentiles. Points of the
 * guides are then projected into the views to sample roots and tips under the same gains. The
 * gains must be final before that step, and the gradient comes last because it reads both colours
 * and may replace the pigment fitted before.
 */
#include "reference/estimateHairLook.h"

#include "images/sampleEncodings.h"
#include "reference/fitHairColor.h"
#include "reference/median.h"
#include "reference/percentile.h"
#include "reference/sampleImage.h"
#include "strands/HairColor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

using Rgb = ReferenceLook::Rgb;

// Rec. 709 weights, which hold for linear values, so sRGB samples must be converted first.
float luminance(const Rgb& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

bool usable(const PreparedView& view) {
    return view.image.width >= 1 && view.image.height >= 1 && !view.image.pixels.empty() &&
           view.image.channels >= 3;
}

// A 4000 x 3000 view gets stride 60 and 200000 visits. Integer division keeps the stride at 1
// below 400000 pixels, so smaller views are read in full.
std::size_t strideOf(const PreparedView& view) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(view.width) *
                                        static_cast<std::size_t>(view.height) / 200000);
}

Rgb linearAt(const RefImage& image, std::size_t p) {
    const float* c = &image.pixels[p * static_cast<std::size_t>(image.channels)];
    return {srgbToLinear(c[0]), srgbToLinear(c[1]), srgbToLinear(c[2])};
}

// Calls f(linear colour, pixel) for every visited pixel of every usable view.
template <class F>
void forVisited(const std::vector<PreparedView>& views, const F& f) {
    for (const PreparedView& view : views) {
        if (!usable(view))
            continue;
        const std::size_t n = view.image.pixelCount(), stride = strideOf(view);
        for (std::size_t p = 0; p < n; p += stride)
            f(view, p);
    }
}

// The pixel and its four neighbours must be at least half covered, which keeps colours mixed with
// the background out. The border test comes first because the neighbour indices would otherwise
// leave the image or wrap to another row.
bool interiorHair(const PreparedView& view, std::size_t p) {
    const std::size_t w = static_cast<std::size_t>(view.width);
    const std::size_t x = p % w, y = p / w;
    if (x < 1 || y < 1 || x + 1 >= w || y + 1 >= static_cast<std::size_t>(view.height))
        return false;
    const auto& m = view.matte.pixels;
    return m[p] >= 0.5f && m[p - 1] >= 0.5f && m[p + 1] >= 0.5f && m[p - w] >= 0.5f &&
           m[p + w] >= 0.5f;
}

// Entry i of each filled array belongs to the same sample; luminance stays empty for the root and
// tip sets.
struct HairSamples {
    std::vector<float> channel[3];
    std::vector<float> luminance;
};

// Channel medians over the brightest fiftieth of the hair: 5000 candidates give k = 100. Samples
// with a channel at 0.9 or above are left out as close to clipping, unless that leaves none. Needs
// at least one sample, which the caller checks.
Rgb brightHairIlluminant(const HairSamples& s, int whiteBalance) {
    const std::size_t n = s.luminance.size();
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < n; ++i)
        if (std::max({s.channel[0][i], s.channel[1][i], s.channel[2][i]}) < 0.9f)
            candidates.push_back(i);
    if (candidates.empty())
        for (std::size_t i = 0; i < n; ++i)
            candidates.push_back(i);
    const std::size_t k = std::max<std::size_t>(1, candidates.size() / 50);
    // Only the first k places matter, in no order. Breaking ties by index makes the chosen set
    // independent of how the library partitions equal luminances.
    std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(k - 1),
                     candidates.end(), [&](std::size_t a, std::size_t b) {
                         return s.luminance[a] > s.luminance[b] ||
                                (s.luminance[a] == s.luminance[b] && a < b);
                     });
    Rgb illuminant;
    for (int c = 0; c < 3; ++c) {
        std::vector<float> values(k);
        for (std::size_t i = 0; i < k; ++i)
            values[i] = s.channel[c][candidates[i]];
        illuminant[static_cast<std::size_t>(c)] = std::max(median(std::move(values)), 1e-4f);
    }
    // Mode 3 falls back to neutral on a strong cast: {0.8, 0.6, 0.4} has a ratio of 2, so no
    // channel is corrected.
    if (whiteBalance == 3 && *std::max_element(illuminant.begin(), illuminant.end()) >
                                 1.6f * *std::min_element(illuminant.begin(), illuminant.end()))
        illuminant = {1.0f, 1.0f, 1.0f};
    return illuminant;
}

// A power mean with exponent 6 over the visited pixels, hair or not, which leans towards bright
// values: 0.2 and 0.8 give about 0.71, not 0.5. Nearly black and nearly clipped pixels are skipped
// as they tell little about the light's colour.
Rgb greyWorldIlluminant(const std::vector<PreparedView>& views) {
    double sum[3] = {0.0, 0.0, 0.0};
    std::size_t count = 0;
    forVisited(views, [&](const PreparedView& view, std::size_t p) {
        const Rgb c = linearAt(view.image, p);
        const float m = std::max({0.0f, c[0], c[1], c[2]});
        if (m < 0.01f || m > 0.98f)
            return;
        for (int k = 0; k < 3; ++k)
            sum[k] += std::pow(static_cast<double>(c[static_cast<std::size_t>(k)]), 6.0);
        ++count;
    });
    if (count == 0)
        return {1.0f, 1.0f, 1.0f};
    Rgb out;
    for (int k = 0; k < 3; ++k)
        out[static_cast<std::size_t>(k)] =
            static_cast<float>(std::pow(sum[k] / static_cast<double>(count), 1.0 / 6.0));
    return out;
}

// Brightens but never darkens: a 99.5th percentile of 0.4 gives 2.5, while 0.1 would give 10 and
// is held at 4. The gains passed in must not contain the exposure yet.
float exposureOf(const std::vector<PreparedView>& views, const Rgb& gains) {
    std::vector<float> values;
    forVisited(views, [&](const PreparedView& view, std::size_t p) {
        const Rgb c = linearAt(view.image, p);
        values.push_back(luminance({c[0] * gains[0], c[1] * gains[1], c[2] * gains[2]}));
    });
    if (values.empty())
        return 1.0f;
    const float p = std::max(percentile(std::move(values), 0.995f), 1e-4f);
    return std::clamp(1.0f / p, 1.0f, 4.0f);
}

void fitPigment(const Rgb& color, ReferenceLook& look) {
    look.fitError = fitHairColor(color, look.melanin, look.redness);
}

Vec3f toVec(const Rgb& c) { return {c[0], c[1], c[2]}; }
Rgb toRgb(const Vec3f& v) { return {v.x, v.y, v.z}; }

// The colours along the guides near their roots (t <= 1/3) and tips (t >= 2/3).
void rootAndTipColours(const std::vector<PreparedView>& views,
                       const std::vector<ReferenceGuide>& guides, HairSamples& root,
                       HairSamples& tip) {
    for (const ReferenceGuide& guide : guides) {
        const std::vector<Vec3f>& points = guide.points;
        const std::size_t n = points.size();
        if (n < 2)
            continue;
        // Starts at 1, so the root point itself is not sampled. With 10 points, 1 to 3 count as
        // root and 6 to 9 as tip; with 2 points there is only a tip sample.
        for (std::size_t i = 1; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            if (t > 1.0f / 3.0f && t < 2.0f / 3.0f)
                continue;
            HairSamples& into = t <= 1.0f / 3.0f ? root : tip;
            for (const PreparedView& view : views) {
                float x = 0.0f, y = 0.0f, depth = 0.0f;
                // The order matters: project fills x, y and depth, which the later tests read, and
                // contains comes before the lookups at that position.
                if (!usable(view) || !view.camera.project(points[i], x, y, &depth) ||
                    !view.contains(x, y) || view.occluded(x, y, depth) ||
                    sampleImage(view.matte, x, y, 0) < 0.5f)
                    continue;
                for (int c = 0; c < 3; ++c)
                    into.channel[c].push_back(srgbToLinear(sampleImage(view.image, x, y, c)));
            }
        }
    }
}

Rgb gainedMedian(const HairSamples& s, const Rgb& gains) {
    Rgb out;
    for (int c = 0; c < 3; ++c)
        out[static_cast<std::size_t>(c)] =
            median(s.channel[c]) * gains[static_cast<std::size_t>(c)];
    return out;
}

// Leaves the look's tip fields and pigment alone unless both ends have samples and their
// luminances differ by a factor of about 1.28 (e^0.25). The negated comparisons also turn NaN
// away.
void tipGradient(const HairSamples& root, const HairSamples& tip, ReferenceLook& look) {
    if (root.channel[0].empty() || tip.channel[0].empty())
        return;
    const float lr = luminance(look.rootColor), lt = luminance(look.endColor);
    if (!(lr > 1e-4f) || !(lt > 1e-4f))
        return;
    const float g = std::fabs(std::log(lt / lr));
    if (!(g > 0.25f))
        return;
    const Rgb hr = toRgb(hairColorFromVisible(toVec(look.rootColor)));
    const Rgb ht = toRgb(hairColorFromVisible(toVec(look.endColor)));
    look.tipStrength = std::clamp(g / 1.6f, 0.05f, 1.0f);
    Rgb base;
    // Treats the samples as centred at t = 1/6 and 5/6 and extends the line through them to t = 0
    // (base) and t = 1 (tipValue). The tip colour is then pushed out so that blending it over base
    // by tipStrength gives tipValue. With 0.2 and 0.4, base is 0.15 and tipValue 0.45; at strength
    // 0.5 the tip colour is 0.75.
    for (std::size_t c = 0; c < 3; ++c) {
        base[c] = std::clamp((5.0f * hr[c] - ht[c]) / 4.0f, 1e-4f, 1.0f);
        const float tipValue = std::clamp(base[c] + 1.2f * (ht[c] - base[c]), 1e-4f, 1.0f);
        look.tipColor[c] =
            std::clamp(base[c] + (tipValue - base[c]) / look.tipStrength, 0.0f, 1.0f);
    }
    // Replaces the pigment and fit error of the overall colour with those of the extrapolated
    // root, converted back to a visible colour because the fit compares visible colours.
    fitPigment(toRgb(visibleHairColor(toVec(base))), look);
}

} // namespace

ReferenceLook estimateHairLook(const std::vector<PreparedView>& views,
                               const std::vector<ReferenceGuide>& guides,
                               const GuidesFromReferenceOptions& options) {
    ReferenceLook look;
    HairSamples hair;
    forVisited(views, [&](const PreparedView& view, std::size_t p) {
        if (!interiorHair(view, p))
            return;
        const Rgb c = linearAt(view.image, p);
        for (int k = 0; k < 3; ++k)
            hair.channel[k].push_back(c[static_cast<std::size_t>(k)]);
        hair.luminance.push_back(luminance(c));
    });
    look.samples = static_cast<int32_t>(hair.luminance.size());
    if (hair.luminance.empty())
        return look;
    look.valid = true;
    Rgb illuminant{1.0f, 1.0f, 1.0f};
    if (options.whiteBalance == 2 || options.whiteBalance == 3)
        illuminant = brightHairIlluminant(hair, options.whiteBalance);
    else if (options.whiteBalance == 1)
        illuminant = greyWorldIlluminant(views);
    // Dividing the mean by each channel makes the illuminant grey at its mean level: {0.6, 0.5,
    // 0.4} gives gains of about 0.83, 1 and 1.25.
    const float mean = (illuminant[0] + illuminant[1] + illuminant[2]) / 3.0f;
    for (std::size_t c = 0; c < 3; ++c)
        look.gains[c] = mean / std::max(illuminant[c], 1e-4f);
    if (options.normalizeExposure)
        look.exposure = exposureOf(views, look.gains);
    // From here on the gains include the exposure, so code using them must not apply it again.
    for (float& g : look.gains)
        g *= look.exposure;
    for (std::size_t c = 0; c < 3; ++c)
        look.color[c] = std::clamp(
            look.gains[c] * percentile(hair.channel[c], options.colorPercentile), 1e-4f, 1.0f);
    // Mode 3 turns bluish hair grey: {0.20, 0.22, 0.27} becomes 0.23 throughout. The gains change
    // along with it, so root and tip colours get the same correction.
    if (options.whiteBalance == 3 && look.color[2] > 1.05f * look.color[0]) {
        const float grey = (look.color[0] + look.color[1] + look.color[2]) / 3.0f;
        for (std::size_t c = 0; c < 3; ++c) {
            look.gains[c] *= grey / std::max(look.color[c], 1e-4f);
            look.color[c] = grey;
        }
    }
    double sum = 0.0, sumSquares = 0.0;
    for (const float l : hair.luminance) {
        sum += l;
        sumSquares += static_cast<double>(l) * l;
    }
    const double mu = sum / static_cast<double>(hair.luminance.size());
    // Rounding can push this slightly below zero for uniform hair, hence the clamp before the
    // root. Dividing by the mean makes the contrast independent of overall brightness.
    const double variance = sumSquares / static_cast<double>(hair.luminance.size()) - mu * mu;
    look.contrast = mu > 1e-6 ? static_cast<float>(std::sqrt(std::max(variance, 0.0)) / mu) : 0.0f;
    look.hairColor = toRgb(hairColorFromVisible(toVec(look.color)));
    fitPigment(look.color, look);

    HairSamples root, tip;
    rootAndTipColours(views, guides, root, tip);
    look.rootColor = gainedMedian(root, look.gains);
    look.endColor = gainedMedian(tip, look.gains);
    tipGradient(root, tip, look);
    return look;
}

} // namespace velloran
