#pragma once

#include "app/lookdev/SceneBounds.h"
#include "app/lookdev/detail/LargeBufferAllocator.h"
#include "strands/FeatherChannels.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::app {

// RGBA32F texels as floats, and 32-bit hair vertex indices. New elements are left
// uninitialised: the builds write every one of them, in parallel.
using HairTexels = std::vector<float, detail::LargeBufferAllocator<float>>;
using HairIndices = std::vector<uint32_t, detail::LargeBufferAllocator<uint32_t>>;

// The strip index that ends one strand's ribbon.
inline constexpr uint32_t hairStripRestart = 0xFFFFFFFFu;

// Texels per row of the hair textures, and the floats of one such row.
inline constexpr uint64_t hairTextureWidth = 4096;
inline constexpr uint64_t hairTextureRowFloats = 4 * hairTextureWidth;

// The rows of a hair texture of `texels`: never a power of two. A CPU rasteriser compiles its
// shaders apart for textures whose sides are powers of two, and every groom then uses the same
// ones, which the shader warm-up's small groom compiles too.
uint64_t hairTextureRows(uint64_t texels);

// The CPU image of the look-dev hair textures and index buffers of one strand set. Hair vertex
// v stands for point v / 2 and ribbon side v % 2. Built once, then shared read-only.
struct HairBuffers {
    HairTexels pointTexels;      // two texels per point: point i at texels 2i and 2i + 1
    HairTexels strandTexels;     // three texels per strand: strand s at texels 3s to 3s + 2
    HairTexels colorTexels;      // one texel per point; empty unless hasColor
    bool hasColor = false;       // the set carries point colours, iridescence or wetness
    HairIndices stripIndices;    // triangle strips, one per strand of 2+ points, ended by restart
    HairIndices triangleIndices; // two triangles per segment
    uint64_t pointCount = 0;
    uint64_t strandCount = 0;
    SceneBounds bounds; // of every point; not valid without points
    // The largest point width, 0.01 when some point has none stored; 0 without points.
    float widestWidth = 0.0f;
};

// The optional channels of one strand set that the hair texel writers read. It points into the
// set, which must outlive it. Per-point channels that do not hold one value per point are null;
// the three point colours are there together or not at all.
struct HairChannels {
    const StrandSet* strands = nullptr;
    const ScalpMesh* scalp = nullptr; // may be null
    const std::vector<float>* widths = nullptr;
    const std::vector<float>* melanin = nullptr;        // per strand
    const std::vector<float>* melaninRedness = nullptr; // per strand
    const std::vector<float>* strandColorR = nullptr;
    const std::vector<float>* strandColorG = nullptr;
    const std::vector<float>* strandColorB = nullptr;
    const std::vector<float>* pointColorR = nullptr;
    const std::vector<float>* pointColorG = nullptr;
    const std::vector<float>* pointColorB = nullptr;
    const std::vector<float>* iridescence = nullptr; // per point
    bool wetnessPerPoint = false;
    const std::vector<float>* wetness = nullptr; // per point when wetnessPerPoint, else per strand
    Vec3f defaultColor;                          // of hair without colour channels
    const std::vector<uint64_t>* ids = nullptr;
    const std::vector<StrandRoot>* roots = nullptr;
    FeatherVaneNormals vaneNormals; // per strand
    FeatherChannels feathers;       // which strands a feather node grew

    // Looks the channels of the set up; the scalp may be null.
    HairChannels(const StrandSet& strands, const ScalpMesh* scalp);

    // Whether the set needs colour texels: point colours, iridescence or wetness.
    bool needsColorTexels() const;
};

// Floats of whole 4096-texel rows holding `texels` texels: 0 for none.
uint64_t hairTextureFloats(uint64_t texels);

// The hair data of the whole set: texel vectors of at least one row, zero past the data,
// strands written in parallel chunks of 256. The scalp may be null.
HairBuffers buildHairBuffers(const StrandSet& strands, const ScalpMesh* scalp);

// The texels of the strands [firstStrand, endStrand) alone, counted from the range's first
// point and strand: the vectors are sized to exactly those strands (colorTexels only when
// given). growBounds, when given, is widened by every point of the range in point order (set by
// the first one when it is not valid). Throws std::out_of_range when the range is not within
// the set's strands.
void buildHairRange(const StrandSet& strands, const ScalpMesh* scalp, uint64_t firstStrand,
                    uint64_t endStrand, HairTexels& pointTexels, HairTexels& strandTexels,
                    SceneBounds* growBounds = nullptr, HairTexels* colorTexels = nullptr);

} // namespace velloran::app
