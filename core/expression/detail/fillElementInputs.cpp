/*
 * Fills the variable slots and strand references an expression reads for one strand, and finds the
 * longest strand of a set. fillStrandInputs writes the cheap values every time and the costlier
 * groups only when the reads ask for them, so slots of unrequested groups keep their former
 * content. The scalp group comes first because the lift is computed from the normal it stores. The
 * longest length is passed in, as it belongs to the whole set and not to one strand.
 */
#include "expression/detail/fillElementInputs.h"

#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <vector>

namespace velloran::detail {

namespace {

// Positions in expressionVariableNames, to be kept in step with that array. A vector is named by
// its first slot: X = 2 covers slots 2, 3 and 4.
enum Variable {
    U = 0,
    X = 2,
    NX = 5,
    Rand = 8,
    Index = 9,
    Length = 10,
    Longest = 11,
    Reach = 12,
    Straightness = 13,
    Lift = 14,
    TipX = 15,
    PX = 20,
    Frame = 24,
    Time = 25,
    Id = 26,
    FaceId = 27,
    PrefX = 28,
};

void store(float* variables, int first, const Vec3f& value) {
    variables[first] = value.x;
    variables[first + 1] = value.y;
    variables[first + 2] = value.z;
}

// Blocks of a fixed size keep the work split independent of the thread count.
constexpr std::uint64_t longestBlock = 4096;

} // namespace

void fillScalpInputs(float* variables, const StrandRoot& root, const ScalpMesh* scalp,
                     const Vec3f& fallback, bool rest) {
    const bool valid =
        scalp && root.face >= 0 && static_cast<std::size_t>(root.face) < scalp->triangles().size();
    Vec3f position = fallback;
    Vec3f normal{0.0f, 1.0f, 0.0f};
    ScalpMesh::Uv uv{0.0f, 0.0f};
    if (valid) {
        position = scalp->positionAt(root);
        normal = scalp->normalAt(root);
        uv = scalp->uvAt(root);
    }
    variables[U] = uv[0];
    variables[U + 1] = uv[1];
    store(variables, X, position);
    store(variables, NX, normal);
    if (rest)
        store(variables, PrefX, valid ? scalp->restPositionAt(root, position) : fallback);
}

void fillStrandInputs(ExpressionInputs& inputs, const StrandSet& strands, std::uint64_t strand,
                      const ScalpMesh* scalp, const VariableReads& reads, float time, float frame,
                      float longest) {
    float* v = inputs.variables;
    const std::uint64_t count = strands.strandCount();
    const bool exists = strand < count;
    const std::uint64_t first = exists ? strands.offsets.get()[strand] : 0;
    const std::uint64_t n = exists ? strands.strandPointCount(strand) : 0;
    // Null for a strand without points, so every read of a point below depends on n > 0.
    const Vec3f* points = n > 0 ? strands.points.get().data() + first : nullptr;
    const Vec3f root = n > 0 ? points[0] : Vec3f{};
    const std::vector<StrandRoot>& roots = strands.roots.get();
    // The roots may be fewer than the strands; a strand past their end has no location and gets
    // faceId -1.
    const StrandRoot* location = strand < roots.size() ? &roots[strand] : nullptr;

    if (reads.scalp || reads.restPosition)
        fillScalpInputs(v, location ? *location : StrandRoot{}, scalp, root, reads.restPosition);
    if (reads.maps)
        inputs.root = location;
    const std::uint64_t id = exists ? strands.ids.get()[strand] : 0;
    // Hashed from the id and not from the position in the set, so a strand keeps its value when
    // its index changes but its id does not.
    v[Rand] = unitFloat(hashCombine(id, std::uint64_t{59297}));
    // Spreads the strands over 0 to 1: strand 2 of 5 gives 2 / 4 = 0.5. A single strand gives 0,
    // which avoids dividing by 0.
    v[Index] =
        count >= 2
            ? static_cast<float>(static_cast<double>(strand) / static_cast<double>(count - 1))
            : 0.0f;
    // A float holds every integer of 24 bits exactly; larger ids keep their low 24 bits, so
    // 16777217 reads as 1.
    v[Id] = static_cast<float>(id & 0xFFFFFFu);
    v[FaceId] = location ? static_cast<float>(location->face) : -1.0f;
    if (reads.time) {
        v[Frame] = frame;
        v[Time] = time;
    }
    inputs.strands = &strands;
    inputs.strandIndex = strand;
    inputs.pointIndex = first;

    if (reads.shape) {
        // Without points, the length, reach, straightness, lift and tip slots are left as they
        // were; only longest is still written.
        if (n > 0) {
            const Vec3f tip = points[n - 1];
            const float length = polylineLength(points, n);
            const float reach = velloran::length(tip - root);
            v[Length] = length;
            v[Reach] = reach;
            // A reach of 3 on a length of 4 gives 0.75. A strand of almost no length counts as
            // straight.
            v[Straightness] = length > 1e-8f ? reach / length : 1.0f;
            const Vec3f normal{v[NX], v[NX + 1], v[NX + 2]};
            const float normalLength = velloran::length(normal);
            // The cosine of the angle between the root-to-tip line and the normal: 1 along the
            // normal, 0 across it, -1 against it. Dividing by the normal's length means it need
            // not be a unit vector.
            v[Lift] = reach > 1e-8f && normalLength > 0.0f
                          ? dot(tip - root, normal) / normalLength / reach
                          : 0.0f;
            store(v, TipX, tip);
        }
        v[Longest] = longest;
    }
    if (reads.pointVariables && n > 0)
        store(v, PX, root);
}

float longestStrandLength(const StrandSet& strands) {
    const std::vector<float>* preview = strands.strandChannel("_preview");
    const std::uint64_t count = strands.strandCount();
    // Rounded up, so 10000 strands make 3 blocks, the last of 1808 strands; an empty set makes
    // none.
    const std::uint64_t blocks = (count + longestBlock - 1) / longestBlock;
    std::vector<float> longestOfBlock(blocks, 0.0f);
    // Each block writes just its own element, so the threads need no lock, and the maxima are
    // merged after the loop.
    parallelFor(0, blocks, [&](std::size_t b) {
        const std::uint64_t end = std::min(count, (b + 1) * longestBlock);
        float longest = 0.0f;
        for (std::uint64_t i = b * longestBlock; i < end; ++i) {
            // The negated >= is needed for NaN: every ordered comparison with it is false, so a
            // plain < 0.5f would let it count.
            if (preview && i < preview->size() && !((*preview)[i] >= 0.5f))
                continue;
            longest = std::max(
                longest, polylineLength(strands.strandPoints(i), strands.strandPointCount(i)));
        }
        longestOfBlock[b] = longest;
    });
    float longest = 0.0f;
    for (const float value : longestOfBlock)
        longest = std::max(longest, value);
    return longest;
}

} // namespace velloran::detail
