/*
 * Estimates the line direction at each hair pixel by summing filter responses over several image
 * scales and taking the strongest orientation. The backdrop is filled first, then each level adds
 * its normalised responses to one shared accumulator, from which pickPeaks writes angles,
 * strengths and vectors. The later steps fade, refill and smooth those vectors in place, and their
 * order matters because the refill picks its pixels by the faded strength. Vectors hold the
 * doubled angle, which is what makes averaging them meaningful.
 */
#include "reference/computeOrientationField.h"

#include "reference/detail/matteMask.h"
#include "reference/gaborResponses.h"
#include "reference/gaussianSum.h"
#include "reference/grayImage.h"
#include "reference/percentile.h"
#include "reference/resizeImage.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

using Mask = std::vector<uint8_t>;

// The mask as floats, so that gaussianSum over it yields the hair weight by which blurred hair
// values are divided.
std::vector<float> maskValues(const Mask& mask) {
    return std::vector<float>(mask.begin(), mask.end());
}

// Replaces the gray values outside the hair by a smooth continuation of the hair, so the
// hard hair-backdrop edge does not dominate the filters near it.
void fillBackdrop(RefImage& gray, const Mask& hair, float wavelength) {
    const std::size_t count = gray.pixelCount();
    // Backdrop pixels stay 0 in g, so they add nothing to the blurred sums.
    std::vector<float> g(count, 0.0f);
    double sum = 0.0;
    std::size_t inside = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (hair[i]) {
            g[i] = gray.pixels[i];
            sum += gray.pixels[i];
            ++inside;
        }
    // With no hair at all there is no mean to take, and mid gray stands in for it.
    const float mean = inside > 0 ? static_cast<float>(sum / static_cast<double>(inside)) : 0.5f;
    const std::vector<float> m = maskValues(hair);
    const int w = gray.width, h = gray.height;
    // Sum and weight use the same blur, so their quotient is the average of hair pixels alone:
    // hair of gray 0.4 with a blurred weight of 0.1 gives a sum of 0.04, and 0.04 / 0.1 is 0.4
    // again.
    const std::vector<float> nearSum = gaussianSum(g, w, h, 1, 2.0f * wavelength);
    const std::vector<float> nearWeight = gaussianSum(m, w, h, 1, 2.0f * wavelength);
    const std::vector<float> farSum = gaussianSum(g, w, h, 1, 8.0f * wavelength);
    const std::vector<float> farWeight = gaussianSum(m, w, h, 1, 8.0f * wavelength);
    for (std::size_t i = 0; i < count; ++i) {
        if (hair[i])
            continue;
        // The narrow blur follows the nearby hair best but fades out with distance. Where its
        // weight is too small to divide by reliably the wide blur takes over, and beyond that the
        // overall mean.
        if (nearWeight[i] > 0.05f)
            gray.pixels[i] = nearSum[i] / nearWeight[i];
        else if (farWeight[i] > 0.02f)
            gray.pixels[i] = farSum[i] / farWeight[i];
        else
            gray.pixels[i] = mean;
    }
}

// Adds one scale level's normalised responses, interpolated to full size, into the
// accumulator of n values per full-size pixel.
void accumulateLevel(std::vector<float>& accumulated, const RefImage& gray, const Mask& hair,
                     int level, std::size_t n, float wavelength) {
    const int32_t w = gray.width, h = gray.height;
    // The wavelength in pixels stays the same while the image shrinks, so level 2, at a quarter of
    // the size, answers to lines four times as wide.
    const int32_t f = 1 << level;
    const int32_t lw = std::max(1, w / f), lh = std::max(1, h / f);
    const RefImage levelImage = level == 0 ? gray : resizeImage(gray, lw, lh);
    Mask levelMask(static_cast<std::size_t>(lw) * static_cast<std::size_t>(lh), 0);
    // A level pixel counts as hair when any full-size pixel in it does, so thin strands survive
    // the reduction. The clamp takes in the remainder of an uneven division: with w = 10 and f = 4
    // there are 2 columns, and x = 9 gives 2, clamped to 1.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (hair[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(x)])
                levelMask[static_cast<std::size_t>(std::min(y / f, lh - 1)) *
                              static_cast<std::size_t>(lw) +
                          static_cast<std::size_t>(std::min(x / f, lw - 1))] = 1;
    const std::vector<float> responses =
        gaborResponses(levelImage, levelMask, static_cast<int>(n), wavelength);

    // The 90th percentile of the per-pixel maxima becomes the level's unit. It puts the levels on
    // a common scale before they are added, and a few extreme answers cannot set it as a plain
    // maximum would.
    std::vector<float> maxima;
    for (std::size_t p = 0; p < levelMask.size(); ++p)
        if (levelMask[p])
            maxima.push_back(
                *std::max_element(responses.begin() + static_cast<std::ptrdiff_t>(p * n),
                                  responses.begin() + static_cast<std::ptrdiff_t>((p + 1) * n)));
    // A level that answers at most 1e-6 saw nothing: its answers are the rounding of weights
    // that do not sum to exactly 0 in float, and dividing by the 1e-6 floor would turn a flat
    // image into full-strength noise.
    const float high = percentile(std::move(maxima), 0.9f);
    // Written as a negation so that a NaN also drops the level.
    if (!(high > 1e-6f))
        return;
    const float norm = high;
    const float scale = static_cast<float>(f);

    // Rows write to separate parts of the accumulator, so they can run in parallel; the levels
    // themselves are added one after another.
    parallelFor(
        0, static_cast<std::size_t>(h),
        [&](std::size_t row) {
            const int32_t y = static_cast<int32_t>(row);
            // Maps pixel centres to level coordinates: y = 5 at f = 4 gives 5.5 / 4 - 0.5 = 0.875,
            // so rows 0 and 1 mix with weights 0.125 and 0.875. The clamp keeps border pixels from
            // reading outside the level.
            const float gy = std::clamp((static_cast<float>(y) + 0.5f) / scale - 0.5f, 0.0f,
                                        static_cast<float>(lh - 1));
            const int32_t y0 = static_cast<int32_t>(gy);
            const int32_t y1 = std::min(y0 + 1, lh - 1);
            const float fy = gy - static_cast<float>(y0);
            for (int32_t x = 0; x < w; ++x) {
                const std::size_t pixel =
                    row * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                if (!hair[pixel])
                    continue;
                const float gx = std::clamp((static_cast<float>(x) + 0.5f) / scale - 0.5f, 0.0f,
                                            static_cast<float>(lw - 1));
                const int32_t x0 = static_cast<int32_t>(gx);
                const int32_t x1 = std::min(x0 + 1, lw - 1);
                const float fx = gx - static_cast<float>(x0);
                const std::size_t corners[4] = {
                    static_cast<std::size_t>(y0) * static_cast<std::size_t>(lw) +
                        static_cast<std::size_t>(x0),
                    static_cast<std::size_t>(y0) * static_cast<std::size_t>(lw) +
                        static_cast<std::size_t>(x1),
                    static_cast<std::size_t>(y1) * static_cast<std::size_t>(lw) +
                        static_cast<std::size_t>(x0),
                    static_cast<std::size_t>(y1) * static_cast<std::size_t>(lw) +
                        static_cast<std::size_t>(x1)};
                float weights[4] = {(1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy,
                                    fx * fy};
                float total = 0.0f;
                for (int c = 0; c < 4; ++c) {
                    // Corners outside the hair are dropped and the rest is divided by the
                    // remaining total, so the response is not pulled down near the matte edge. If
                    // weights 0.5 and 0.25 remain, they act as 2/3 and 1/3.
                    if (!levelMask[corners[c]])
                        weights[c] = 0.0f;
                    total += weights[c];
                }
                if (total <= 0.0f)
                    continue;
                float* out = accumulated.data() + pixel * n;
                for (std::size_t i = 0; i < n; ++i) {
                    float sum = 0.0f;
                    for (int c = 0; c < 4; ++c)
                        if (weights[c] > 0.0f)
                            sum += weights[c] * responses[corners[c] * n + i];
                    out[i] += sum / total / norm;
                }
            }
        },
        8);
}

// Angle, strength and vectors from the accumulated responses at every hair pixel.
void pickPeaks(OrientationField& field, const std::vector<float>& accumulated, const Mask& hair,
               std::size_t n) {
    // The first pass finds each pixel's peak and collects the statistics; strengths need
    // percentiles over all hair pixels and so wait for the second pass.
    const std::size_t count = hair.size();
    std::vector<float> peak(count, 0.0f), peakiness(count, 0.0f);
    std::vector<float> allPeaks, allPeakiness;
    const float pi = std::numbers::pi_v<float>;
    for (std::size_t p = 0; p < count; ++p) {
        if (!hair[p])
            continue;
        const float* r = accumulated.data() + p * n;
        std::size_t k = 0;
        float sum = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            sum += r[i];
            if (r[i] > r[k])
                k = i;
        }
        const float top = r[k];
        const float mean = sum / static_cast<float>(n);
        // The bins cover half a turn and wrap round, so bin 0 and bin n - 1 are neighbours.
        const float a = r[(k + n - 1) % n];
        const float b = r[(k + 1) % n];
        const float curvature = a - 2.0f * top + b;
        // The vertex of the parabola through the three responses refines the angle between bins: a
        // = 0.6, top = 1 and b = 0.8 give a curvature of -0.6 and delta = -0.1 / -0.6, about 0.17
        // bins towards b. A flat top has no vertex and keeps the bin's own angle.
        const float delta = std::fabs(curvature) > 1e-12f
                                ? std::clamp(0.5f * (a - b) / curvature, -0.5f, 0.5f)
                                : 0.0f;
        // Adding pi before fmod keeps the angle from going negative: with n = 8, k = 0 and delta =
        // -0.5 the raw angle is -11.25 degrees, stored as 168.75.
        field.angle[p] =
            std::fmod((static_cast<float>(k) + delta) * pi / static_cast<float>(n) + pi, pi);
        peak[p] = top;
        // Near 0 when all orientations answer alike, larger when one stands out from the mean.
        peakiness[p] = top > 1e-9f ? std::clamp((top - mean) / top, 0.0f, 1.0f) : 0.0f;
        allPeaks.push_back(top);
        allPeakiness.push_back(peakiness[p]);
    }
    float q = percentile(std::move(allPeakiness), 0.75f);
    float m = percentile(std::move(allPeaks), 0.5f);
    // The floors prevent a division by 0 when the responses are flat.
    q = q > 1e-6f ? q : 1e-6f;
    m = m > 1e-6f ? m : 1e-6f;
    for (std::size_t p = 0; p < count; ++p) {
        if (!hair[p])
            continue;
        // Both factors are relative to this image and capped at 1, so strength needs a distinct
        // peak as well as a strong one. Peakiness 0.3 with q = 0.6 gives 0.5, and a peak of at
        // least half the median gives 1, so s = 0.5.
        const float s = std::min(1.0f, peakiness[p] / q) * std::min(1.0f, peak[p] / (0.5f * m));
        field.strength[p] = s;
        // Doubling the angle makes opposite directions equal: 1 and 179 degrees become 2 and 358,
        // whose average points along 0, where averaging the plain angles would give 90.
        field.vectors[2 * p] = s * std::cos(2.0f * field.angle[p]);
        field.vectors[2 * p + 1] = s * std::sin(2.0f * field.angle[p]);
    }
}

// Chamfer distance of every hair pixel to the nearest pixel outside the hair.
std::vector<float> chamferDistance(const Mask& hair, int32_t w, int32_t h) {
    // Two sweeps suffice: the first carries distances from the left and above, the second from the
    // right and below. The steps cost 1 and about the square root of 2.
    const float diagonal = 1.4142f;
    std::vector<float> d(hair.size());
    // Without any pixel outside the hair the large start value remains, which callers can read as
    // no edge nearby.
    for (std::size_t i = 0; i < hair.size(); ++i)
        d[i] = hair[i] ? 1e9f : 0.0f;
    const auto at = [&](int32_t x, int32_t y) -> float& {
        return d[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                 static_cast<std::size_t>(x)];
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            float& v = at(x, y);
            if (x > 0)
                v = std::min(v, at(x - 1, y) + 1.0f);
            if (y > 0) {
                v = std::min(v, at(x, y - 1) + 1.0f);
                if (x > 0)
                    v = std::min(v, at(x - 1, y - 1) + diagonal);
                if (x + 1 < w)
                    v = std::min(v, at(x + 1, y - 1) + diagonal);
            }
        }
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = w - 1; x >= 0; --x) {
            float& v = at(x, y);
            if (x + 1 < w)
                v = std::min(v, at(x + 1, y) + 1.0f);
            if (y + 1 < h) {
                v = std::min(v, at(x, y + 1) + 1.0f);
                if (x + 1 < w)
                    v = std::min(v, at(x + 1, y + 1) + diagonal);
                if (x > 0)
                    v = std::min(v, at(x - 1, y + 1) + diagonal);
            }
        }
    return d;
}

// Scales strength and vectors by the same factor, so a vector's length still equals its strength
// afterwards. The band must be above 0, because it divides.
void fadeEdges(OrientationField& field, const Mask& hair, float band) {
    const int32_t w = field.width, h = field.height;
    const std::vector<float> distance = chamferDistance(hair, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x);
            if (!hair[p])
                continue;
            // The image border counts as an edge too; adding 1 gives the outermost pixels distance
            // 1, the same as hair pixels touching the backdrop.
            const float border = static_cast<float>(std::min({x + 1, y + 1, w - x, h - y}));
            const float d = std::min(border, distance[p]);
            // The fade is 0 at distance 1 and full from band + 1 on: with a band of 4, a pixel at
            // distance 3 gets (3 - 1) / 4 = 0.5.
            const float fade = std::clamp((d - 1.0f) / band, 0.0f, 1.0f);
            if (fade < 1.0f) {
                field.strength[p] *= fade;
                field.vectors[2 * p] *= fade;
                field.vectors[2 * p + 1] *= fade;
            }
        }
}

// Weak hair pixels take the normalised average of the confident vectors around them; the
// average divides by the spread of hair, so little evidence gives a short vector.
void fillWeakPixels(OrientationField& field, const Mask& hair, float threshold, float wavelength) {
    const std::size_t count = hair.size();
    const int w = field.width, h = field.height;
    // Confident vectors and their mask are copied out before anything is overwritten, so filled
    // pixels never serve as evidence for others.
    std::vector<float> confident(2 * count, 0.0f), taken(count, 0.0f);
    for (std::size_t p = 0; p < count; ++p)
        if (hair[p] && field.strength[p] >= threshold) {
            confident[2 * p] = field.vectors[2 * p];
            confident[2 * p + 1] = field.vectors[2 * p + 1];
            taken[p] = 1.0f;
        }
    const std::vector<float> m = maskValues(hair);
    const std::vector<float> nearSum = gaussianSum(confident, w, h, 2, 2.0f * wavelength);
    const std::vector<float> nearWeight = gaussianSum(m, w, h, 1, 2.0f * wavelength);
    const std::vector<float> nearTaken = gaussianSum(taken, w, h, 1, 2.0f * wavelength);
    const std::vector<float> farSum = gaussianSum(confident, w, h, 2, 6.0f * wavelength);
    const std::vector<float> farWeight = gaussianSum(m, w, h, 1, 6.0f * wavelength);
    for (std::size_t p = 0; p < count; ++p) {
        if (!hair[p] || field.strength[p] >= threshold)
            continue;
        // The near average is used when over a quarter of the hair weight around is confident,
        // otherwise the wider one. If half of that weight is confident with equal vectors of
        // length 0.8, the result has length 0.4. Strength is left as it was, so from here on it no
        // longer has to match the vector length.
        if (nearTaken[p] > 0.25f * nearWeight[p] && nearWeight[p] > 1e-6f) {
            field.vectors[2 * p] = nearSum[2 * p] / nearWeight[p];
            field.vectors[2 * p + 1] = nearSum[2 * p + 1] / nearWeight[p];
        } else if (farWeight[p] > 1e-6f) {
            field.vectors[2 * p] = farSum[2 * p] / farWeight[p];
            field.vectors[2 * p + 1] = farSum[2 * p + 1] / farWeight[p];
        }
    }
}

// Gaussian smoothing of the vectors over hair pixels only, normalised by the hair weight.
void smoothOverHair(OrientationField& field, const Mask& hair, float sigma) {
    const int32_t w = field.width, h = field.height;
    // The kernel is cut at 2.5 sigma: sigma 2 gives r = 5 and 11 weights. It is not normalised,
    // since the final division by the summed weight cancels its scale. Sigma must be above 0.
    const int32_t r = static_cast<int32_t>(std::ceil(2.5f * sigma));
    std::vector<float> kernel(static_cast<std::size_t>(2 * r + 1));
    for (int32_t i = -r; i <= r; ++i)
        kernel[static_cast<std::size_t>(i + r)] =
            std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));
    // Three values per pixel: the two weighted vector components and the hair weight. All three
    // are blurred first along rows and then along columns, which costs far less than a full square
    // kernel.
    const std::size_t rowValues = 3 * static_cast<std::size_t>(w);
    std::vector<float> across(rowValues * static_cast<std::size_t>(h));
    std::vector<float> sums(across.size());
    parallelFor(
        0, static_cast<std::size_t>(h),
        [&](std::size_t row) {
            const std::size_t base = row * static_cast<std::size_t>(w);
            for (int32_t x = 0; x < w; ++x) {
                float vx = 0.0f, vy = 0.0f, weight = 0.0f;
                // The limits cut the kernel at the image edge; the missing part is absent from the
                // weight as well, so edge pixels are not shortened.
                for (int32_t i = std::max(-r, -x); i <= std::min(r, w - 1 - x); ++i) {
                    const std::size_t p = base + static_cast<std::size_t>(x + i);
                    if (!hair[p])
                        continue;
                    const float k = kernel[static_cast<std::size_t>(i + r)];
                    vx += k * field.vectors[2 * p];
                    vy += k * field.vectors[2 * p + 1];
                    weight += k;
                }
                float* out = across.data() + row * rowValues + 3 * static_cast<std::size_t>(x);
                out[0] = vx;
                out[1] = vy;
                out[2] = weight;
            }
        },
        8);
    // Reads across and writes sums, so rows can run in parallel although each needs its neighbours
    // above and below.
    parallelFor(
        0, static_cast<std::size_t>(h),
        [&](std::size_t row) {
            const int32_t y = static_cast<int32_t>(row);
            float* out = sums.data() + row * rowValues;
            std::fill(out, out + rowValues, 0.0f);
            for (int32_t i = std::max(-r, -y); i <= std::min(r, h - 1 - y); ++i) {
                const float k = kernel[static_cast<std::size_t>(i + r)];
                const float* src = across.data() + static_cast<std::size_t>(y + i) * rowValues;
                for (std::size_t v = 0; v < rowValues; ++v)
                    out[v] += k * src[v];
            }
        },
        8);
    // The division waits until both passes are done, because dividing after the row pass would
    // give rows with little hair the same say as full ones. Pixels outside the hair become 0.
    for (std::size_t p = 0; p < hair.size(); ++p) {
        const float* s = sums.data() + 3 * p;
        const bool keep = hair[p] && s[2] > 1e-6f;
        field.vectors[2 * p] = keep ? s[0] / s[2] : 0.0f;
        field.vectors[2 * p + 1] = keep ? s[1] / s[2] : 0.0f;
    }
}

} // namespace

OrientationField computeOrientationField(const RefImage& image, const RefImage& matte,
                                         const OrientationSettings& settings) {
    // A working copy, because fillBackdrop overwrites gray values and the caller's image must stay
    // as it is.
    RefImage gray = image.channels == 1 ? image : grayImage(image);
    OrientationField field = zeroOrientationField(gray.width, gray.height);
    if (gray.empty())
        return field;
    const int32_t w = gray.width, h = gray.height;
    const Mask hair = detail::matteMask(matte, w, h);
    const float wavelength = settings.wavelength;
    // Without a matte hair is everywhere and there is no backdrop to fill.
    if (!matte.empty())
        fillBackdrop(gray, hair, wavelength);

    // With at least 4 orientations the two neighbours that pickPeaks reads around a peak are
    // distinct bins.
    const std::size_t n = static_cast<std::size_t>(std::max(4, settings.orientations));
    const int levels = std::max(1, settings.levels);
    // This is the largest buffer here: 4 million pixels with 16 orientations take 256 MB of
    // floats.
    std::vector<float> accumulated(gray.pixelCount() * n, 0.0f);
    for (int level = 0; level < levels; ++level)
        accumulateLevel(accumulated, gray, hair, level, n, wavelength);
    pickPeaks(field, accumulated, hair, n);

    // Fading comes before the fill on purpose: edge pixels that drop below the fill threshold then
    // get their direction from the hair further inside. The band is in pixels, so an edgeFade of
    // 1.5 at wavelength 4 fades over 6.
    if (!matte.empty() && settings.edgeFade > 0.0f)
        fadeEdges(field, hair, settings.edgeFade * wavelength);
    if (settings.fillWeak)
        fillWeakPixels(field, hair, settings.fillThreshold, wavelength);
    if (settings.smoothing > 0.0f)
        smoothOverHair(field, hair, settings.smoothing);
    return field;
}

} // namespace velloran
