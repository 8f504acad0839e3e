#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran::app {

// The share of a diffusion profile's energy within distance t_k = k maxRadius / (count - 1)
// of a line through its centre, per channel: entry 0 is 0 and the entries rise towards 1.
struct DiffusionStripTable {
    float maxRadius = 0.0f;
    std::vector<Vec3f> values;

    // The entries interpolated linearly at `distance` (clamped to [0, maxRadius]); (0, 0, 0)
    // for an empty table.
    Vec3f lookup(float distance) const;
};

// One tap of a screen-space scattering kernel: an offset (in the unit of the mean free path)
// and its weight per channel.
struct SssTap {
    float offset = 0.0f;
    Vec3f weight;
};

// The split-sum table of GGX specular for image-based light: size x size pairs (A, B), rows
// over roughness and columns over N.V, entry (i, j) at 2 (size i + j), each from `samples`
// Hammersley samples. Empty when size is not positive; all zero without samples.
std::vector<float> brdfLookupTable(int size, int samples);

// Burley's normalized diffusion profile R(r) for the mean free path d per channel; its
// integral over the plane is 1.
Vec3f diffusionProfile(float radius, const Vec3f& d);

// exp(-thickness / d) per channel, the thickness taken as at least 0.
Vec3f diffusionTransmittance(float thickness, const Vec3f& d);

// The strip table of the profile of d up to maxRadius with `count` entries (at least 2),
// integrated over 4000 rings; entries are built in parallel, with the same bits at any thread
// count.
DiffusionStripTable makeDiffusionStripTable(const Vec3f& d, float maxRadius, int count);

// The profile's energy between the lines at signed distances a and b from its centre:
// negative when b < a.
Vec3f slabEnergy(const DiffusionStripTable& table, float a, float b);

// Skin's subsurface scattering pre-integrated over spheres: columns values of N.L over
// [-1, 1] by rows curvatures over [0, 1] per millimetre, RGB row-major, each from `segments`
// ring segments of the skin's default profile. Rows are built in parallel, with the same bits
// at any thread count. Empty when a size is not positive.
std::vector<float> preintegratedSkinTable(int columns, int rows, int segments);

// The separable screen-space blur of the profile of d over [-range, range]: an odd count of
// taps (count rounded up to odd, at least 3), denser near the centre, each channel's weights
// summing to 1 (all 0 when the profile leaves nothing to weigh).
std::vector<SssTap> sssKernel(int count, const Vec3f& d, float range);

// The tiling size x size normal map of skin pores and bumps of the seed: RGB row-major, each
// unit normal stored as 0.5 n + 0.5. Empty when size is not positive.
std::vector<float> skinDetailNormals(int size, uint32_t seed);

} // namespace velloran::app
