#include "operators/clump/pullStrand.h"

#include "graph/ScalarField.h"
#include "guides/Guide.h"
#include "mesh/ScalpMesh.h"
#include "operators/ProfileTable.h"
#include "operators/clump/ClumpCenters.h"
#include "operators/clump/ClumpSearch.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velloran {

namespace {

constexpr std::size_t kLast = kAxisPoints - 1;

// The axis frame at fraction f of segment s: frame s at f <= 0, frame s + 1 at f >= 1, else
// the two blended.
StrandFrame frameAt(const std::array<StrandFrame, kAxisPoints>& frames, std::size_t s, float f) {
    if (f <= 0.0f)
        return frames[s];
    if (f >= 1.0f)
        return frames[s + 1];
    StrandFrame frame;
    const Vec3f t = normalized((1.0f - f) * frames[s].tangent + f * frames[s + 1].tangent);
    frame.tangent = lengthSquared(t) > 0.0f ? t : frames[s].tangent;
    Vec3f n = (1.0f - f) * frames[s].normal + f * frames[s + 1].normal;
    n = n - dot(n, frame.tangent) * frame.tangent;
    frame.normal = lengthSquared(n) <= 1e-12f ? anyPerpendicular(frame.tangent) : normalized(n);
    frame.binormal = cross(frame.tangent, frame.normal);
    return frame;
}

// What a strand's repelled points share: decided at its first repelled point.
struct Repel {
    bool started = false;
    Vec3f rootNormal;
    float angle = 0.0f;
};

// Pushes p, at arc length ell and fraction e of its strand, out from the axis to at least the
// repel radius when it lies within it.
void repelPoint(Vec3f& p, float ell, float e, float push, const ClumpAxis& axis, float axisLength,
                const Vec3f& rootOffset, float radius, const Repel& repel) {
    const float g = axisLength > 0.0f ? std::clamp(ell / axisLength, 0.0f, 1.0f) : 0.0f;
    const float h = g * static_cast<float>(kLast);
    const std::size_t j = std::min<std::size_t>(static_cast<std::size_t>(h), kLast - 1);
    const Vec3f on = axis[j] + (axis[j + 1] - axis[j]) * (h - static_cast<float>(j));
    const auto w = static_cast<std::size_t>(std::lroundf(g * static_cast<float>(kLast)));
    const Vec3f along = normalized(axis[std::min(w + 1, kLast)] - axis[w > 0 ? w - 1 : 0]);
    const float over = std::max(0.0f, ell - axisLength);
    Vec3f off = p - on;
    off = off - dot(off, along) * along;
    const float distance = std::sqrt(lengthSquared(off) + over * over);
    if (!(distance < radius))
        return;
    const Vec3f u = anyPerpendicular(along);
    const Vec3f spread =
        (std::cos(repel.angle) * u + std::sin(repel.angle) * cross(along, u)) * (0.01f * radius);
    const Vec3f awayFromRoot = normalized(spread + rootOffset - dot(rootOffset, along) * along);
    Vec3f direction = normalized(off + awayFromRoot * (0.01f * radius));
    // A push into the scalp is removed; one away from it is kept only toward the tip.
    float a = dot(direction, repel.rootNormal);
    if (a >= 0.0f)
        a *= 1.0f - e;
    direction = direction - a * repel.rootNormal;
    const float q = distance / radius;
    p += direction * ((1.0f - q) * (1.0f - q) * (1.0f + q) * push * radius);
}

// Puts each segment back to its input length, root first.
void restoreSegmentLengths(Vec3f* p, const Vec3f* input, uint64_t n) {
    for (uint64_t k = 1; k < n; ++k) {
        const Vec3f segment = p[k] - p[k - 1];
        const float now = length(segment);
        const float was = length(input[k] - input[k - 1]);
        if (now == was)
            continue;
        p[k] =
            now <= 1e-12f ? p[k - 1] + (input[k] - input[k - 1]) : p[k - 1] + segment * (was / now);
    }
}

// The axis point at arc length ell, advancing the segment s (never back, never past the last, as
// `ends` says) and giving the fraction f along it; past the tip it gathers there, or goes on
// along `tipDirection`.
inline Vec3f axisPointAt(const ClumpAxis& axis, const std::array<float, kAxisPoints>& lengths,
                         const std::array<float, kAxisPoints - 1>& ends, float ell, bool extend,
                         const Vec3f& tipDirection, std::size_t& s, float& f) {
    while (ell > ends[s])
        ++s;
    const float segment = lengths[s + 1] - lengths[s];
    f = segment > 0.0f ? std::clamp((ell - lengths[s]) / segment, 0.0f, 1.0f) : 0.0f;
    Vec3f a = axis[s] + (axis[s + 1] - axis[s]) * f;
    if (extend && ell > lengths[kLast])
        a += tipDirection * (ell - lengths[kLast]);
    return a;
}

#if defined(__SSE2__)

static_assert(sizeof(Vec3f) == 3 * sizeof(float), "points are read as runs of floats");

// The lengths of the segments ending at points k .. k + 3 (k at least 1, k + 3 below the
// strand's count), as segmentLengths gives them. The points are read as four floats from each
// one's x and, for the segment ends, from the z before, so no read leaves the strand.
void fourSegmentLengths(const Vec3f* in, uint64_t k, float* out) {
    const float* from = &in[k - 1].x;
    __m128 a0 = _mm_loadu_ps(from);
    __m128 a1 = _mm_loadu_ps(from + 3);
    __m128 a2 = _mm_loadu_ps(from + 6);
    __m128 a3 = _mm_loadu_ps(from + 9);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    __m128 b0 = _mm_loadu_ps(from + 2);
    __m128 b1 = _mm_loadu_ps(from + 5);
    __m128 b2 = _mm_loadu_ps(from + 8);
    __m128 b3 = _mm_loadu_ps(from + 11);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    const __m128 dx = _mm_sub_ps(b1, a0);
    const __m128 dy = _mm_sub_ps(b2, a1);
    const __m128 dz = _mm_sub_ps(b3, a2);
    const __m128 squared =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
    _mm_storeu_ps(out, _mm_sqrt_ps(squared));
}

#endif

// forEachSegmentLength for one strand, whose segments lie between points of the strand only:
// the lengths are taken four at a time, the last four ending at the last point and overlapping
// the ones before (a length taken twice has the same bits). segmentLengths stores each squared
// length alone and reads four back at once, which waits for the stores to leave: it was 15 % of
// a cached million-strand Clump, which this took from 169 to 157 ms at 1 thread.
template <class F>
void forEachStrandSegmentLength(const Vec3f* in, uint64_t n, F&& f) {
#if defined(__SSE2__)
    constexpr std::size_t runLength = 64;
    float lengths[runLength];
    for (uint64_t first = 0; first + 1 < n; first += runLength) {
        const auto run = static_cast<std::size_t>(std::min<uint64_t>(runLength, n - 1 - first));
        if (run < 4) {
            segmentLengths(in + first, run + 1, lengths);
        } else {
            for (std::size_t j = 0;; j += 4) {
                const std::size_t at = std::min(j, run - 4);
                fourSegmentLengths(in, first + 1 + at, lengths + at);
                if (at == run - 4)
                    break;
            }
        }
        for (std::size_t j = 0; j < run; ++j)
            f(first + j, lengths[j]);
    }
#else
    forEachSegmentLength(in, n, f);
#endif
}

// The plain pull onto the axis, without lock, ribbon, volume or repulsion: the same points as
// the full loop, written straight from the input, so the strand needs no copy first (most
// clumps take this path, and it halves the memory traffic). weight(k) is point k's pull.
template <class Weight>
void pullOntoAxis(const Vec3f* in, Vec3f* p, uint64_t n, const Weight& weight,
                  const ClumpAxis& axis, const std::array<float, kAxisPoints>& lengths,
                  const std::array<float, kAxisPoints - 1>& ends, bool extend,
                  const Vec3f& tipDirection) {
    p[0] = in[0];
    float ell = 0.0f;
    std::size_t s = 0;
    float f = 0.0f;
    forEachStrandSegmentLength(in, n, [&](std::size_t segment, float length) {
        const uint64_t k = segment + 1;
        ell += length;
        const float w = weight(k);
        const Vec3f a = axisPointAt(axis, lengths, ends, ell, extend, tipDirection, s, f);
        p[k] = in[k] + (a - in[k]) * w;
    });
}

} // namespace

void pullStrand(const ClumpPull& pull, uint64_t i) {
    const uint32_t c = pull.assignment[i];
    if (pull.clumpChannel)
        pull.clumpChannel[i] = c == kNoClump ? -1.0f : pull.numbers[c];
    const uint64_t n = pull.input.strandPointCount(i);
    const Vec3f* in = pull.input.strandPoints(i);
    Vec3f* p = pull.outputPoints + pull.input.offsets.get()[i];
    if (c == kNoClump) {
        std::copy(in, in + n, p);
        return;
    }
    const PullSettings& settings = pull.settings;
    // Read only where a random value needs them: the centre's id is behind its guide, and the
    // wait for it held 4 % of a plain pull's samples.
    const auto centerId = [&] { return pull.centers.guides[c]->id; };
    const auto strandId = [&] { return pull.input.ids.get()[i]; };
    const float clumpStrength =
        settings.strengthRandom > 0.0f
            ? 1.0f - unitFloat(hashCombine(centerId(), settings.seed ^ 0x57e4a)) *
                         settings.strengthRandom
            : 1.0f;
    const float volume = pull.volumize ? pull.volumize->atStrand(pull.input, i) : 0.0f;
    const bool perPoint = pull.strength.perPoint();
    const float strandStrength =
        perPoint ? 0.0f : pull.strength.atStrand(pull.input, i) * clumpStrength;

    float lockAngle = 0.0f;
    float lockOffset = 0.0f;
    if (settings.lockRadius > 0.0f) {
        const uint64_t hl = hashCombine(strandId(), settings.seed ^ 0x10c4);
        lockAngle = kTwoPi * unitFloat(hl);
        float radius = settings.lockRadius;
        if (settings.lockRadiusRandom > 0.0f)
            radius *= (2.0f * unitFloat(hashCombine(centerId(), settings.seed ^ 0x2ad1b)) - 1.0f) *
                          settings.lockRadiusRandom +
                      1.0f;
        lockOffset = std::sqrt(unitFloat(hashMix(hl))) * radius;
    }
    const ClumpAxis& axis = pull.centers.axes[c];
    const std::array<float, kAxisPoints>& lengths = pull.shapes.lengths[c];
    const std::array<float, kAxisPoints - 1>& ends = pull.shapes.segmentEnds[c];
    const float axisLength = lengths[kLast];
    const Vec3f tipDirection =
        settings.extend ? normalized(axis[kLast] - axis[kLast - 1]) : Vec3f{};
    const bool framed = !pull.shapes.frames.empty();

    if (n < 2) {
        std::copy(in, in + n, p);
        return;
    }
    if (!perPoint && settings.lockRadius <= 0.0f && settings.flatness <= 0.0f && volume == 0.0f &&
        !(strandStrength < 0.0f && settings.repelRadius > 0.0f)) {
        // Most strands pull as hard as the first: their weights are baked.
        if (n == pull.weights.size() &&
            std::bit_cast<uint32_t>(strandStrength) == std::bit_cast<uint32_t>(pull.weightStrength))
            pullOntoAxis(
                in, p, n, [&](uint64_t k) { return pull.weights[k]; }, axis, lengths, ends,
                settings.extend, tipDirection);
        else
            pullOntoAxis(
                in, p, n,
                [&](uint64_t k) {
                    return std::clamp(strandStrength * pull.profile.at(k, n), 0.0f, 1.0f);
                },
                axis, lengths, ends, settings.extend, tipDirection);
        return;
    }
    std::copy(in, in + n, p);
    const float lockCos = std::cos(lockAngle);
    const float lockSin = std::sin(lockAngle);
    Repel repel;
    float ell = 0.0f;
    std::size_t s = 0;
    for (uint64_t k = 1; k < n; ++k) {
        ell += length(in[k] - in[k - 1]);
        float d =
            perPoint ? pull.strength.atPoint(pull.input, i, k) * clumpStrength : strandStrength;
        d *= pull.profile.at(k, n);
        if (d < 0.0f && settings.repelRadius > 0.0f) {
            if (!repel.started) {
                repel.started = true;
                const StrandRoot& root = pull.input.roots.get()[i];
                const bool onScalp =
                    pull.scalp && root.face >= 0 &&
                    static_cast<std::size_t>(root.face) < pull.scalp->triangles().size();
                repel.rootNormal = onScalp ? pull.scalp->normalAt(root) : Vec3f{};
                repel.angle = kTwoPi * unitFloat(hashCombine(strandId(), settings.seed ^ 0x10c4));
            }
            repelPoint(p[k], ell, static_cast<float>(k) / static_cast<float>(n - 1),
                       std::min(-d, 1.0f), axis, axisLength, in[0] - axis[0], settings.repelRadius,
                       repel);
            continue;
        }
        const float w = std::clamp(d, 0.0f, 1.0f);
        float f = 0.0f;
        const Vec3f a = axisPointAt(axis, lengths, ends, ell, settings.extend, tipDirection, s, f);
        StrandFrame frame;
        if (framed)
            frame = frameAt(pull.shapes.frames[c], s, f);
        Vec3f target = a;
        if (settings.lockRadius > 0.0f)
            target +=
                (lockCos * lockOffset) * frame.normal + (lockSin * lockOffset) * frame.binormal;
        p[k] += (target - p[k]) * w;
        if (settings.flatness > 0.0f) {
            Vec3f q = pull.shapes.flattenAxes[c];
            q = q - dot(q, frame.tangent) * frame.tangent;
            q = length(q) <= 1e-6f ? frame.normal : normalized(q);
            p[k] = p[k] - q * (dot(p[k] - a, q) * settings.flatness * w);
        }
        if (volume != 0.0f) {
            const float push = volume * pull.volumizeProfile.at(k, n);
            if (push != 0.0f) {
                const Vec3f along = normalized(axis[s + 1] - axis[s]);
                const Vec3f o = p[k] - a;
                p[k] += (o - dot(o, along) * along) * push;
            }
        }
    }
    if (repel.started)
        restoreSegmentLengths(p, in, n);
}

} // namespace velloran
