/*
 * Turns per-view measurements of curls, clumps and stray hair into style fields of the look,
 * taking medians so that one odd view has little weight. Pixel lengths are scaled by depth over
 * focal length to make views at different distances comparable. The curl step has to run before
 * the clump and stray step, which reads curly and curlAmplitude to correct its estimates.
 */
#include "reference/estimateHairStyle.h"

#include "images/sampleEncodings.h"
#include "reference/checkMatte.h"
#include "reference/grayImage.h"
#include "reference/measureStrands.h"
#include "reference/median.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Reads three channels per pixel; the caller skips images with fewer.
RefImage linearLuminance(const RefImage& image) {
    RefImage out = zeroImage(image.width, image.height, 1);
    const std::size_t channels = static_cast<std::size_t>(image.channels);
    for (std::size_t p = 0; p < out.pixels.size(); ++p) {
        const float* c = &image.pixels[p * channels];
        out.pixels[p] = 0.2126f * srgbToLinear(c[0]) + 0.7152f * srgbToLinear(c[1]) +
                        0.0722f * srgbToLinear(c[2]);
    }
    return out;
}

// 1 within a hair's reach of the scalp where nothing is drawn: where stray hair may show.
RefImage strayBand(const PreparedView& view, double reachPixels) {
    RefImage band = zeroImage(view.width, view.height, 1);
    for (std::size_t p = 0; p < band.pixels.size(); ++p)
        band.pixels[p] = view.scalpDistance[p] <= reachPixels &&
                                 view.depth[p] == std::numeric_limits<float>::infinity()
                             ? 1.0f
                             : 0.0f;
    return band;
}

} // namespace

void estimateCurlStyle(const std::vector<PreparedView>& views, float scalpSize, float maxLength,
                       float maxLengthOption, ReferenceLook& look) {
    std::vector<float> fractions, amplitudes, periods;
    for (const PreparedView& view : views) {
        if (view.curl.traced <= 4)
            continue;
        fractions.push_back(view.curl.periodicFraction);
        // A view without a usable period still counts in the curl fraction, so these two lists can
        // be shorter than fractions.
        if (view.curl.period > 0.0f && view.medianDepth > 0.0f) {
            amplitudes.push_back(view.curl.amplitude);
            // Pixels to scene units at the median depth: 20 pixels at depth 50 with focal length
            // 1000 make a period of 1.
            periods.push_back(view.curl.period * view.medianDepth /
                              static_cast<float>(view.camera.focalPx));
        }
    }
    if (fractions.empty())
        return;
    const float pi = 3.14159265358979f;
    const float amplitude = median(amplitudes);
    look.curlFraction = median(std::move(fractions));
    look.curlAngle = amplitudes.empty() ? 0.0f : amplitude * 180.0f / pi;
    const float length = maxLengthOption > 0.0f ? maxLengthOption : maxLength;
    look.curly = look.curlFraction > 0.22f && look.curlAngle > 7.5f && scalpSize / 7.0f <= length;
    if (!periods.empty()) {
        const float p = median(std::move(periods));
        look.curlFrequency = 1.0f / std::max(p, 1e-6f);
        // The amplitude is an angle in radians, turned into a sideways distance: period 2 and
        // angle 0.3 give about 0.39. The cap at 1.2 keeps the tangent from growing without bound
        // near a right angle.
        look.curlAmplitude = p * 4.0f * std::tan(std::min(amplitude, 1.2f)) / (2.0f * pi);
    }
}

void estimateHairStyle(const std::vector<PreparedView>& views, double maxLength, bool shortHair,
                       ReferenceLook& look) {
    std::vector<float> periodic, clumpContrast, strandContrast, continuity, period, regularity;
    std::vector<float> stray, misaligned, contrast;
    for (const PreparedView& view : views) {
        if (view.image.empty() || view.image.channels <= 2 || !view.field || !view.smoothField ||
            !(view.medianDepth > 0.0f))
            continue;
        // Scene size of one pixel at the median depth. It converts both ways: with b = 0.05 a
        // clump period of 40 pixels becomes 2, and a maxLength of 10 gives a stray band of 230
        // pixels.
        const double b = view.medianDepth / view.camera.focalPx;
        const StrandStats s =
            measureStrands(linearLuminance(view.image), *view.smoothField, view.matte);
        if (s.profiles > 9) {
            periodic.push_back(s.periodicFraction);
            clumpContrast.push_back(s.clumpContrast);
            strandContrast.push_back(s.strandContrast);
            continuity.push_back(s.strandContinuity);
            if (s.clumpPeriod > 0.0f) {
                period.push_back(static_cast<float>(s.clumpPeriod * b));
                regularity.push_back(s.clumpRegularity);
            }
        }
        const MatteCheck c = checkMatte(grayImage(view.image), *view.smoothField, view.matte,
                                        strayBand(view, maxLength * 1.15 / b));
        if (c.edgePixels > 0.0f) {
            stray.push_back(c.strayRatio);
            misaligned.push_back(c.misaligned);
            contrast.push_back(c.contrast);
        }
    }
    if (!clumpContrast.empty()) {
        look.clumpContrast = median(clumpContrast);
        look.strandContrast = median(strandContrast);
        look.strandContinuity = median(continuity);
        look.clumpRegularity = median(regularity);
        look.clumpPeriod = median(period);
        if (median(periodic) > 0.2f && look.clumpPeriod > 0.0f && !shortHair) {
            look.clumped = true;
            const float d = look.curly ? look.curlAmplitude : 0.0f;
            // Curl widens the measured period, so part of its amplitude is taken off, but at most
            // half the period. Without curl a period of 2 gives a size of about 2.24, while a
            // period of 1 gives 0.20 and is raised to the lower limit of 0.3.
            const float o = std::max(0.5f * look.clumpPeriod, look.clumpPeriod - 0.4f * d);
            look.clumpSizeEstimate = std::clamp((o - 0.9f) / 0.49f, 0.3f * o, 2.0f * o);
            // The divisor is at least 1 and grows with curl, so contrast caused by curls counts
            // less. A contrast of 0.1 without curl gives about 0.40.
            look.clumpAmountEstimate = std::clamp(
                look.clumpContrast / (1.9f * d / look.clumpPeriod + 1.0f) * 4.66f - 0.065f, 0.1f,
                1.0f);
        } else {
            look.clumped = false;
        }
    }
    if (!stray.empty()) {
        look.strayRatio = median(stray);
        look.misaligned = median(misaligned);
        // With too little contrast the stray ratio is not turned into an amount. A ratio of 1.5
        // gives 0.111 for straight hair and about 0.033 for curly hair.
        if (median(contrast) >= 0.08f)
            look.strayAmount = std::clamp(
                (look.strayRatio - 0.5f) * 0.111f * (look.curly ? 0.3f : 1.0f), 0.0f, 0.3f);
        if (!look.curly && !shortHair)
            look.misalignedAmount = std::clamp((look.misaligned - 0.05f) * 0.94f, 0.0f, 0.6f);
        // Drops tiny amounts to exactly zero. A misaligned value of 0.07 gives about 0.019, which
        // falls under the 0.03 limit below.
        if (look.strayAmount < 0.01f)
            look.strayAmount = 0.0f;
        if (look.misalignedAmount < 0.03f)
            look.misalignedAmount = 0.0f;
    }
}

} // namespace velloran
