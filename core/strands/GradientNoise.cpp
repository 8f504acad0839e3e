/*
 * Hashes the integer corners around a point, turns the hashes into gradients and blends their dot
 * products with the point's offsets into smooth noise. The fBm functions sum octaves through
 * fbmSum, which doubles the frequency, halves the amplitude and divides by the total. The fractal
 * functions use fractalSum, which takes free factors and does not divide. periodicNoise stands
 * apart: it wraps its corners first and hashes them with hashPoint. Nothing is stored between
 * calls, so results depend on the arguments alone.
 */
#include "strands/GradientNoise.h"

#include "strands/detail/latticeGradients.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"
#include "strands/smoothstep.h"

#include <cmath>

namespace velloran {

namespace {

using detail::fade;
using detail::lerp;

// One odd multiplier per axis. Odd factors are invertible modulo 2^64, so two different
// coordinates on an axis cannot give the same product.
constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kP3 = 0x165667B19E3779F9ull;
constexpr uint64_t kP4 = 0xD6E8FEB86659FD93ull;

// Each step can be undone, so different inputs keep different hashes. The shifts bring high bits
// down to the low ones, from which gradients are picked.
uint64_t finishLatticeHash(uint64_t h) {
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// The eight corner hashes of a cell, corner c at offsets (c bit 0, c bit 1, c bit 2). Each axis
// needs one multiplication since (i + 1) P = i P + P modulo 2^64, and the XORs are shared.
inline void cornerHashes(int64_t ix, int64_t iy, int64_t iz, uint64_t seed, uint64_t h[8]) {
    // The cast comes before the product so that negative cells and large products wrap as unsigned
    // values instead of overflowing a signed type.
    const uint64_t x0 = static_cast<uint64_t>(ix) * kP1;
    const uint64_t y0 = static_cast<uint64_t>(iy) * kP2;
    const uint64_t z0 = static_cast<uint64_t>(iz) * kP3;
    const uint64_t x1 = x0 + kP1;
    // Bit 0 of the index steps y and bit 1 steps z; the loop then adds x as the lowest corner bit.
    // Corner 5 (binary 101) is yz[2] ^ x1, a step in x and z. The results have to equal
    // latticeHash of the same corners.
    const uint64_t yz[4] = {seed ^ y0 ^ z0, seed ^ (y0 + kP2) ^ z0, seed ^ y0 ^ (z0 + kP3),
                            seed ^ (y0 + kP2) ^ (z0 + kP3)};
    for (int c = 0; c < 4; ++c) {
        h[2 * c] = finishLatticeHash(yz[c] ^ x0);
        h[2 * c + 1] = finishLatticeHash(yz[c] ^ x1);
    }
}

// Inlined into the octave loops, which call it rather than the exported gradientNoise (an
// interposable call): a call per octave was an eighth of a 2-octave fBm.
template <int Channels>
[[gnu::always_inline]] inline Vec3f latticeNoiseOf(const Vec3f& p, uint64_t seed) {
    using detail::Float4;
    const detail::LatticeAxis ax = detail::latticeAxis(p.x);
    const detail::LatticeAxis ay = detail::latticeAxis(p.y);
    const detail::LatticeAxis az = detail::latticeAxis(p.z);
    uint64_t h[8];
    cornerHashes(ax.cell, ay.cell, az.cell, seed, h);
    // Offsets from the corners in lane order (see kLeftCorners and kRightCorners).
    const Float4 dxLeft = detail::broadcast(ax.fraction);
    // The right corners lie one cell further on, so a fraction of 0.25 is an offset of 0.25 from
    // the left corners and -0.75 from the right ones.
    const Float4 dxRight = detail::broadcast(ax.fraction - 1.0f);
    const float y1 = ay.fraction - 1.0f;
    const float z1 = az.fraction - 1.0f;
    const Float4 dy = detail::lanes(ay.fraction, y1, ay.fraction, y1);
    const Float4 dz = detail::lanes(az.fraction, az.fraction, z1, z1);
    const Float4 ux = detail::broadcast(fade(ax.fraction));
    const Float4 uy = detail::broadcast(fade(ay.fraction));
    const float uz = fade(az.fraction);
    float out[3] = {0.0f, 0.0f, 0.0f};
    // All channels share the eight hashes and the fade weights; only the gradients read from the
    // hashes differ, so an extra channel costs no new hashing.
    for (int k = 0; k < Channels; ++k) {
        Float4 gx, gy, gz;
        detail::gradientLanes(h, detail::kLeftCorners, k, gx, gy, gz);
        const Float4 left = gx * dxLeft + gy * dy + gz * dz;
        detail::gradientLanes(h, detail::kRightCorners, k, gx, gy, gz);
        const Float4 right = gx * dxRight + gy * dy + gz * dz;
        out[k] = detail::trilinearLanes(left, right, ux, uy, uz);
    }
    return {out[0], out[1], out[2]};
}

// One of 32 4D gradients: the axis (g >> 3) & 3 is 0, the other three take the signs of bits
// 0, 1 and 2 of the slice's low byte in axis order.
float gradient4Dot(uint64_t hash, int channel, const float d[4]) {
    // Channel k reads the byte at bit 16k, so channels use separate bits of one hash. For g = 13
    // (binary 01101) the zero axis is 1, and bits 0, 1 and 2 give signs -, +, - to axes 0, 2 and
    // 3: the result is -d[0] + d[2] - d[3].
    const auto g = static_cast<unsigned>((hash >> (16 * channel)) & 0xFFu);
    const unsigned zeroAxis = (g >> 3) & 3u;
    float grad[4];
    unsigned bit = 0;
    for (unsigned a = 0; a < 4; ++a) {
        if (a == zeroAxis) {
            grad[a] = 0.0f;
            continue;
        }
        grad[a] = (g >> bit) & 1u ? -1.0f : 1.0f;
        // Advances only past axes that took a sign, so the three remaining axes use exactly bits 0
        // to 2 wherever the zero axis falls.
        ++bit;
    }
    return grad[0] * d[0] + grad[1] * d[1] + grad[2] * d[2] + grad[3] * d[3];
}

template <int Channels>
Vec3f latticeNoise4Of(const Vec3f& p, float w, uint64_t seed) {
    const detail::LatticeAxis a[4] = {detail::latticeAxis(p.x), detail::latticeAxis(p.y),
                                      detail::latticeAxis(p.z), detail::latticeAxis(w)};
    float u[4];
    for (int i = 0; i < 4; ++i)
        u[i] = fade(a[i].fraction);
    uint64_t hashes[16];
    // Bit 3 of the corner index steps w, so hashes 0 to 7 belong to the lower w cell and 8 to 15
    // to the upper one. The final lerp relies on this split when it blends corner and corner + 8.
    for (int c = 0; c < 16; ++c)
        hashes[c] = latticeHash(a[0].cell + (c & 1), a[1].cell + ((c >> 1) & 1),
                                a[2].cell + ((c >> 2) & 1), a[3].cell + ((c >> 3) & 1), seed);
    float out[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < Channels; ++k) {
        float corner[16];
        for (int c = 0; c < 16; ++c) {
            const float d[4] = {a[0].fraction - static_cast<float>(c & 1),
                                a[1].fraction - static_cast<float>((c >> 1) & 1),
                                a[2].fraction - static_cast<float>((c >> 2) & 1),
                                a[3].fraction - static_cast<float>((c >> 3) & 1)};
            corner[c] = gradient4Dot(hashes[c], k, d);
        }
        out[k] = lerp(detail::trilinear(corner, u[0], u[1], u[2]),
                      detail::trilinear(corner + 8, u[0], u[1], u[2]), u[3]);
    }
    return {out[0], out[1], out[2]};
}

// Turns the runtime count into a compile-time one so the channel loop has a fixed length. Counts
// above 3 act as 3; zero and negative counts skip the noise altogether.
Vec3f latticeByCount(const Vec3f& p, uint64_t seed, int channelCount) {
    if (channelCount >= 3)
        return latticeNoiseOf<3>(p, seed);
    if (channelCount == 2)
        return latticeNoiseOf<2>(p, seed);
    if (channelCount == 1)
        return latticeNoiseOf<1>(p, seed);
    return {};
}

// Octave 0 is combined too, so a one-octave fBm reads the lattice under hashCombine(seed, 0), not
// under the seed itself.
uint64_t octaveSeed(uint64_t seed, int32_t octave) {
    return hashCombine(seed, static_cast<uint64_t>(octave));
}

// Sums octaves of `octaveValue(scale, seed, i)` with amplitude 0.5^i, divided by the sum of
// the amplitudes.
template <class Value, class OctaveValue>
Value fbmSum(uint64_t seed, int32_t octaves, OctaveValue octaveValue) {
    // At least one octave runs, which keeps norm at 1 or more and the final division defined.
    const int32_t n = octaves < 1 ? 1 : octaves;
    Value sum{};
    float norm = 0.0f;
    float amplitude = 1.0f;
    float scale = 1.0f;
    for (int32_t i = 0; i < n; ++i) {
        // The callback adds its own weighted value to sum and may add nothing, while norm counts
        // the octave regardless. Three octaves give norm 1 + 0.5 + 0.25 = 1.75.
        octaveValue(sum, amplitude, scale, octaveSeed(seed, i), i);
        norm += amplitude;
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    return sum / norm;
}

int32_t fractalOctaveCount(float octaves) {
    // NaN would fail both clamp comparisons and reach the integer cast, where it is undefined.
    // Otherwise 0.2 gives 1, 3.9 gives 3 and 100 gives 8.
    if (std::isnan(octaves))
        return 0;
    const float clamped = octaves < 1.0f ? 1.0f : (octaves > 8.0f ? 8.0f : octaves);
    return static_cast<int32_t>(clamped);
}

Vec3f absolute(const Vec3f& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

template <class Value, class OctaveValue>
Value fractalSum(float octaves, float lacunarity, float gain, const FractalSeeds& seeds,
                 OctaveValue octaveValue) {
    const int32_t n = fractalOctaveCount(octaves);
    Value sum{};
    float frequency = 1.0f;
    float amplitude = 1.0f;
    for (int32_t i = 0; i < n; ++i) {
        // Octave 1 already uses base + 1, so base itself is not a seed here. The sum is unsigned
        // and wraps.
        const uint64_t seed = i == 0 ? seeds.first : seeds.base + static_cast<uint64_t>(i);
        sum += octaveValue(frequency, seed) * amplitude;
        frequency *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

// The result is at least 1 whatever the conversion returns, so wrapInto cannot divide by zero. A
// period of 3.7 becomes 3; 0.5 and -4 become 1.
int64_t wholePeriod(float period) {
    const int64_t whole = detail::wholeToInt64(std::trunc(period));
    return whole < 2 ? 1 : whole;
}

// The % operator keeps the sign of its left operand, hence the second step: with period 4, -1
// gives -1, then 3, and stays 3.
int64_t wrapInto(int64_t i, int64_t period) { return (i % period + period) % period; }

} // namespace

uint64_t latticeHash(int64_t ix, int64_t iy, int64_t iz, uint64_t seed) {
    return finishLatticeHash(seed ^ static_cast<uint64_t>(ix) * kP1 ^
                             static_cast<uint64_t>(iy) * kP2 ^ static_cast<uint64_t>(iz) * kP3);
}

// With iw = 0 the last term vanishes, so the hash equals the 3D one of the same x, y and z.
uint64_t latticeHash(int64_t ix, int64_t iy, int64_t iz, int64_t iw, uint64_t seed) {
    return finishLatticeHash(seed ^ static_cast<uint64_t>(ix) * kP1 ^
                             static_cast<uint64_t>(iy) * kP2 ^ static_cast<uint64_t>(iz) * kP3 ^
                             static_cast<uint64_t>(iw) * kP4);
}

void latticeCornerHashes(int64_t ix, int64_t iy, int64_t iz, uint64_t seed, uint64_t out[8]) {
    cornerHashes(ix, iy, iz, seed, out);
}

Vec3f latticeNoise(const Vec3f& position, uint64_t seed, int channelCount) {
    return latticeByCount(position, seed, channelCount);
}

Vec3f latticeNoise4(const Vec3f& position, float w, uint64_t seed, int channelCount) {
    if (channelCount >= 3)
        return latticeNoise4Of<3>(position, w, seed);
    if (channelCount == 2)
        return latticeNoise4Of<2>(position, w, seed);
    if (channelCount == 1)
        return latticeNoise4Of<1>(position, w, seed);
    return {};
}

float gradientNoise(const Vec3f& position, uint64_t seed) {
    return latticeNoiseOf<1>(position, seed).x;
}

float fbmNoise(const Vec3f& position, uint64_t seed, int32_t octaves) {
    return fbmSum<float>(seed, octaves, [&](float& sum, float a, float s, uint64_t os, int32_t) {
        sum += a * latticeNoiseOf<1>(position * s, os).x;
    });
}

float fbmNoise(const Vec3f& position, float w, uint64_t seed, int32_t octaves) {
    // w is scaled along with the position, so finer octaves also change faster in w.
    return fbmSum<float>(seed, octaves, [&](float& sum, float a, float s, uint64_t os, int32_t) {
        sum += a * latticeNoise4Of<1>(position * s, w * s, os).x;
    });
}

Vec3f vectorFbmNoise(const Vec3f& position, uint64_t seed, int32_t octaves, const float* weights) {
    return fbmSum<Vec3f>(seed, octaves, [&](Vec3f& sum, float a, float s, uint64_t os, int32_t i) {
        // Weights are indexed up to max(octaves, 1) - 1. With octaves 0 weights[0] is still read,
        // and octaveWeights does not write it for that count.
        const float weight = weights != nullptr ? weights[i] : 1.0f;
        // Returning leaves only this octave and saves its lattice lookup.
        if (weight == 0.0f)
            return;
        sum += latticeNoiseOf<3>(position * s, os) * (weight * a);
    });
}

Vec3f vectorFbmNoise(const Vec3f& position, float w, uint64_t seed, int32_t octaves) {
    return fbmSum<Vec3f>(seed, octaves, [&](Vec3f& sum, float a, float s, uint64_t os, int32_t) {
        sum += latticeNoise4Of<3>(position * s, w * s, os) * a;
    });
}

float fractalNoise(const Vec3f& position, float octaves, float lacunarity, float gain,
                   bool turbulence, const FractalSeeds& seeds) {
    return fractalSum<float>(octaves, lacunarity, gain, seeds, [&](float e, uint64_t seed) {
        const float v = latticeNoiseOf<1>(position * e, seed).x;
        // The absolute value is taken per octave before the gain is applied, not on the finished
        // sum, so positive and negative octaves cannot cancel.
        return turbulence ? std::fabs(v) : v;
    });
}

float fractalNoiseAt(const Vec3f& position, float w, float octaves, float lacunarity, float gain,
                     const FractalSeeds& seeds) {
    return fractalSum<float>(octaves, lacunarity, gain, seeds, [&](float e, uint64_t seed) {
        // One octave has norm 1, so the call only adds the hashCombine(seed, 0) step. Calling
        // latticeNoise4Of with the plain seed instead would change the pattern.
        return fbmNoise(position * e, w * e, seed, 1);
    });
}

Vec3f fractalVectorNoise(const Vec3f& position, float octaves, float lacunarity, float gain,
                         bool turbulence, const FractalSeeds& seeds) {
    return fractalSum<Vec3f>(octaves, lacunarity, gain, seeds, [&](float e, uint64_t seed) {
        // The seed passes through octaveSeed here, unlike in fractalNoise, so the x channel is not
        // fractalNoise under the same seeds.
        const Vec3f v = vectorFbmNoise(position * e, seed, 1);
        return turbulence ? absolute(v) : v;
    });
}

Vec3f fractalVectorNoiseAt(const Vec3f& position, float w, float octaves, float lacunarity,
                           float gain, const FractalSeeds& seeds) {
    return fractalSum<Vec3f>(octaves, lacunarity, gain, seeds, [&](float e, uint64_t seed) {
        return vectorFbmNoise(position * e, w * e, seed, 1);
    });
}

float periodicNoise(const Vec3f& position, const Vec3f& period, uint64_t seed) {
    const float p[3] = {position.x, position.y, position.z};
    const int64_t q[3] = {wholePeriod(period.x), wholePeriod(period.y), wholePeriod(period.z)};
    int64_t cell[3];
    float d[3][2];
    float u[3];
    for (int a = 0; a < 3; ++a) {
        // Whole numbers up to 1e7 in size are exact as floats (the limit is 2^24 = 16777216), so
        // the cell converts back without rounding in the subtraction below.
        const float clamped = p[a] < -1e7f ? -1e7f : (p[a] > 1e7f ? 1e7f : p[a]);
        cell[a] = detail::floorToInt64(clamped);
        const float fraction = p[a] - static_cast<float>(cell[a]);
        d[a][0] = fraction;
        d[a][1] = fraction - 1.0f;
        u[a] = fade(fraction);
    }
    float corner[8];
    for (int c = 0; c < 8; ++c) {
        const int b[3] = {c & 1, (c >> 1) & 1, (c >> 2) & 1};
        float wrapped[3];
        // Wraps after the corner offset is added, so the last cell's far corner is the first
        // cell's near one: with period 4, cell 3 uses corners 3 and 0. The offsets in d stay
        // unwrapped.
        for (int a = 0; a < 3; ++a)
            wrapped[a] = static_cast<float>(wrapInto(cell[a] + b[a], q[a]));
        const float* g =
            detail::kGradients[hashPoint(wrapped[0], wrapped[1], wrapped[2], seed) % 12u];
        corner[c] = g[0] * d[0][b[0]] + g[1] * d[1][b[1]] + g[2] * d[2][b[2]];
    }
    return detail::trilinear(corner, u[0], u[1], u[2]);
}

uint64_t hashPoint(float x, float y, float z, uint64_t seed) {
    // Truncation goes towards zero, so -0.7 and 0.3 hash alike; periodicNoise passes whole
    // numbers.
    const auto whole = [](float v) {
        return static_cast<uint64_t>(detail::wholeToInt64(std::trunc(v)));
    };
    return hashCombine(hashCombine(hashCombine(seed, whole(x)), whole(y)), whole(z));
}

void octaveWeights(float cyclesPerSample, int32_t octaves, float* out) {
    float cycles = cyclesPerSample;
    for (int32_t i = 0; i < octaves; ++i) {
        // Octave i has cyclesPerSample * 2^i cycles per step. For 0.2 these are 0.2, 0.4, 0.8 and
        // 1.6: weights 1, 1, a partial one and 0. The test reads the argument, so NaN also gives
        // ones.
        out[i] = cyclesPerSample > 0.0f ? 1.0f - smoothstep(0.5f, 1.0f, cycles) : 1.0f;
        cycles *= 2.0f;
    }
}

} // namespace velloran
