/*
 * Measures how well a hair matte fits its photo by looking for thin lines on both sides of the
 * matte's border. The photo is resampled to the field's grid, blurred and turned into ridge
 * strengths, while the matte is cleaned and then shrunk and grown into nested masks. Medians over
 * the shrunken core and the ring outside give the contrast and from it the ridge threshold, so
 * they must be known before the final pass counts pixels. That pass fills the counters, which
 * become ratios at the end.
 */
#include "reference/checkMatte.h"

#include "reference/boxMorphology.h"
#include "reference/detail/fieldGrid.h"
#include "reference/detail/matteMask.h"
#include "reference/gaussianBlur.h"
#include "reference/median.h"
#include "reference/ridgeMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velloran {

namespace {

using Mask = std::vector<uint8_t>;

// Pixels outside `walls` reachable from the grid border through 4-neighbours; an explicit
// stack, since a 4k matte would overflow the call stack.
Mask reachableFromBorder(const Mask& walls, int w, int h) {
    // Needs w and h of at least 1, since the border loops push row h - 1 and column w - 1 without
    // a test; checkMatte returns early for smaller grids.
    Mask reached(walls.size(), 0);
    std::vector<std::size_t> stack;
    const auto push = [&](int x, int y) {
        const std::size_t p =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
        // Marking a pixel when it is pushed, not when it is popped, lets it enter the stack at
        // most once, so the stack never outgrows the grid.
        if (!walls[p] && !reached[p]) {
            reached[p] = 1;
            stack.push_back(p);
        }
    };
    for (int x = 0; x < w; ++x) {
        push(x, 0);
        push(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        push(0, y);
        push(w - 1, y);
    }
    while (!stack.empty()) {
        const std::size_t p = stack.back();
        stack.pop_back();
        const int x = static_cast<int>(p % static_cast<std::size_t>(w));
        const int y = static_cast<int>(p / static_cast<std::size_t>(w));
        if (x > 0)
            push(x - 1, y);
        if (x + 1 < w)
            push(x + 1, y);
        if (y > 0)
            push(x, y - 1);
        if (y + 1 < h)
            push(x, y + 1);
    }
    return reached;
}

} // namespace

MatteCheck checkMatte(const RefImage& photo, const OrientationField& field, const RefImage& matte,
                      const RefImage& region) {
    MatteCheck check;
    const int w = field.width, h = field.height;
    if (photo.empty() || w < 1 || h < 1)
        return check;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<float> gray(count);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            gray[static_cast<std::size_t>(y * w + x)] = detail::imageOverField(
                photo, field, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    const RidgeMap ridges = ridgeMap(blurGray(gray, w, h, 1.0f), w, h);

    // The radii grow with the grid: a long side of 1024 gives r = 4, so the core is shrunk by 8,
    // the ring starts 4 outside the matte and ends 64 outside it.
    const int r = std::max(2, std::max(w, h) / 256);
    const auto morph = [&](const Mask& m, int radius, bool dilate) {
        return boxMorphology(m, w, h, radius, dilate);
    };
    // Shrinking then growing drops specks thinner than the box, and growing then shrinking closes
    // small holes, so neither adds false border pixels to edgePixels.
    const Mask matteMask = detail::matteMask(matte, w, h);
    const Mask cleaned =
        morph(morph(morph(morph(matteMask, r, false), r, true), r, true), r, false);
    const Mask inner = morph(cleaned, 2 * r, false);
    const Mask outer = morph(cleaned, r, true);
    const Mask wide = morph(cleaned, std::max(8, std::max(w, h) / 16), true);
    const Mask regionMask = detail::matteMask(region, w, h);
    const Mask reached = reachableFromBorder(outer, w, h);
    // The gap between cleaned and outer keeps the matte's own soft edge out of the ring, and the
    // reached test leaves out backdrop enclosed by hair.
    const auto inRing = [&](std::size_t p) {
        return !outer[p] && wide[p] && regionMask[p] && reached[p];
    };

    std::vector<float> hair, hairRidge, ring;
    // Every second pixel is enough for the medians; the counts below visit all interior pixels.
    for (std::size_t p = 0; p < count; p += 2) {
        if (inner[p]) {
            hair.push_back(gray[p]);
            hairRidge.push_back(ridges.strength[p]);
        } else if (inRing(p)) {
            ring.push_back(gray[p]);
        }
    }
    check.contrast = std::fabs(median(std::move(hair)) - median(std::move(ring)));
    // The largest of three floors wins, so hair texture itself is not counted as strays. With
    // contrast 0.3 and a median inside strength of 0.01 they are 0.002, 0.012 and 0.015, giving
    // 0.015.
    const float threshold =
        std::max({0.002f, 0.04f * check.contrast, 1.5f * median(std::move(hairRidge))});

    const float pi = std::numbers::pi_v<float>;
    float strays = 0.0f, inside = 0.0f, insideRidges = 0.0f, misaligned = 0.0f;
    // The outermost pixels are skipped because the border test reads all four neighbours.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const std::size_t p = static_cast<std::size_t>(y * w + x);
            const std::size_t uw = static_cast<std::size_t>(w);
            if (cleaned[p] &&
                (!cleaned[p - 1] || !cleaned[p + 1] || !cleaned[p - uw] || !cleaned[p + uw]))
                check.edgePixels += 1.0f;
            if (inRing(p)) {
                if (ridges.strength[p] > threshold)
                    strays += 1.0f;
                continue;
            }
            if (!inner[p])
                continue;
            inside += 1.0f;
            if (!(ridges.strength[p] > threshold))
                continue;
            insideRidges += 1.0f;
            float dx = 0.0f, dy = 0.0f, confidence = 0.0f;
            if (field.sample(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, dx, dy,
                             confidence) &&
                confidence >= 0.1f) {
                // Lines have no direction, so angles are compared modulo pi: 175 and 5 degrees
                // differ by e = 170, and min(170, 10) = 10 counts as aligned. Ridges where the
                // field has no confident sample still count in insideRidges, which lowers the
                // misaligned share.
                const float e = std::fmod(std::fabs(std::atan2(dy, dx) - ridges.angle[p]), pi);
                if (std::min(e, pi - e) > pi / 6.0f)
                    misaligned += 1.0f;
            }
        }
    check.strayPixels = strays;
    check.strayRatio = check.edgePixels > 0.0f ? strays / check.edgePixels : 0.0f;
    check.ridgeDensity = inside > 0.0f ? insideRidges / inside : 0.0f;
    check.misaligned = insideRidges > 0.0f ? misaligned / insideRidges : 0.0f;
    return check;
}

} // namespace velloran
