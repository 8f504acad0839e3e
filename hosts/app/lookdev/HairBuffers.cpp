/*
 * Turns a strand set into the texels and indices that hair is drawn from. buildHairBuffers makes
 * everything at once, with textures padded to whole rows, while buildHairRange writes only the
 * texels of a span of strands, tightly packed from zero. Both read the set through a HairChannels
 * view, which holds pointers into it, so the set must outlive the view and stay unchanged
 * meanwhile. Strands are written in parallel without locks because each one's place is known
 * beforehand: 8 floats per point, 12 per strand and 4 per point of colour.
 */
#include "app/lookdev/HairBuffers.h"

#include "app/lookdev/hairTexels.h"
#include "strands/HairColor.h"
#include "strands/LookChannels.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <stdexcept>

namespace velloran::app {
namespace {

// Strands per task of the builds.
constexpr std::size_t hairStrandGrain = 256;

// A full build's texel vector: whole rows, at least one, zero past the first `used` floats.
void sizeHairTexture(HairTexels& texels, uint64_t texelCount) {
    // A texel is four floats. Those before `used` are not cleared here, so the strand writers have
    // to fill every one.
    const uint64_t used = 4 * texelCount;
    texels.resize(std::max(hairTextureRowFloats, hairTextureFloats(texelCount)));
    std::fill(texels.begin() + static_cast<std::ptrdiff_t>(used), texels.end(), 0.0f);
}

// Each point p owns vertices 2p and 2p + 1, one on either side of the ribbon. The caller provides
// room for 2n + 1 strip and 6n - 6 triangle indices. For first = 10 and n = 3 the strip is 20 to
// 25 and the restart, and the triangles begin 20, 21, 22 and 21, 23, 22.
void writeHairIndices(uint64_t first, uint64_t n, uint32_t* strip, uint32_t* triangles) {
    for (uint64_t j = 0; j < n; ++j) {
        const auto v = static_cast<uint32_t>(2 * (first + j));
        strip[2 * j] = v;
        strip[2 * j + 1] = v + 1;
    }
    strip[2 * n] = hairStripRestart;
    for (uint64_t j = 0; j + 1 < n; ++j) {
        const auto v = static_cast<uint32_t>(2 * (first + j));
        uint32_t* t = triangles + 6 * j;
        // The two triangles share the edge v + 1, v + 2 and wind the same way round.
        t[0] = v;
        t[1] = v + 1;
        t[2] = v + 2;
        t[3] = v + 1;
        t[4] = v + 3;
        t[5] = v + 2;
    }
}

// The first point sets both corners. Later ones can only widen the box, so it does not shrink when
// hair moves inwards.
void growSceneBounds(SceneBounds& bounds, const Vec3f& p) {
    if (!bounds.valid) {
        bounds = {p, p, true};
        return;
    }
    bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y),
                  std::min(bounds.min.z, p.z)};
    bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y),
                  std::max(bounds.max.z, p.z)};
}

} // namespace

HairChannels::HairChannels(const StrandSet& set, const ScalpMesh* scalpMesh)
    : strands(&set), scalp(scalpMesh), widths(&set.widths.get()),
      melanin(set.strandChannel("melanin")), melaninRedness(set.strandChannel("melaninRedness")),
      strandColorR(set.strandChannel("colorR")), strandColorG(set.strandChannel("colorG")),
      strandColorB(set.strandChannel("colorB")), defaultColor(defaultHairColor()),
      ids(&set.ids.get()), roots(&set.roots.get()), vaneNormals(featherVaneNormals(set)),
      feathers(set) {
    const uint64_t points = set.pointCount();
    // A channel whose length differs from the point count is treated as absent, so indexing it by
    // point cannot run past its end.
    const auto perPoint = [&](const char* name) -> const std::vector<float>* {
        const std::vector<float>* values = set.pointChannel(name);
        return values && values->size() == points ? values : nullptr;
    };
    pointColorR = perPoint("colorR");
    pointColorG = perPoint("colorG");
    pointColorB = perPoint("colorB");
    // Point colour needs all three channels; with one missing the others are dropped too, which
    // lets needsColorTexels test red alone.
    if (!pointColorR || !pointColorG || !pointColorB)
        pointColorR = pointColorG = pointColorB = nullptr;
    iridescence = perPoint("iridescence");
    wetness = wetnessChannel(set, wetnessPerPoint);
}

bool HairChannels::needsColorTexels() const {
    return pointColorR != nullptr || iridescence != nullptr || wetness != nullptr;
}

uint64_t hairTextureRows(uint64_t texels) {
    // Rounds up to whole rows, then steps past any power of two: 1 and 2 become 3, 4 becomes 5,
    // and 5 stays. hairTextureFloats does not count these extra rows, so the texel data can be
    // shorter than the height given here.
    uint64_t rows = std::max<uint64_t>(1, (texels + hairTextureWidth - 1) / hairTextureWidth);
    while ((rows & (rows - 1)) == 0)
        ++rows;
    return rows;
}

// No texels give 0 floats, which is why sizeHairTexture sets a minimum of one row.
uint64_t hairTextureFloats(uint64_t texels) {
    return (texels + hairTextureWidth - 1) / hairTextureWidth * hairTextureRowFloats;
}

HairBuffers buildHairBuffers(const StrandSet& strands, const ScalpMesh* scalp) {
    HairBuffers b;
    b.pointCount = strands.pointCount();
    b.strandCount = strands.strandCount();
    // Two texels per point and three per strand match the steps of 8 and 12 floats used when
    // writing below.
    sizeHairTexture(b.pointTexels, 2 * b.pointCount);
    sizeHairTexture(b.strandTexels, 3 * b.strandCount);

    // Where each strand's indices start: strands write disjoint slices.
    std::vector<uint64_t> stripStart(b.strandCount + 1, 0);
    std::vector<uint64_t> triangleStart(b.strandCount + 1, 0);
    for (uint64_t s = 0; s < b.strandCount; ++s) {
        const uint64_t n = strands.strandPointCount(s);
        // A strand needs two points to form a ribbon, so shorter ones take no indices. Three
        // points take 7 strip indices, restart included, and 12 triangle indices.
        stripStart[s + 1] = stripStart[s] + (n >= 2 ? 2 * n + 1 : 0);
        triangleStart[s + 1] = triangleStart[s] + (n >= 2 ? 6 * n - 6 : 0);
    }
    b.stripIndices.resize(stripStart[b.strandCount]);
    b.triangleIndices.resize(triangleStart[b.strandCount]);

    const HairChannels view(strands, scalp);
    b.hasColor = view.needsColorTexels();
    if (b.hasColor)
        sizeHairTexture(b.colorTexels, b.pointCount);

    // Without strands there are no blocks, so the null pointer is never read.
    const uint64_t* offsets = b.strandCount ? strands.offsets.get().data() : nullptr;
    const std::vector<float>& widths = strands.widths.get();
    // There may be fewer stored widths than points, and the search for the widest must not read
    // past them.
    const uint64_t storedWidths = std::min<uint64_t>(widths.size(), b.pointCount);
    // Fixed blocks of strands, each with its widest width read while its points are in the
    // cache (a pass of its own over every width took 1 ms of a 100,000-strand upload).
    std::vector<float> blockWidest((b.strandCount + hairStrandGrain - 1) / hairStrandGrain, 0.0f);
    // Each task writes only its own entry of blockWidest and its own strands' slices. 600 strands
    // make three blocks, the last holding strands 512 to 599.
    parallelFor(0, blockWidest.size(), [&](std::size_t block) {
        const uint64_t firstStrand = block * hairStrandGrain;
        const uint64_t endStrand = std::min<uint64_t>(b.strandCount, firstStrand + hairStrandGrain);
        for (uint64_t s = firstStrand; s < endStrand; ++s) {
            const uint64_t first = offsets[s];
            writeHairStrandTexels(view, s, b.pointTexels.data() + 8 * first,
                                  b.strandTexels.data() + 12 * s);
            if (b.hasColor)
                writeHairColorTexels(view, s, b.colorTexels.data() + 4 * first);
            const uint64_t n = offsets[s + 1] - first;
            if (n >= 2)
                writeHairIndices(first, n, b.stripIndices.data() + stripStart[s],
                                 b.triangleIndices.data() + triangleStart[s]);
        }
        float widest = 0.0f;
        for (uint64_t p = offsets[firstStrand]; p < std::min(offsets[endStrand], storedWidths); ++p)
            widest = std::max(widest, widths[p]);
        blockWidest[block] = widest;
    });
    // If any point lacks a stored width the search starts from 0.01, so a set without widths does
    // not report 0.
    b.widestWidth = b.pointCount > storedWidths ? 0.01f : 0.0f;
    for (const float widest : blockWidest)
        b.widestWidth = std::max(b.widestWidth, widest);

    const StrandSet::Extent extent = strands.extent();
    // An extent whose minimum exceeds its maximum holds no points, and the bounds are then left as
    // constructed.
    if (extent.min.x <= extent.max.x)
        b.bounds = {extent.min, extent.max, true};
    return b;
}

void buildHairRange(const StrandSet& strands, const ScalpMesh* scalp, uint64_t firstStrand,
                    uint64_t endStrand, HairTexels& pointTexels, HairTexels& strandTexels,
                    SceneBounds* growBounds, HairTexels* colorTexels) {
    // Checked before any output is resized, so a throw leaves the caller's vectors as they were.
    if (firstStrand > endStrand || endStrand > strands.strandCount())
        throw std::out_of_range("the hair range is not within the strand set's strands");
    const uint64_t* offsets = strands.offsets.get().data();
    // An empty range reads no offsets and leaves the outputs with size 0.
    const uint64_t firstPoint = firstStrand < endStrand ? offsets[firstStrand] : 0;
    const uint64_t endPoint = firstStrand < endStrand ? offsets[endStrand] : 0;
    pointTexels.resize(8 * (endPoint - firstPoint));
    strandTexels.resize(12 * (endStrand - firstStrand));
    if (colorTexels)
        colorTexels->resize(4 * (endPoint - firstPoint));

    const HairChannels view(strands, scalp);
    parallelFor(
        firstStrand, endStrand,
        [&](std::size_t s) {
            // Output places count from the start of the range, while s still numbers the whole
            // set. With four points per strand and a range of strands 2 to 4, firstPoint is 8 and
            // strand 3 starts at point 4, float 32.
            const uint64_t point = offsets[s] - firstPoint;
            writeHairStrandTexels(view, s, pointTexels.data() + 8 * point,
                                  strandTexels.data() + 12 * (s - firstStrand));
            if (colorTexels)
                writeHairColorTexels(view, s, colorTexels->data() + 4 * point);
        },
        hairStrandGrain);

    // Runs after the parallel loop, on one thread, because all points update the same box.
    if (growBounds) {
        const Vec3f* points = strands.points.get().data();
        for (uint64_t p = firstPoint; p < endPoint; ++p)
            growSceneBounds(*growBounds, points[p]);
    }
}

} // namespace velloran::app
