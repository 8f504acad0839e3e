/*
 * Derives the geometry the later steps rely on from each feather's strands. measureFrame calls
 * placeRoot for the shaft, root and normal, builds the axes along, side and normal around them,
 * and takes the extents and strength. measureSweptBox then uses that frame and length to bound the
 * points at rest and while turning, so it has to run second. The workers share one read-only
 * MeasureInput and each writes a single feather.
 */
#include "operators/plume/measureFeathers.h"

#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "operators/plume/PlumeFeather.h"
#include "strands/FeatherChannels.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// The pointers are null when the scalp or channel is absent or unusable, and each use tests for
// that. The references are borrowed, so the struct must not outlive the call that builds it.
struct MeasureInput {
    const StrandSet& strands;
    const ScalpMesh* scalp;
    const std::vector<float>* isShaft;
    const std::vector<float>* shaftU;
    FeatherVaneNormals vaneNormals;
    const ScalarField& strength;
    float maxAngle;
};

// A channel whose length differs from the strand count is treated as missing, which lets callers
// index it by strand without a further check.
const std::vector<float>* perStrandChannel(const StrandSet& strands, const char* name) {
    const std::vector<float>* values = strands.strandChannel(name);
    return values && values->size() == strands.strandCount() ? values : nullptr;
}

bool usableLocation(const ScalpMesh* scalp, const StrandRoot& location) {
    return scalp && location.face >= 0 &&
           static_cast<std::size_t>(location.face) < scalp->triangles().size();
}

// A normal that is nearly zero or NaN fails the length test and gives way to the up axis.
Vec3f vaneNormalOrUp(const MeasureInput& in, uint64_t strand) {
    if (in.vaneNormals.x) {
        const Vec3f v{(*in.vaneNormals.x)[strand], (*in.vaneNormals.y)[strand],
                      (*in.vaneNormals.z)[strand]};
        if (length(v) > 1e-6f)
            return v;
    }
    return {0.0f, 1.0f, 0.0f};
}

// The shaft, root and unnormalised normal.
Vec3f placeRoot(PlumeFeather& f, const MeasureInput& in) {
    // The feather needs at least one strand. The first one serves as the shaft unless a strand is
    // flagged in isShaft.
    f.shaft = f.strands.front();
    bool found = false;
    if (in.isShaft) {
        for (const uint32_t s : f.strands) {
            if ((*in.isShaft)[s] > 0.5f) {
                f.shaft = s;
                found = true;
                break;
            }
        }
    }
    const StrandRoot& location = in.strands.roots.get()[f.shaft];
    const bool onScalp = usableLocation(in.scalp, location);
    if (found) {
        // A flagged shaft fixes the root at its own first point even on a scalp; the scalp then
        // supplies just the normal.
        f.root = in.strands.strandPoints(f.shaft)[0];
        return onScalp ? in.scalp->normalAt(location) : vaneNormalOrUp(in, f.shaft);
    }
    if (onScalp) {
        f.root = in.scalp->positionAt(location);
        return in.scalp->normalAt(location);
    }
    // With neither a flagged shaft nor a scalp location, the root is the first point of the strand
    // with the lowest shaftU. On a tie the earlier strand wins: 0.4, 0.1, 0.1 picks the second.
    uint64_t first = f.strands.front();
    if (in.shaftU) {
        for (const uint32_t s : f.strands) {
            if ((*in.shaftU)[s] < (*in.shaftU)[first])
                first = s;
        }
    }
    f.root = in.strands.strandPoints(first)[0];
    return vaneNormalOrUp(in, f.shaft);
}

template <class Visit>
void forEachPoint(const PlumeFeather& f, const StrandSet& strands, const Visit& visit) {
    for (const uint32_t s : f.strands) {
        const Vec3f* p = strands.strandPoints(s);
        for (uint64_t k = 0, n = strands.strandPointCount(s); k < n; ++k)
            visit(p[k]);
    }
}

void measureFrame(PlumeFeather& f, const MeasureInput& in) {
    const Vec3f normal = placeRoot(f, in);
    const float normalLength = length(normal);
    f.normal = normalLength > 1e-12f ? normal / normalLength : Vec3f{0.0f, 1.0f, 0.0f};

    Vec3f sum;
    uint64_t count = 0;
    forEachPoint(f, in.strands, [&](const Vec3f& p) {
        sum += p - f.root;
        ++count;
    });
    const Vec3f mean = sum / static_cast<float>(count);
    // Removing the part along the normal leaves the direction in which the feather lies. For a
    // normal of (0, 1, 0) and a mean of (3, 4, 0), flat is (3, 0, 0) and along is (1, 0, 0). A
    // feather standing straight up leaves nothing, so any perpendicular is taken.
    const Vec3f flat = mean - f.normal * dot(mean, f.normal);
    const float flatLength = length(flat);
    f.along = flatLength > 1e-9f ? flat / flatLength : normalized(anyPerpendicular(f.normal));
    f.side = normalized(cross(f.along, f.normal));

    forEachPoint(f, in.strands, [&](const Vec3f& p) {
        // Both maxima start from what the record already holds, so measuring the same record again
        // can't shrink them.
        f.length = std::max(f.length, length(p - f.root));
        f.reach = std::max(f.reach, dot(p - f.root, f.along));
    });
    const float s = in.strength.atStrand(in.strands, f.shaft);
    // NaN is caught first because clamp would let it through.
    f.strength = std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 1.0f);
}

// The box the feather sweeps turning in four steps up to maxAngle, padded by an arc's bulge.
void measureSweptBox(PlumeFeather& f, const MeasureInput& in) {
    const double step = static_cast<double>(in.maxAngle) / 4.0;
    std::array<float, 5> cosines{};
    std::array<float, 5> sines{};
    for (int k = 0; k < 5; ++k) {
        cosines[k] = static_cast<float>(std::cos(step * k));
        sines[k] = static_cast<float>(std::sin(step * k));
    }
    // Between two sampled angles a point's arc bulges past the chord by at most r * (1 - cos(step
    // / 2)). With maxAngle 1.2 the step is 0.3, and a length of 10 gives a pad of about 0.11.
    const float pad = (1.0f - static_cast<float>(std::cos(step / 2.0))) * f.length;
    constexpr float lowest = std::numeric_limits<float>::lowest();
    constexpr float largest = std::numeric_limits<float>::max();
    float tMin = largest, tMax = lowest, sMin = largest, sMax = lowest, nMin = largest,
          nMax = lowest;
    forEachPoint(f, in.strands, [&](const Vec3f& p) {
        const Vec3f d = p - f.root;
        const float t = dot(d, f.along);
        const float s = dot(d, f.side);
        const float n = dot(d, f.normal);
        // Turning about the side axis leaves s unchanged, so it is taken once, outside the loop
        // over angles.
        sMin = std::min(sMin, s);
        sMax = std::max(sMax, s);
        for (int k = 0; k < 5; ++k) {
            // A positive angle lifts along towards the normal: t = 1, n = 0 turned by a quarter
            // circle becomes t = 0, n = 1.
            const float tk = t * cosines[k] - n * sines[k];
            const float nk = n * cosines[k] + t * sines[k];
            tMin = std::min(tMin, tk);
            tMax = std::max(tMax, tk);
            nMin = std::min(nMin, nk);
            nMax = std::max(nMax, nk);
        }
    });
    tMin -= pad, sMin -= pad, nMin -= pad;
    tMax += pad, sMax += pad, nMax += pad;
    // Back from ranges in the feather's frame to a centre in space: t from -0.1 to 2.1 puts the
    // centre 1.0 along, with a half size of 1.1.
    f.boxCenter = f.root + f.along * ((tMin + tMax) / 2.0f) + f.side * ((sMin + sMax) / 2.0f) +
                  f.normal * ((nMin + nMax) / 2.0f);
    f.boxHalf = {(tMax - tMin) / 2.0f, (sMax - sMin) / 2.0f, (nMax - nMin) / 2.0f};
}

} // namespace

void measureFeathers(std::vector<PlumeFeather>& feathers, const StrandSet& strands,
                     const ScalpMesh* scalp, const ScalarField& strength, float maxAngle) {
    const bool hasTriangles = scalp && !scalp->triangles().empty();
    const MeasureInput in{strands,
                          hasTriangles ? scalp : nullptr,
                          perStrandChannel(strands, "isShaft"),
                          perStrandChannel(strands, "shaftU"),
                          featherVaneNormals(strands),
                          strength,
                          maxAngle};
    parallelFor(
        0, feathers.size(),
        [&](std::size_t i) {
            measureFrame(feathers[i], in);
            measureSweptBox(feathers[i], in);
        },
        16);
}

} // namespace velloran
