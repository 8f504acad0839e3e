/*
 * Draws the strands of texture-owning cards into a square atlas, one band of rows at a time, and
 * hands each finished band to a sink. The constructor builds a plan of tiles, shading, width flags
 * and an optional density grid, which drawing only reads. rasterize then takes each band through
 * fixed stages: clear, draw the cards, divide by weight, pad, finish, pass on. Within a card each
 * strand is first rasterized into per-thread scratch and then blended into the band, so the
 * overlapping segments of one strand count once.
 */
#include "cards/detail/CardRaster.h"

#include "cards/CardProjection.h"
#include "cards/CardSpine.h"
#include "cards/cardShadingTable.h"
#include "cards/detail/DensityGrid.h"
#include "cards/detail/cardMapTexels.h"
#include "mesh/ScalpMesh.h"
#include "strands/CardMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/detail/freshArrays.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <span>
#include <vector>

namespace velloran::detail {

namespace {

// Scratch of one band: 20 floats and two mask bytes per texel.
constexpr std::size_t bandBudgetBytes = std::size_t{256} << 20;
// The 20 floats are coverage, thickness, the eight blended scalars, the nine components of the
// three blended vectors and the weight. A channel added to the band has to be counted here too, or
// bandRows overshoots its budget.
constexpr std::size_t bytesPerTexel = 20 * sizeof(float) + 2;

// Channels averaged by weight: summed in addStrand, divided in normalizeRow and spread in padRow.
// Coverage and thickness are absent because they add up by their own rules and padding must not
// widen the strands.
constexpr std::array<std::vector<float> CardMaps::*, 8> blendedScalars{
    &CardMaps::depth, &CardMaps::rootToTip, &CardMaps::seed,        &CardMaps::ao,
    &CardMaps::rootU, &CardMaps::rootV,     &CardMaps::iridescence, &CardMaps::clumpId};
// Stored as x, y, z per texel, so texel t starts at 3 t. The order must match the `vectors` array
// in addStrand.
constexpr std::array<std::vector<float> CardMaps::*, 3> blendedVectors{
    &CardMaps::tangent, &CardMaps::color, &CardMaps::normal};

// One resampled point of a strand in terms of its card: x, y and halfWidth in atlas texels with y
// running down, depth as a fraction of the projected width, tangent in the card's side, along and
// normal axes. Neighbouring samples are the ends of the segments that drawStrand fills.
struct CardSample {
    float x = 0.0f;
    float y = 0.0f;
    float halfWidth = 0.0f;
    float depth = 0.0f;
    float rootToTip = 0.0f;
    float ao = 1.0f;
    float fade = 1.0f;
    float iridescence = 0.0f;
    Vec3f tangent;
    Vec3f color;
    bool inside = false;
    bool finite = false;
};

// What the current strand leaves at one texel before blending. It is valid only where the texel's
// stamp equals the strand's ordinal.
struct TexelSample {
    float coverage = 0.0f;
    float depth = 0.0f;
    float rootToTip = 0.0f;
    float ao = 0.0f;
    float iridescence = 0.0f;
    Vec3f tangent;
    Vec3f color;
    Vec3f normal;
};

// lround of x clamped to [lo, hi] first, so NaN and huge values round defined (NaN gives lo).
int64_t roundClamped(float x, int64_t lo, int64_t hi) {
    if (!(x >= static_cast<float>(lo)))
        return lo;
    if (x >= static_cast<float>(hi))
        return hi;
    return std::lround(x);
}

// clamp(trunc((vMax - vMin) N / 2), 12, 400) with the clamp in float.
std::size_t samplesPerStrand(const std::array<float, 4>& cell, int64_t n) {
    // A cell 0.25 high on an atlas of 1024 gives 128 samples, one for every two rows. A height of
    // 0.01 gives 5.12 and is raised to 12; a full-height cell gives 512 and is cut to 400. The
    // negated test sends NaN to 12 as well.
    const float count = (cell[3] - cell[1]) * static_cast<float>(n) * 0.5f;
    if (!(count >= 12.0f))
        return 12;
    return static_cast<std::size_t>(std::min(count, 400.0f));
}

float mean(const std::vector<float>& values) {
    if (values.empty())
        return 0.0f;
    double sum = 0.0;
    for (const float v : values)
        sum += v;
    return static_cast<float>(sum / static_cast<double>(values.size()));
}

// Whether some width differs from 1. A set of nothing but ones counts as having no widths of its
// own and is drawn at the card's base width. NaN counts as varying, since the test is negated.
bool widthsVary(const StrandSet& strands) {
    for (const float w : strands.widths.get())
        if (!(w == 1.0f))
            return true;
    return false;
}

// The value at index position (count - 1) s of a strand's per-point values, the segment clamped
// to the last one.
float valueAlong(const float* values, std::size_t count, float s) {
    if (count == 1)
        return values[0];
    const float x = static_cast<float>(count - 1) * std::clamp(s, 0.0f, 1.0f);
    // At s = 1 the position is count - 1, where values[k + 1] would lie past the end; the clamp
    // keeps k at count - 2 and the fraction becomes 1. With 5 points, s = 0.6 gives x = 2.4, so k
    // = 2 and the fraction is 0.4.
    const std::size_t k = std::min<std::size_t>(count - 2, static_cast<std::size_t>(x));
    return values[k] + (values[k + 1] - values[k]) * (x - static_cast<float>(k));
}

// A round fibre's normal at signed offset o across a strand of tangent t, r its side.
Vec3f strandNormal(const Vec3f& t, float o, const Vec3f& r) {
    const float len = length(t);
    Vec3f n{0.0f, 0.0f, 1.0f};
    Vec3f b = r;
    if (len > 1e-6f) {
        const Vec3f unit = t / len;
        // The part of +z at right angles to the strand is the way the fibre faces out of the card.
        // A strand running along z has no such direction, so plain z and the given side stay in
        // use.
        const Vec3f across = Vec3f{0.0f, 0.0f, 1.0f} - unit.z * unit;
        const float acrossLength = length(across);
        if (acrossLength > 1e-4f) {
            n = across / acrossLength;
            b = normalized(cross(unit, n));
            // The sign of the cross product depends on which way the strand runs. Flipping it to
            // agree with r makes a positive offset tilt the normal towards the side on which the
            // texel lies.
            if (dot(b, r) < 0.0f)
                b = -b;
        }
    }
    // Offset 0 gives n itself and 0.6 gives 0.8 n + 0.6 b, still of unit length. Offsets past the
    // rim, which the soft edge allows, are held at b.
    const float s = std::clamp(o, -1.0f, 1.0f);
    return std::sqrt(std::max(1.0f - s * s, 0.0f)) * n + s * b;
}

Vec3f lerp(const Vec3f& a, const Vec3f& b, float t) { return a + (b - a) * t; }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Tile scratch kept by a thread between cards (16 MiB); a larger tile's is released after it.
constexpr std::size_t keptScratchTexels = std::size_t{1} << 18;

// Per-task scratch, kept per thread across cards and bands.
struct TileScratch {
    std::vector<TexelSample> texels;
    std::vector<int64_t> stamps;
    std::vector<std::size_t> touched;
    std::vector<Vec3f> resampled;
    std::vector<CardSample> samples;
};

TileScratch& tileScratch() {
    thread_local TileScratch scratch;
    return scratch;
}

// The band being drawn: its atlas rows [first, end) and its buffers (coverage holds the
// transmittance until the rows are finished).
struct Band {
    int64_t first = 0;
    int64_t end = 0;
    CardMaps maps;
    // Sum of the blend weights at each texel, the divisor in normalizeRow.
    std::vector<float> weight;
    // 1 where the averaged channels hold a value. nextMask collects the marks of the padding pass
    // under way, so a pass reads only what earlier ones filled.
    std::vector<uint8_t> mask;
    std::vector<uint8_t> nextMask;
};

} // namespace

// What drawing needs, fixed once the constructor returns. Its methods are const and write only to
// the band and scratch, so threads can share one plan. It refers to the CardMesh and the default
// strand set without owning them, so both must outlive the raster.
struct CardRaster::Plan {
    // A texture-owning card with a tile of its own, and its tile in texels: columns [x0, x1),
    // rows [y0, y1). Nested, as a member of the plan it needs the plan's linkage.
    struct DrawnCard {
        std::size_t card = 0;
        int64_t x0 = 0;
        int64_t x1 = 0;
        int64_t y0 = 0;
        int64_t y1 = 0;
        float cost = 0.0f;
    };

    const StrandSet* strands = nullptr;
    const CardMesh& cards;
    CardBakeSettings settings;
    int64_t n = 8;
    DensityGrid grid;
    CardShadingTable shading;
    // Holds an entry for the strand set of each owning card. Drawing looks sets up with at(),
    // which throws for a missing one.
    std::map<const StrandSet*, bool> varyingWidths;
    std::vector<DrawnCard> drawn; // by decreasing cost
    bool iridescence = false;

    Plan(const StrandSet* s, const CardMesh& c, const CardBakeSettings& b)
        : strands(s), cards(c), settings(b) {}

    // The card's own set wins over the shared one; null when there is neither.
    const StrandSet* strandSetOf(const CardMesh::Card& card) const {
        return card.strands != nullptr ? card.strands.get() : strands;
    }

    // Cards of a band are drawn in parallel and add to its buffers without locks, so this relies
    // on distinct tiles not overlapping.
    void drawCard(const DrawnCard& tile, Band& band) const;
    void drawStrand(const DrawnCard& tile, const CardMesh::Card& card, const StrandSet& set,
                    std::size_t strand, int64_t ordinal, float width, float shaftWidth, bool shaft,
                    int64_t rowFirst, int64_t rowEnd, TileScratch& scratch) const;
    void addStrand(const DrawnCard& tile, int64_t rowFirst, const StrandSet& set,
                   std::size_t strand, float clumpValue, TileScratch& scratch, Band& band) const;
    void normalizeRow(Band& band, int64_t y) const;
    void padRow(Band& band, int64_t y) const;
    void finishRow(Band& band, int64_t y) const;
};

void CardRaster::Plan::drawCard(const DrawnCard& tile, Band& band) const {
    // A tile that crosses a band border is drawn once for each band it touches, clipped to that
    // band's rows. What a strand writes must therefore not depend on the band, or a seam would
    // show.
    const int64_t rowFirst = std::max(tile.y0, band.first);
    const int64_t rowEnd = std::min(tile.y1, band.end);
    if (rowFirst >= rowEnd)
        return;
    const CardMesh::Card& card = cards.cards[tile.card];
    const StrandSet* set = strandSetOf(card);
    if (set == nullptr)
        return;
    const bool varying = varyingWidths.at(set);
    const std::vector<float>* clumps = set->strandChannel("clumpId");
    const std::vector<float>* shafts =
        card.featherIndex >= 0 ? set->strandChannel("isShaft") : nullptr;
    // Without a set strand width, a fortieth of the mean spine width is used: a card 2 wide gives
    // strands of 0.05.
    const float baseWidth =
        settings.strandWidth > 0.0f ? settings.strandWidth : mean(cardSpine(card).widths) / 40.0f;
    const auto isShaft = [&](uint64_t strand) {
        return shafts != nullptr && strand < shafts->size() && (*shafts)[strand] > 0.5f;
    };
    // Mean width over the points of the strands that are not shafts, so longer point lists weigh
    // more: three points of width 1 and one of width 2 give 1.25. It stays 0 when the set has no
    // widths of its own; shafts are then drawn at three times the base width instead.
    float barbWidth = 0.0f;
    if (shafts != nullptr && varying) {
        double sum = 0.0;
        uint64_t count = 0;
        for (const uint64_t strand : card.strandIndices) {
            if (strand >= set->strandCount() || isShaft(strand))
                continue;
            const uint64_t first = set->offsets.get()[strand];
            const uint64_t points = set->strandPointCount(strand);
            for (uint64_t p = 0; p < points; ++p)
                sum += set->widths.get()[first + p];
            count += points;
        }
        barbWidth = count > 0 ? static_cast<float>(sum / static_cast<double>(count)) : 0.0f;
    }
    const uint64_t firstStrand = card.strandIndices.empty() ? 0 : card.strandIndices.front();
    // The card's stand-by clump value comes from the id of its first strand, not from the card's
    // index, so reordering the cards does not change it. An empty card or a strand number out of
    // range gives key 0.
    const uint64_t cardKey =
        firstStrand < set->strandCount() ? set->ids.get()[firstStrand] : uint64_t{0};
    const float cardValue = unitFloat(hashCombine(uint64_t{0x1d5eed}, cardKey));

    TileScratch& scratch = tileScratch();
    const std::size_t texels =
        static_cast<std::size_t>(tile.x1 - tile.x0) * static_cast<std::size_t>(rowEnd - rowFirst);
    if (scratch.texels.size() < texels) {
        scratch.texels.resize(texels);
        scratch.stamps.resize(texels);
    }
    // The thread's scratch still holds stamps of an earlier tile, whose ordinals could equal those
    // of this card; -1 matches none. The texels themselves need no clearing, because the first
    // touch by a strand resets their coverage.
    std::fill(scratch.stamps.begin(), scratch.stamps.begin() + static_cast<std::ptrdiff_t>(texels),
              int64_t{-1});
    for (std::size_t ordinal = 0; ordinal < card.strandIndices.size(); ++ordinal) {
        const uint64_t strand = card.strandIndices[ordinal];
        if (strand >= set->strandCount())
            continue;
        const bool shaft = isShaft(strand);
        // Has to run before addStrand, which blends the texels listed in `touched` by this call.
        drawStrand(tile, card, *set, strand, static_cast<int64_t>(ordinal),
                   shaft ? 3.0f * baseWidth : baseWidth, 2.5f * barbWidth, shaft, rowFirst, rowEnd,
                   scratch);
        float clumpValue = cardValue;
        if (clumps != nullptr && strand < clumps->size()) {
            // Hashing the rounded number gives the strands of one clump the same value and spreads
            // neighbouring clump numbers apart.
            const int64_t clump = wholeToInt64(std::round((*clumps)[strand]));
            clumpValue = unitFloat(hashCombine(uint64_t{0xc1d5}, static_cast<uint64_t>(clump)));
        }
        addStrand(tile, rowFirst, *set, strand, clumpValue, scratch, band);
    }
    if (scratch.texels.size() > keptScratchTexels) {
        scratch.texels = {};
        scratch.stamps = {};
    }
}

void CardRaster::Plan::drawStrand(const DrawnCard& tile, const CardMesh::Card& card,
                                  const StrandSet& set, std::size_t strand, int64_t ordinal,
                                  float width, float shaftWidth, bool shaft, int64_t rowFirst,
                                  int64_t rowEnd, TileScratch& scratch) const {
    // Cleared before the early return, so a strand that is skipped leaves nothing for addStrand to
    // blend again from the strand before it.
    scratch.touched.clear();
    const uint64_t pointCount = set.strandPointCount(strand);
    const Vec3f* points = set.strandPoints(strand);
    // Written as a negated comparison so that a NaN length is turned away too.
    if (pointCount < 2 || !(polylineLength(points, pointCount) > 0.0f))
        return;
    const std::array<float, 4>& cell = card.cell;
    const std::size_t count = samplesPerStrand(cell, n);
    scratch.resampled.resize(count);
    scratch.samples.resize(count);
    resamplePolylineInto(points, pointCount, scratch.resampled.data(), count, 1.0f);
    const auto nf = static_cast<float>(n);
    const float tileWidth = (cell[2] - cell[0]) * nf;
    const bool varying = varyingWidths.at(&set);
    const float* widths = set.widths.get().data() + set.offsets.get()[strand];
    const StrandShading& shading = this->shading.find(&set);
    int hint = -1;
    for (std::size_t j = 0; j < count; ++j) {
        const float s = static_cast<float>(j) / static_cast<float>(count - 1);
        const Vec3f& point = scratch.resampled[j];
        const CardProjection p = projectOntoCard(card, point, hint);
        // Direction between the two neighbouring samples, one-sided at the strand's ends.
        const Vec3f t = normalized(scratch.resampled[std::min(j + 1, count - 1)] -
                                   scratch.resampled[j > 0 ? j - 1 : 0]);
        float w = width;
        if (varying) {
            // Widths of the set replace the base width. A shaft is kept at 2.5 times the mean barb
            // width or more: with a mean of 0.02, a shaft of 0.03 is drawn at 0.05.
            w = valueAlong(widths, pointCount, s);
            if (shaft)
                w = std::max(shaftWidth, w);
        }
        CardSample& sample = scratch.samples[j];
        // Card coordinates become atlas texels. v counts upwards and rows count down, hence the 1
        // minus: for a cell from 0.25 to 0.5 in v on an atlas of 1024, p.v = 0 lands on row 768
        // and p.v = 1 on row 512.
        sample.x = nf * cell[0] + p.u * tileWidth;
        sample.y = (1.0f - (cell[1] + p.v * (cell[3] - cell[1]))) * nf;
        // A strand 0.02 wide on a card 1 wide, in a tile of 256 texels, gets a half width of 2.56
        // texels.
        sample.halfWidth = w * 0.5f / p.cardWidth * tileWidth;
        // The clamp bounds the exponential weight in addStrand and lets the 0.5 added in finishRow
        // bring the stored depth into 0 to 1.
        sample.depth = std::clamp(p.depth / p.width, -0.5f, 0.5f);
        sample.rootToTip = s;
        sample.color = shading.colorAt(set, strand, s);
        sample.iridescence = shading.iridescenceAt(set, strand, s);
        // Expressed in the card's frame (across, along, out of the card), so the map does not
        // depend on how the card lies in space.
        sample.tangent = {dot(t, p.side), dot(t, p.tangent), dot(t, p.normal)};
        // The density grid is built only when aoStrength is above 0, so it must not be read
        // otherwise.
        sample.ao = settings.aoStrength > 0.0f
                        ? std::exp(-settings.aoStrength * occlusionAlong(grid, point, p.normal))
                        : 1.0f;
        // Strands may overrun the card by a tenth of its length at either end. A segment is
        // dropped only when both of its samples lie beyond that.
        sample.inside = p.v >= -0.1f && p.v <= 1.1f;
        sample.fade = 1.0f;
        // A smoothstep from 0 at v = 0 to 1 at v = rootFade: with rootFade 0.2, v = 0.05 gives x =
        // 0.25 and a fade of about 0.156. At rootFade 0 the division is avoided and the fade stays
        // 1.
        if (settings.rootFade > 0.0f) {
            const float x = std::clamp(p.v / settings.rootFade, 0.0f, 1.0f);
            sample.fade = x * x * (3.0f - 2.0f * x);
        }
        // A sample that is not finite (a NaN point) draws nothing.
        sample.finite = std::isfinite(sample.x) && std::isfinite(sample.y) &&
                        std::isfinite(sample.halfWidth) && std::isfinite(sample.depth) &&
                        std::isfinite(sample.fade);
    }

    const int64_t tileColumns = tile.x1 - tile.x0;
    const auto tw = static_cast<float>(tileColumns);
    const auto th = static_cast<float>(tile.y1 - tile.y0);
    // The largest half width that leaves 1.5 texels to both edges of the tile's shorter side; 0
    // when that side has 3 texels or fewer.
    const float widest = std::max(std::min(tw, th) * 0.5f - 1.5f, 0.0f);
    // Moves a coordinate inwards so that the segment's soft edge stays off the tile's border. In
    // columns 0 to 32 a margin of 3.5 limits it to 3.5 to 28.5. When two margins do not fit, the
    // middle of the tile is used, which also keeps the lower bound from passing the upper one.
    const auto into = [](float v, int64_t lo, int64_t hi, float margin, float extent) {
        const auto flo = static_cast<float>(lo);
        const auto fhi = static_cast<float>(hi);
        if (2.0f * margin < extent)
            return std::min(std::max(v, flo + margin), fhi - margin);
        return (flo + fhi) * 0.5f;
    };
    const int64_t stamp = ordinal;
    for (std::size_t j = 1; j < count; ++j) {
        const CardSample& sa = scratch.samples[j - 1];
        const CardSample& sb = scratch.samples[j];
        if (!(sa.inside || sb.inside) || !sa.finite || !sb.finite)
            continue;
        // The tile's limit is applied last, so it wins over minStrandWidth in a narrow tile.
        const float halfWidth = std::min(
            std::max(settings.minStrandWidth * 0.5f, (sa.halfWidth + sb.halfWidth) * 0.5f), widest);
        // A strand thinner than a texel is drawn one texel wide with less coverage, so it does not
        // slip between texel centres. A half width of 0.1 gives q = 0.5 and a factor of 0.2; from
        // 0.5 upwards the factor is 1.
        const float q = std::max(halfWidth, 0.5f);
        const float widthFactor = std::min(2.0f * halfWidth, 1.0f);
        const float margin = q + 1.5f;
        const float ax = into(sa.x, tile.x0, tile.x1, margin, tw);
        const float bx = into(sb.x, tile.x0, tile.x1, margin, tw);
        const float ay = into(sa.y, tile.y0, tile.y1, margin, th);
        const float by = into(sb.y, tile.y0, tile.y1, margin, th);
        // The box reaches q + 1 around the segment, a little past the q + 0.5 where coverage ends,
        // and is clipped to the tile's columns and the band's rows. The doubly negated floor is a
        // ceiling.
        const int64_t xFirst = std::max(tile.x0, floorToInt64(std::min(ax, bx) - q - 1.0f));
        const int64_t xLast = std::min(tile.x1 - 1, -floorToInt64(-(std::max(ax, bx) + q + 1.0f)));
        const int64_t yFirst = std::max(rowFirst, floorToInt64(std::min(ay, by) - q - 1.0f));
        const int64_t yLast = std::min(rowEnd - 1, -floorToInt64(-(std::max(ay, by) + q + 1.0f)));
        const float dx = bx - ax;
        const float dy = by - ay;
        const float lengthSq = dx * dx + dy * dy;
        const float segmentLength = std::sqrt(lengthSq);
        const bool degenerate = segmentLength <= 1e-6f;
        // Rows run down but the card's y axis runs up, so the perpendicular (-dy, dx) in texels
        // becomes (-dy, -dx) here. It points the way in which `offset` below is positive; change
        // the two together.
        const Vec3f side =
            degenerate ? Vec3f{1.0f, 0.0f, 0.0f} : Vec3f{-dy, -dx, 0.0f} / segmentLength;
        for (int64_t y = yFirst; y <= yLast; ++y)
            for (int64_t x = xFirst; x <= xLast; ++x) {
                const float cx = static_cast<float>(x) + 0.5f;
                const float cy = static_cast<float>(y) + 0.5f;
                // Position of the nearest point on the segment, clamped so that the ends are
                // round. The floor under the divisor gives a zero-length segment a = 0, a dot at
                // its start.
                const float a = std::clamp(
                    ((cx - ax) * dx + (cy - ay) * dy) / std::max(lengthSq, 1e-12f), 0.0f, 1.0f);
                const float ex = cx - (ax + a * dx);
                const float ey = cy - (ay + a * dy);
                const float d = std::sqrt(ex * ex + ey * ey);
                // Coverage is full up to q - 0.5 from the centre line and falls to 0 at q + 0.5:
                // with q = 2, a distance of 1.5 gives 1 and 2 gives 0.5, before fade and width
                // factor.
                const float coverage =
                    lerp(sa.fade, sb.fade, a) * widthFactor * std::clamp(q + 0.5f - d, 0.0f, 1.0f);
                if (!(coverage > 0.0f))
                    continue;
                const auto k =
                    static_cast<std::size_t>((y - rowFirst) * tileColumns + (x - tile.x0));
                TexelSample& texel = scratch.texels[k];
                // First touch by this strand: the old coverage is dropped and the texel is listed
                // once, so that addStrand blends it once.
                if (scratch.stamps[k] != stamp) {
                    scratch.stamps[k] = stamp;
                    texel.coverage = 0.0f;
                    scratch.touched.push_back(k);
                }
                // Segments of one strand keep the strongest coverage instead of adding up, so
                // joints and bends do not turn denser. On a tie the earlier segment stays.
                if (!(coverage > texel.coverage))
                    continue;
                const float offset = degenerate ? 0.0f : (ey * dx - ex * dy) / (segmentLength * q);
                texel.coverage = coverage;
                texel.depth = lerp(sa.depth, sb.depth, a);
                texel.rootToTip = lerp(sa.rootToTip, sb.rootToTip, a);
                texel.ao = lerp(sa.ao, sb.ao, a);
                texel.iridescence = lerp(sa.iridescence, sb.iridescence, a);
                texel.tangent = lerp(sa.tangent, sb.tangent, a);
                texel.color = lerp(sa.color, sb.color, a);
                texel.normal = strandNormal(texel.tangent, offset, side);
            }
    }
}

void CardRaster::Plan::addStrand(const DrawnCard& tile, int64_t rowFirst, const StrandSet& set,
                                 std::size_t strand, float clumpValue, TileScratch& scratch,
                                 Band& band) const {
    if (scratch.touched.empty())
        return;
    // Taken from the strand's id, so a strand cut by a band border has the same seed on both
    // sides.
    const float seed = unitFloat(hashMix(set.ids.get()[strand]));
    // Stays (0, 0) without a scalp or with a root that is not valid on it.
    std::array<float, 2> uv{0.0f, 0.0f};
    const StrandRoot& root = set.roots.get()[strand];
    if (settings.scalp != nullptr && settings.scalp->isValidRoot(root))
        uv = settings.scalp->uvAt(root);
    const int64_t columns = tile.x1 - tile.x0;
    CardMaps& m = band.maps;
    for (const std::size_t k : scratch.touched) {
        const TexelSample& texel = scratch.texels[k];
        // Undoes the index built in drawStrand, which counts from the tile's corner, and t then
        // counts from the band's first row. With 255 columns and rowFirst 512, k = 600 is row 514
        // and the tile's column 90.
        const int64_t y = rowFirst + static_cast<int64_t>(k) / columns;
        const int64_t x = tile.x0 + static_cast<int64_t>(k) % columns;
        const auto t = static_cast<std::size_t>((y - band.first) * n + x);
        const float c = texel.coverage;
        // Greater depth dominates the average without a sort: at equal coverage, depth 0.5 weighs
        // e^3, about 20, and depth -0.5 about 0.05. Being sums, the results hardly depend on the
        // order of the strands.
        const float g = std::exp(6.0f * texel.depth) * c;
        // Two strands of coverage 0.5 take the transmittance from 1 to 0.5 to 0.25, which
        // finishRow turns into a coverage of 0.75. Thickness is a plain sum and reaches 1.
        m.coverage[t] *= 1.0f - c;
        band.weight[t] += g;
        m.thickness[t] += c;
        m.depth[t] += g * texel.depth;
        m.rootToTip[t] += g * texel.rootToTip;
        m.ao[t] += g * texel.ao;
        m.iridescence[t] += g * texel.iridescence;
        m.seed[t] += g * seed;
        m.clumpId[t] += g * clumpValue;
        m.rootU[t] += g * uv[0];
        m.rootV[t] += g * uv[1];
        const Vec3f* vectors[3] = {&texel.tangent, &texel.color, &texel.normal};
        for (std::size_t c3 = 0; c3 < 3; ++c3) {
            float* out = (m.*blendedVectors[c3]).data() + 3 * t;
            out[0] += g * vectors[c3]->x;
            out[1] += g * vectors[c3]->y;
            out[2] += g * vectors[c3]->z;
        }
    }
}

void CardRaster::Plan::normalizeRow(Band& band, int64_t y) const {
    CardMaps& m = band.maps;
    const auto first = static_cast<std::size_t>((y - band.first) * n);
    for (std::size_t t = first; t < first + static_cast<std::size_t>(n); ++t) {
        // A texel that no strand reached has weight 0 and is skipped, which avoids 0 / 0. The mask
        // written here is what padding and finishing go by.
        const float w = band.weight[t];
        band.mask[t] = w > 0.0f ? 1 : 0;
        if (band.mask[t] == 0)
            continue;
        for (auto channel : blendedScalars)
            (m.*channel)[t] /= w;
        for (auto channel : blendedVectors)
            for (std::size_t j = 0; j < 3; ++j)
                (m.*channel)[3 * t + j] /= w;
    }
}

// One padding pass over a row: each empty texel with filled neighbours takes the mean of theirs,
// so filled areas grow by one texel. Only texels with mask 0 are written and only those with mask
// 1 are read, so the rows of a pass can run in parallel.
void CardRaster::Plan::padRow(Band& band, int64_t y) const {
    CardMaps& m = band.maps;
    const int64_t local = y - band.first;
    const int64_t rows = band.end - band.first;
    const auto row = static_cast<std::size_t>(local * n);
    const auto width = static_cast<std::size_t>(n);
    const uint8_t* mask = band.mask.data();
    // The row's old marks carry over; each row copies its own, so no serial copy is needed.
    std::copy(mask + row, mask + row + width,
              band.nextMask.begin() + static_cast<std::ptrdiff_t>(row));
    // The rows above and below inside the band; missing ones are skipped.
    std::array<std::size_t, 3> rowStarts{};
    std::size_t rowCount = 0;
    for (int64_t oy = -1; oy <= 1; ++oy)
        if (local + oy >= 0 && local + oy < rows)
            rowStarts[rowCount++] = static_cast<std::size_t>((local + oy) * n);
    // Eight places are enough: of the nine texels looked at, the middle one is the empty texel
    // itself.
    std::array<std::size_t, 8> filled{};
    for (std::size_t x = 0; x < width; ++x) {
        const std::size_t t = row + x;
        if (mask[t] != 0)
            continue;
        // At the atlas's left and right edges the window is cut off and does not wrap round.
        const std::size_t left = x > 0 ? x - 1 : x;
        const std::size_t right = x + 1 < width ? x + 1 : x;
        std::size_t count = 0;
        for (std::size_t r = 0; r < rowCount; ++r)
            for (std::size_t nx = left; nx <= right; ++nx) {
                const std::size_t s = rowStarts[r] + nx;
                if (mask[s] != 0)
                    filled[count++] = s;
            }
        if (count == 0)
            continue;
        const float inverse = 1.0f / static_cast<float>(count);
        for (auto channel : blendedScalars) {
            std::vector<float>& values = m.*channel;
            float sum = 0.0f;
            for (std::size_t i = 0; i < count; ++i)
                sum += values[filled[i]];
            values[t] = sum * inverse;
        }
        for (auto channel : blendedVectors) {
            std::vector<float>& values = m.*channel;
            for (std::size_t j = 0; j < 3; ++j) {
                float sum = 0.0f;
                for (std::size_t i = 0; i < count; ++i)
                    sum += values[3 * filled[i] + j];
                values[3 * t + j] = sum * inverse;
            }
        }
        // Marked in nextMask, not in mask; otherwise this pass could read values it has just
        // written, and the result would depend on the order of the rows.
        band.nextMask[t] = 1;
    }
}

// Turns blended values into stored ones. It may run only once on a row, since a second run would
// invert the coverage again and shift the depth twice, and it must follow padding, which averages
// the unshifted values.
void CardRaster::Plan::finishRow(Band& band, int64_t y) const {
    CardMaps& m = band.maps;
    const auto first = static_cast<std::size_t>((y - band.first) * n);
    const Vec3f& fallback = settings.defaultColor;
    const auto unit = [](float* v, float fx, float fy, float fz) {
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Averaged directions can cancel out, as when two strands run in opposite ways. Dividing
        // by a length near 0 is avoided by storing the fallback axis.
        if (len > 1e-6f) {
            v[0] /= len;
            v[1] /= len;
            v[2] /= len;
        } else {
            v[0] = fx;
            v[1] = fy;
            v[2] = fz;
        }
    };
    for (std::size_t t = first; t < first + static_cast<std::size_t>(n); ++t) {
        m.coverage[t] = 1.0f - m.coverage[t];
        if (band.mask[t] != 0) {
            m.depth[t] += 0.5f;
            unit(&m.tangent[3 * t], 0.0f, 1.0f, 0.0f);
            unit(&m.normal[3 * t], 0.0f, 0.0f, 1.0f);
        } else {
            // Neither drawn nor padded: the texel gets neutral values, with middle depth, no
            // occlusion, the default colour, a tangent along the card and a normal out of it.
            m.depth[t] = 0.5f;
            m.ao[t] = 1.0f;
            m.color[3 * t] = fallback.x;
            m.color[3 * t + 1] = fallback.y;
            m.color[3 * t + 2] = fallback.z;
            m.rootU[t] = m.rootV[t] = m.seed[t] = m.rootToTip[t] = m.clumpId[t] = 0.0f;
            m.iridescence[t] = 0.0f;
            m.tangent[3 * t] = 0.0f;
            m.tangent[3 * t + 1] = 1.0f;
            m.tangent[3 * t + 2] = 0.0f;
            m.normal[3 * t] = 0.0f;
            m.normal[3 * t + 1] = 0.0f;
            m.normal[3 * t + 2] = 1.0f;
        }
        if (!m.hasIridescence)
            m.iridescence[t] = 0.0f;
    }
}

CardRaster::CardRaster(const StrandSet* strands, const CardMesh& cards,
                       const CardBakeSettings& settings)
    : plan_(std::make_unique<Plan>(strands, cards, settings)) {
    Plan& plan = *plan_;
    plan.n = std::max<int64_t>(settings.size, 8);
    const auto nf = static_cast<float>(plan.n);
    std::vector<std::size_t> owners;
    // Only cards without a textureOwner are drawn here; the others are left out of the plan.
    for (std::size_t i = 0; i < cards.cards.size(); ++i)
        if (cards.cards[i].textureOwner < 0)
            owners.push_back(i);

    // The strands of all owning cards go into one grid, so a card is darkened by the strands of
    // other cards too.
    if (settings.aoStrength > 0.0f) {
        std::vector<std::span<const Vec3f>> runs;
        for (const std::size_t i : owners) {
            const StrandSet* set = plan.strandSetOf(cards.cards[i]);
            if (set == nullptr)
                continue;
            for (const uint64_t strand : cards.cards[i].strandIndices)
                if (strand < set->strandCount())
                    runs.emplace_back(set->strandPoints(strand), set->strandPointCount(strand));
        }
        plan.grid = buildDensityGrid(runs);
    }
    plan.shading = cardShadingTable(cards.cards, strands, settings.defaultColor);
    for (const std::size_t i : owners) {
        const StrandSet* set = plan.strandSetOf(cards.cards[i]);
        // Each set is scanned once, however many cards share it. One set with iridescence turns
        // the channel on for the whole atlas.
        if (set == nullptr || plan.varyingWidths.count(set) != 0)
            continue;
        plan.varyingWidths.emplace(set, widthsVary(*set));
        plan.iridescence = plan.iridescence || !plan.shading.find(set).iridescence.empty();
    }

    // Cards sharing a tile are drawn once, by the first; keyed by the cell's bits with -0 as 0.
    std::map<std::array<uint32_t, 4>, bool> seen;
    for (const std::size_t i : owners) {
        const std::array<float, 4>& cell = cards.cards[i].cell;
        // Bits are compared instead of floats because a NaN in a cell would break the map's
        // ordering.
        std::array<uint32_t, 4> key{};
        for (std::size_t k = 0; k < 4; ++k)
            key[k] = std::bit_cast<uint32_t>(cell[k] == 0.0f ? 0.0f : cell[k]);
        if (!seen.emplace(key, true).second)
            continue;
        Plan::DrawnCard tile;
        tile.card = i;
        // On an atlas of 1024, a cell from 0.25 to 0.5 in u gives x0 = 256 and x1 = 511, so
        // columns 256 to 510 are drawn and 511 stays free before the next tile. Rows lose their
        // last one in the same way. Rounding first clamps to -1 and n + 1, which keeps the
        // conversion defined for huge values.
        tile.x0 = std::clamp<int64_t>(roundClamped(nf * cell[0], -1, plan.n + 1), 0, plan.n);
        tile.x1 = std::clamp<int64_t>(roundClamped(nf * cell[2], -1, plan.n + 1) - 1, 0, plan.n);
        tile.y0 =
            std::clamp<int64_t>(roundClamped((1.0f - cell[3]) * nf, -1, plan.n + 1), 0, plan.n);
        tile.y1 =
            std::clamp<int64_t>(roundClamped((1.0f - cell[1]) * nf, -1, plan.n + 1) - 1, 0, plan.n);
        tile.cost = static_cast<float>(cards.cards[i].strandIndices.size()) *
                    static_cast<float>(samplesPerStrand(cell, plan.n));
        if (tile.x0 < tile.x1 && tile.y0 < tile.y1 && plan.strandSetOf(cards.cards[i]) != nullptr)
            plan.drawn.push_back(tile);
    }
    // Stable, so cards of equal cost keep their order in the mesh.
    std::stable_sort(
        plan.drawn.begin(), plan.drawn.end(),
        [](const Plan::DrawnCard& a, const Plan::DrawnCard& b) { return a.cost > b.cost; });
}

// Defined here because destroying the plan needs the complete Plan type.
CardRaster::~CardRaster() = default;

int32_t CardRaster::size() const { return static_cast<int32_t>(plan_->n); }

// Known once the constructor is done, before a row is drawn.
bool CardRaster::hasIridescence() const { return plan_->iridescence; }

// How many rows a band may own within the budget, a multiple of `multiple`, after setting aside
// the padding rows above and below. For n = 4096, padding 16 and a multiple of 64: 799 rows fit,
// less 32 is 767, rounded down to 704. When the budget is too small, one multiple is returned all
// the same.
std::size_t CardRaster::bandRows(std::size_t multiple) const {
    const auto n = static_cast<std::size_t>(plan_->n);
    const std::size_t halo = 2 * static_cast<std::size_t>(std::max(plan_->settings.padding, 0));
    const std::size_t budgetRows = bandBudgetBytes / (bytesPerTexel * n);
    const std::size_t step = std::max<std::size_t>(multiple, 1);
    std::size_t rows = budgetRows > halo + step ? budgetRows - halo : step;
    rows -= rows % step;
    return std::max(rows, step);
}

bool CardRaster::rasterize(std::size_t rows, const CardBandSink& sink,
                           const CardBakeProgress& progress) const {
    const Plan& plan = *plan_;
    const int64_t n = plan.n;
    const auto ownRows = static_cast<int64_t>(
        std::min<std::size_t>(rows == 0 ? bandRows(1) : rows, static_cast<std::size_t>(n)));
    // Rounded up, so the last band may be shorter: 2048 rows in bands of 704 make 3 bands, the
    // last of 640.
    const auto bands = static_cast<std::size_t>((n + ownRows - 1) / ownRows);
    std::size_t bandsDone = 0;
    const int64_t padding = std::max(plan.settings.padding, 0);
    // The window is wider than the rows it owns by `padding` on each side. Each padding pass lets
    // the missing rows beyond the window spoil one row further inwards, so after all passes the
    // error has just used up those extra rows and the owned ones match an atlas drawn whole.
    const int64_t windowRows = std::min(n, ownRows + 2 * padding);
    Band band;
    std::vector<const Plan::DrawnCard*> cardsInBand;
    cardsInBand.reserve(plan.drawn.size());
    for (int64_t own = 0; own < n; own += ownRows) {
        const int64_t ownEnd = std::min(n, own + ownRows);
        band.first = std::max<int64_t>(0, own - padding);
        band.end = std::min(n, ownEnd + padding);
        const auto texels = static_cast<std::size_t>((band.end - band.first) * n);
        if (band.maps.coverage.empty()) {
            // Sized once for the tallest window; later bands reuse the buffers.
            const auto most = static_cast<std::size_t>(windowRows * n);
            band.maps = zeroCardMapRows(static_cast<int32_t>(n),
                                        static_cast<std::size_t>(windowRows), plan.iridescence);
            resizeFresh(band.weight, most);
            resizeFresh(band.mask, most);
            resizeFresh(band.nextMask, most);
        }
        const auto clear = [&](std::vector<float>& values, std::size_t count, float value) {
            // Filled in blocks of 65536 values. When the count is an exact multiple the last block
            // is empty, which the test on b and e catches.
            parallelFor(
                0, count / 65536 + 1,
                [&](std::size_t block) {
                    const std::size_t b = block * 65536;
                    const std::size_t e = std::min(count, b + 65536);
                    if (b < e)
                        std::fill(values.begin() + static_cast<std::ptrdiff_t>(b),
                                  values.begin() + static_cast<std::ptrdiff_t>(e), value);
                },
                1);
        };
        // Coverage holds the transmittance until the rows are finished.
        for (auto channel : cardMapSingleChannels)
            clear(band.maps.*channel, texels, channel == &CardMaps::coverage ? 1.0f : 0.0f);
        for (auto channel : cardMapVectorChannels)
            clear(band.maps.*channel, 3 * texels, 0.0f);
        clear(band.weight, texels, 0.0f);

        cardsInBand.clear();
        // The extra rows count as well: strands there have to be drawn so that padding can carry
        // them into the owned rows.
        for (const Plan::DrawnCard& tile : plan.drawn)
            if (tile.y0 < band.end && tile.y1 > band.first)
                cardsInBand.push_back(&tile);
        parallelFor(
            0, cardsInBand.size(), [&](std::size_t i) { plan.drawCard(*cardsInBand[i], band); }, 1);

        const auto first = static_cast<std::size_t>(band.first);
        const auto end = static_cast<std::size_t>(band.end);
        parallelFor(
            first, end, [&](std::size_t y) { plan.normalizeRow(band, static_cast<int64_t>(y)); },
            cardMapRowGrain);
        for (int64_t pass = 0; pass < padding; ++pass) {
            parallelFor(
                first, end, [&](std::size_t y) { plan.padRow(band, static_cast<int64_t>(y)); },
                cardMapRowGrain);
            // Swapped only after the whole pass, so the marks it made become visible to the next
            // one.
            std::swap(band.mask, band.nextMask);
        }
        // Only the owned rows are finished; the extra rows keep raw values and are drawn afresh by
        // the band that owns them.
        parallelFor(
            static_cast<std::size_t>(own), static_cast<std::size_t>(ownEnd),
            [&](std::size_t y) { plan.finishRow(band, static_cast<int64_t>(y)); }, cardMapRowGrain);
        // The maps begin at row `first`, not at row `own`, so the sink has to subtract it. It must
        // take what it needs before returning, as the next band overwrites the buffers.
        sink(band.maps, first, static_cast<std::size_t>(own), static_cast<std::size_t>(ownEnd));
        // Asked after the sink has received the band, so a stop leaves the bands so far delivered.
        // A refusal after the last band also returns false.
        if (progress && !progress(++bandsDone, bands))
            return false;
    }
    return true;
}

} // namespace velloran::detail
