/*
 * Turns strands into tube or ribbon vertices, and supplies the settings, counts and strand
 * selection that go with them. readStrandMeshSettings cleans the parameters and strandMeshSides
 * turns them into vertices per point. The caller sizes the output with strandMeshVertexCount, then
 * buildStrandMeshGeometry fills it; both rely on strandVertexCount, so the layout must change
 * there and in the writing loop together. strandMeshIndices picks a stable subset of strands,
 * independently of the geometry.
 */
#include "graph/StrandMesh.h"

#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace velloran {

namespace {

constexpr uint64_t strandsPerBlock = 64;

// A tube has one more vertex for its tip: 5 points with 4 sides give 21, while a ribbon of 5
// points gives 10. A strand under 2 points has no direction and takes no space.
uint64_t strandVertexCount(uint64_t points, int sides, bool tube) {
    if (points < 2)
        return 0;
    return points * static_cast<uint64_t>(sides) + (tube ? 1u : 0u);
}

struct RingTable {
    std::vector<float> cos;
    std::vector<float> sin;
};

RingTable ringTable(int sides) {
    RingTable table;
    for (int i = 0; i < sides; ++i) {
        // The angle is rounded in float before the double cosine and sine; computing it in double
        // would shift vertices by tiny amounts.
        const auto theta =
            static_cast<double>(static_cast<float>(i) * 6.2831855f / static_cast<float>(sides));
        table.cos.push_back(static_cast<float>(std::cos(theta)));
        table.sin.push_back(static_cast<float>(std::sin(theta)));
    }
    return table;
}

// Picks the normal the strand's frames start from: the scalp's at the root if usable, else some
// perpendicular of the first segment. Needs at least 2 points, and a scalp that went through
// strandMeshScalp, since the roots are indexed unchecked.
Vec3f referenceNormal(const StrandSet& strands, const ScalpMesh* scalp, uint64_t strand,
                      const Vec3f* p) {
    const Vec3f d = p[1] - p[0];
    Vec3f up = anyPerpendicular(d == Vec3f{} ? d : normalized(d));
    if (scalp) {
        const StrandRoot& root = strands.roots.get()[strand];
        if (scalp->isValidRoot(root)) {
            const Vec3f n = scalp->normalAt(root);
            // A normal this short gives no dependable direction, so the perpendicular stays.
            if (length(n) > 0.5f)
                up = n;
        }
    }
    return up;
}

} // namespace

StrandMeshSettings readStrandMeshSettings(const ParamSet& params) {
    StrandMeshSettings s;
    // Any text other than "ribbon" means a tube.
    s.style = params.getString("style", "tube") == "ribbon" ? 1 : 0;
    // Clamped before narrowing, so a huge number saturates instead of wrapping to an unrelated
    // int.
    s.sides = static_cast<int>(std::clamp<long long>(params.getInt("sides", 4), INT_MIN, INT_MAX));
    s.widthScale = static_cast<float>(params.getNumber("widthScale", 1.0));
    s.strandUVs = params.getBool("strandUVs", false);
    const double density = params.getNumber("density", 1.0);
    // std::clamp would let NaN through, as its comparisons are all false, so NaN is turned into
    // full density first.
    s.density = std::isnan(density) ? 1.0f : static_cast<float>(std::clamp(density, 0.0, 1.0));
    s.maxStrands = std::max<long long>(0, params.getInt("maxStrands", 0));
    return s;
}

// Fewer than 3 sides enclose no volume, so a tube asking for 1 gets 3; a ribbon has its two edges
// whatever sides says.
int strandMeshSides(const StrandMeshSettings& settings) {
    return settings.style == 1 ? 2 : std::max(3, settings.sides);
}

uint64_t strandMeshVertexCount(const StrandSet& strands, const StrandMeshSettings& settings) {
    const int sides = strandMeshSides(settings);
    const bool tube = settings.style != 1;
    uint64_t total = 0;
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        total += strandVertexCount(strands.strandPointCount(i), sides, tube);
    return total;
}

// `out` must have room for strandMeshVertexCount vertices under the same settings.
void buildStrandMeshGeometry(const StrandSet& strands, const ScalpMesh* scalp,
                             const StrandMeshSettings& settings, Vec3f* out) {
    const int sides = strandMeshSides(settings);
    const bool tube = settings.style != 1;
    const ScalpMesh* surface = strandMeshScalp(strands, scalp);
    const uint64_t count = strands.strandCount();
    // Running start of each strand's vertices, so blocks write separate ranges without locking.
    // Tubes of 4 sides with 3, 1 and 2 points take 13, 0 and 9 vertices, giving 0, 13, 13, 22.
    std::vector<uint64_t> first(count + 1, 0);
    for (uint64_t i = 0; i < count; ++i)
        first[i + 1] = first[i] + strandVertexCount(strands.strandPointCount(i), sides, tube);
    const RingTable table = tube ? ringTable(sides) : RingTable{};
    const std::vector<float>& widths = strands.widths.get();
    const uint64_t* offsets = strands.offsets.get().data();
    const uint64_t blocks = (count + strandsPerBlock - 1) / strandsPerBlock;
    parallelFor(0, blocks, [&](std::size_t block) {
        std::vector<StrandFrame> frames;
        const uint64_t end = std::min(count, (block + 1) * strandsPerBlock);
        for (uint64_t i = block * strandsPerBlock; i < end; ++i) {
            const uint64_t n = strands.strandPointCount(i);
            if (n < 2)
                continue;
            const Vec3f* p = strands.strandPoints(i);
            computeStrandFrames(p, n, referenceNormal(strands, surface, i, p), frames);
            Vec3f* v = out + first[i];
            for (uint64_t k = 0; k < n; ++k) {
                const uint64_t w = offsets[i] + k;
                const float width = w < widths.size() ? widths[w] : 1.0f;
                // Half the width, since vertices lie on both sides of the point: 0.2 scaled by 1.5
                // gives 0.15. Negative products become 0, and so does NaN, because std::max
                // returns its first argument when the comparison fails.
                const float h = 0.5f * std::max(0.0f, width * settings.widthScale);
                const StrandFrame& f = frames[k];
                if (!tube) {
                    *v++ = p[k] + h * f.binormal;
                    *v++ = p[k] - h * f.binormal;
                    continue;
                }
                for (int s = 0; s < sides; ++s) {
                    const auto si = static_cast<std::size_t>(s);
                    *v++ = p[k] + h * (table.cos[si] * f.binormal + table.sin[si] * f.normal);
                }
            }
            // After the last ring v stands on the extra slot strandVertexCount reserved for the
            // tip.
            if (tube)
                *v = p[n - 1];
        }
    });
}

// Returns ascending indices of at most maxStrands strands; a negative limit counts as 0. The
// choice follows the hashed ids, not positions, so raising the limit only adds strands.
std::vector<uint64_t> strandMeshIndices(const StrandSet& strands, int64_t maxStrands) {
    const uint64_t n = strands.strandCount();
    const auto m = static_cast<uint64_t>(std::max<int64_t>(0, maxStrands));
    std::vector<uint64_t> result;
    if (m >= n) {
        result.resize(n);
        for (uint64_t i = 0; i < n; ++i)
            result[i] = i;
        return result;
    }
    const std::vector<uint64_t>& ids = strands.ids.get();
    std::vector<std::pair<uint64_t, uint64_t>> keyed(n);
    for (uint64_t i = 0; i < n; ++i)
        keyed[i] = {hashMix(ids[i]), i};
    // Only the m smallest need to come first, so a full sort is spared. Hashes 9, 2, 7, 4 with m =
    // 2 select strands 1 and 3. Equal hashes are settled by index, which keeps the choice
    // deterministic.
    std::nth_element(keyed.begin(), keyed.begin() + static_cast<std::ptrdiff_t>(m), keyed.end());
    result.reserve(m);
    for (uint64_t k = 0; k < m; ++k)
        result.push_back(keyed[k].second);
    // nth_element leaves the chosen ones in no particular order.
    std::sort(result.begin(), result.end());
    return result;
}

// Order matters: the same sources rearranged count as different. So does a NaN widthScale, which
// is unequal even to itself.
bool sameStrandMeshSources(const std::vector<StrandMeshSource>& a,
                           const std::vector<StrandMeshSource>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].strands != b[i].strands || a[i].style != b[i].style ||
            a[i].sides != b[i].sides || !(a[i].widthScale == b[i].widthScale) ||
            a[i].strandUVs != b[i].strandUVs)
            return false;
    return true;
}

// Lets the scalp through only when there is exactly one root per strand, the condition that makes
// referenceNormal's indexing valid.
const ScalpMesh* strandMeshScalp(const StrandSet& strands, const ScalpMesh* scalp) {
    if (!scalp || scalp->triangles().empty() || strands.roots.get().size() != strands.strandCount())
        return nullptr;
    return scalp;
}

} // namespace velloran
