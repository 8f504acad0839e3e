/*
 * Turns fractal noise into offsets for the points of one strand. displaceStrand fills a per-thread
 * field through sampleStrandNoise and then adds it through applyStrandNoise; sampling has to
 * finish first because it can read the positions that the second step moves. sampleStrandNoise
 * limits the octaves, weights them by point spacing and hands over to the smooth or the kinky
 * sampler. All loops over points start at 1, which keeps the root in place.
 */
#include "operators/noiseDisplacement.h"

#include "operators/detail/goldenGamma.h"
#include "strands/GradientNoise.h"
#include "strands/NoiseTable.h"
#include "strands/Polyline.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran {

namespace {

using detail::goldenGamma;

// Mixed into the seed so that the selection draw does not reuse the hash strandNoiseOffset makes
// from the same id and seed.
constexpr uint64_t selectionSalt = 0xf822;
// Knots lie along z at this spacing, so consecutive knots are unrelated.
constexpr float knotSpacing = 1.618034f;

// The noise at one sample point: the strand's table along its line, or the plain fractal sum
// at a world position.
class NoiseSampler {
public:
    // Keeps a reference to noise and the weights pointer, so both must outlive the sampler. Null
    // weights are passed on as they are.
    NoiseSampler(const StrandNoise& noise, const float* weights)
        : noise_(noise), weights_(weights), table_(noise.seed, noise.octaves, weights) {}

    Vec3f operator()(const Vec3f& q) {
        if (!noise_.worldSpace)
            return table_.sample(q);
        return vectorFbmNoise(q, noise_.seed, table_.octaveCount(), weights_);
    }

    // The strand-space noise at (x, y, z[k]) for k < count, all at once.
    void alongZ(float x, float y, const float* z, std::size_t count, Vec3f* out) {
        table_.sampleAlongZ(x, y, z, count, out);
    }

private:
    const StrandNoise& noise_;
    const float* weights_;
    NoiseTable table_;
};

// How much noise passes between neighbouring points, from which the octave weights follow.
// Frequency 3 over 13 points gives 3 / 12 = 0.25; in world space a strand of length 2 makes that
// 0.5.
float featuresPerSegment(const Vec3f* points, std::size_t n, const StrandNoise& noise) {
    if (noise.kinky || n < 2)
        return 0.0f;
    const float perSegment = noise.frequency / static_cast<float>(n - 1);
    return noise.worldSpace ? polylineLength(points, n) * perSegment : perSegment;
}

// Per thread, reused from strand to strand.
struct SmoothScratch {
    // Parallel arrays: z[k] and noise[k] belong to the strand point points[k].
    std::vector<uint32_t> points;
    std::vector<float> z;
    std::vector<Vec3f> noise;
};

// Whether point j samples noise: a weight of exactly 0 skips it; without weights, every point.
bool sampled(const float* weights, std::size_t j) { return !weights || weights[j] != 0.0f; }

void sampleSmooth(const Vec3f* points, std::size_t n, const float* weights, const Vec3f& offset,
                  const StrandNoise& noise, NoiseSampler& sample, Vec3f* field) {
    if (!noise.worldSpace) {
        // All the strand's points at once, so that the table walks each octave along z in one go.
        thread_local SmoothScratch scratch;
        scratch.points.clear();
        scratch.z.clear();
        for (std::size_t j = 1; j < n; ++j)
            if (sampled(weights, j)) {
                // Taken from the point's own index, not its place in the scratch, so skipping
                // points does not shift the others. With frequency 3 and 4 points, point 1 lies 1
                // past offset.z.
                const float t = static_cast<float>(j) / static_cast<float>(n - 1);
                scratch.points.push_back(static_cast<uint32_t>(j));
                scratch.z.push_back(offset.z + noise.frequency * t);
            }
        scratch.noise.resize(scratch.z.size());
        sample.alongZ(offset.x, offset.y, scratch.z.data(), scratch.z.size(), scratch.noise.data());
        // Scatters the packed results back; entries of skipped points stay untouched.
        for (std::size_t k = 0; k < scratch.points.size(); ++k)
            field[scratch.points[k]] = scratch.noise[k];
        return;
    }
    for (std::size_t j = 1; j < n; ++j)
        if (sampled(weights, j))
            field[j] = sample(noise.frequency * points[j]);
}

void sampleKinky(const Vec3f* points, std::size_t n, const float* weights, const Vec3f& offset,
                 const StrandNoise& noise, NoiseSampler& sample, Vec3f* field) {
    // The knot line starts at the scaled root in world space, so strands with nearby roots get
    // similar knots.
    const Vec3f base = noise.worldSpace ? noise.frequency * points[0] : offset;
    const auto knot = [&](float k) { return sample(base + Vec3f{0.0f, 0.0f, knotSpacing * k}); };
    float arc = 0.0f;
    Vec3f before = points[0];
    bool remembered = false;
    float cell = 0.0f;
    Vec3f start;
    Vec3f end;
    for (std::size_t j = 1; j < n; ++j) {
        const Vec3f p = points[j];
        // Summed before the weight test, because skipped points still add to the arc length of
        // later ones.
        arc += length(p - before);
        before = p;
        if (!sampled(weights, j))
            continue;
        // Position in features along the strand: the whole part picks the cell between two knots,
        // the rest the place within it.
        const float c =
            noise.frequency *
            (noise.worldSpace ? arc : static_cast<float>(j) / static_cast<float>(n - 1));
        const float k = std::floor(c);
        if (!remembered || cell != k) {
            // Moving on by one cell reuses the shared knot, so only one new sample is needed;
            // points within the same cell need none, and a longer jump needs two.
            if (remembered && cell == k - 1.0f) {
                start = end;
            } else {
                start = knot(k);
            }
            end = knot(k + 1.0f);
            cell = k;
            remembered = true;
        }
        // For c = 2.25 this lies a quarter of the way from knot 2 to knot 3.
        field[j] = start + (end - start) * (c - k);
    }
}

} // namespace

float noiseSelection(uint64_t id, uint64_t seed) {
    return unitFloat(hashCombine(id, seed ^ selectionSalt));
}

Vec3f strandNoiseOffset(uint64_t id, uint64_t seed) {
    const uint64_t key = hashMix(hashCombine(id, seed));
    // Different multiples of goldenGamma give each coordinate its own draw from one key. Swapping
    // them would move the noise of every strand.
    return {1000.0f * unitFloat(hashMix(key + 3 * goldenGamma)),
            1000.0f * unitFloat(hashMix(key + 2 * goldenGamma)),
            1000.0f * unitFloat(hashMix(key + goldenGamma))};
}

void sampleStrandNoise(const Vec3f* points, std::size_t n, const float* weights, uint64_t id,
                       const StrandNoise& noise, Vec3f* field) {
    if (n < 2)
        return;
    // The upper limit is also the size of octaveWeightsOf, so the clamp must come before the
    // weights are computed.
    const int32_t octaves = std::clamp(noise.octaves, 1, 8);
    float octaveWeightsOf[8];
    octaveWeights(featuresPerSegment(points, n, noise), octaves, octaveWeightsOf);
    StrandNoise clamped = noise;
    clamped.octaves = octaves;
    // Kinky knots take every octave at full weight.
    NoiseSampler sample(clamped, noise.kinky ? nullptr : octaveWeightsOf);
    // Zero in world space, where the position alone places the sample and the id must not separate
    // neighbours.
    const Vec3f offset = noise.worldSpace ? Vec3f{} : strandNoiseOffset(id, noise.seed);
    if (noise.kinky)
        sampleKinky(points, n, weights, offset, clamped, sample, field);
    else
        sampleSmooth(points, n, weights, offset, clamped, sample, field);
}

// Unlike in sampleStrandNoise, weights must not be null. The zero test is needed because those
// field entries were not written and may hold values of an earlier strand.
void applyStrandNoise(Vec3f* points, std::size_t n, const float* weights, const Vec3f* field) {
    for (std::size_t j = 1; j < n; ++j)
        if (weights[j] != 0.0f)
            points[j] += weights[j] * field[j];
}

void displaceStrand(Vec3f* points, std::size_t n, const float* weights, uint64_t id,
                    const StrandNoise& noise) {
    // Grows to the longest strand a thread meets, then is reused.
    thread_local std::vector<Vec3f> field;
    // Never shrinks, so entries beyond n, and those of skipped points, are leftovers.
    if (field.size() < n)
        field.resize(n);
    sampleStrandNoise(points, n, weights, id, noise, field.data());
    applyStrandNoise(points, n, weights, field.data());
}

} // namespace velloran
