/*
 * Alternates between learning two colour histograms, one for hair and one for backdrop, and
 * regrowing the mask over the pixels whose smoothed log ratio of the two is positive. Each round
 * labels pixels from the mask the round before left, so an error in one round feeds the next. The
 * seeds, the far pixels and the grid border keep their say in every round, which anchors the
 * labels while the mask moves.
 */
#include "reference/refineHairMatte.h"

#include "reference/boxMean5.h"
#include "reference/discMorphology.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

constexpr std::size_t bins = 4096;

// Cuts each channel to 16 levels and packs them as base-16 digits, so the result stays below
// `bins`. For (1.0, 0.5, 0.0) the levels are 15, 7 and 0, giving 15 * 256 + 7 * 16 = 3952. The
// clamp keeps values outside 0 to 1 in the end levels.
std::size_t colorBin(const float* rgb) {
    std::size_t bin = 0;
    for (int c = 0; c < 3; ++c) {
        const int level = std::clamp(static_cast<int>(rgb[c] * 15.999f), 0, 15);
        bin = bin * 16 + static_cast<std::size_t>(level);
    }
    return bin;
}

// The pixels reached from hair samples with a positive score through 4-neighbours of
// positive score; an explicit stack, since a 4k matte would overflow the call stack.
std::vector<float> growRegion(const std::vector<uint8_t>& labels, const std::vector<float>& score,
                              int w, int h) {
    std::vector<float> region(labels.size(), 0.0f);
    std::vector<std::size_t> stack;
    const auto visit = [&](std::size_t p) {
        // A pixel is marked when it is pushed, not when popped, so it enters the stack at most
        // once.
        if (region[p] == 0.0f && score[p] > 0.0f) {
            region[p] = 1.0f;
            stack.push_back(p);
        }
    };
    for (std::size_t p = 0; p < labels.size(); ++p)
        if (labels[p] == 1)
            visit(p);
    const std::size_t uw = static_cast<std::size_t>(w);
    while (!stack.empty()) {
        const std::size_t p = stack.back();
        stack.pop_back();
        const int x = static_cast<int>(p % uw), y = static_cast<int>(p / uw);
        // The column tests stop p - 1 and p + 1 from wrapping into the neighbouring row.
        if (x > 0)
            visit(p - 1);
        if (x + 1 < w)
            visit(p + 1);
        if (y > 0)
            visit(p - uw);
        if (y + 1 < h)
            visit(p + uw);
    }
    return region;
}

} // namespace

RefImage refineHairMatte(const RefImage& image, const RefImage& matte,
                         const std::vector<PhotoPoint>& seeds, const std::vector<uint8_t>& far,
                         const std::vector<uint8_t>& inside) {
    const int w = matte.width, h = matte.height;
    const std::size_t count = matte.pixelCount();
    if (count == 0)
        return matte;
    RefImage out = zeroImage(w, h, 1);
    for (std::size_t p = 0; p < count; ++p)
        out.pixels[p] = matte.pixels[p] >= 0.5f && !far[p] ? 1.0f : 0.0f;

    std::vector<uint8_t> seeded(count, 0);
    for (const PhotoPoint& s : seeds) {
        const int sx = static_cast<int>(s.x), sy = static_cast<int>(s.y);
        // The window is cut to the grid, so a seed near or beyond the edge marks just the part
        // that overlaps.
        for (int y = std::max(0, sy - 2); y <= std::min(h - 1, sy + 2); ++y)
            for (int x = std::max(0, sx - 2); x <= std::min(w - 1, sx + 2); ++x)
                seeded[static_cast<std::size_t>(y * w + x)] = 1;
    }
    // A fortieth of the longer side, at least 2 pixels: 25 for a 1000 x 600 matte.
    const int border = std::max(2, std::max(w, h) / 40);
    const auto onBorder = [&](std::size_t p) {
        const int x = static_cast<int>(p % static_cast<std::size_t>(w));
        const int y = static_cast<int>(p / static_cast<std::size_t>(w));
        return x < border || x >= w - border || y < border || y >= h - border;
    };
    const std::size_t stride = static_cast<std::size_t>(image.channels);
    std::vector<std::size_t> bin(count);
    for (std::size_t p = 0; p < count; ++p)
        bin[p] = colorBin(image.pixels.data() + p * stride);

    std::vector<uint8_t> labels(count);
    std::vector<float> score(count);
    for (int round = 0; round < 3; ++round) {
        // The small dilation closes narrow gaps first, so that the erosion does not eat into hair
        // around pinholes.
        const RefImage sure = erodeDisc(dilateDisc(out, 2), 5);
        const RefImage possible = dilateDisc(out, 8);
        // Every bin starts at one count and the totals at `bins`, so a colour never sampled still
        // has a finite logarithm.
        std::vector<double> hairCounts(bins, 1.0), backdropCounts(bins, 1.0);
        double hairTotal = static_cast<double>(bins), backdropTotal = static_cast<double>(bins);
        for (std::size_t p = 0; p < count; ++p) {
            const bool hairSample =
                seeded[p] || (round == 0 ? inside[p] && out.pixels[p] >= 0.5f
                                         : sure.pixels[p] >= 0.5f && out.pixels[p] >= 0.5f);
            // Hair takes precedence, so a seed on the border counts as hair. In the first round
            // matte hair outside `inside` stays unlabelled unless it is seeded or on the border;
            // later rounds leave the band between `sure` and `possible` undecided.
            const bool backdropSample =
                !hairSample && (far[p] || onBorder(p) ||
                                (round == 0 ? out.pixels[p] < 0.5f : possible.pixels[p] < 0.5f));
            labels[p] = hairSample ? 1 : backdropSample ? 2 : 0;
            if (hairSample) {
                hairCounts[bin[p]] += 1.0;
                hairTotal += 1.0;
            } else if (backdropSample) {
                backdropCounts[bin[p]] += 1.0;
                backdropTotal += 1.0;
            }
        }
        for (std::size_t p = 0; p < count; ++p) {
            double s = std::log(hairCounts[bin[p]] / hairTotal) -
                       std::log(backdropCounts[bin[p]] / backdropTotal);
            // The label shifts the colour evidence by 2 without settling it: a hair sample of a
            // strong backdrop colour can still score below zero.
            if (labels[p] == 1)
                s += 2.0;
            else if (labels[p] == 2)
                s -= 2.0;
            score[p] = static_cast<float>(std::clamp(s, -8.0, 8.0));
        }
        const std::vector<float> smoothed = boxMean5(boxMean5(score, w, h, 8), w, h, 8);
        // A strong score survives the smoothing, which would otherwise erase thin strands: 3 with
        // a mean of -1 stays 3, but 1.5 with the same mean becomes -1.
        for (std::size_t p = 0; p < count; ++p)
            score[p] = score[p] > 2.0f ? std::max(score[p], smoothed[p]) : smoothed[p];
        out.pixels = growRegion(labels, score, w, h);
    }
    return out;
}

} // namespace velloran
