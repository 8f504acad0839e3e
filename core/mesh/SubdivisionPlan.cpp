/*
 * Builds the connectivity of a refined scalp and caches it under a hash of everything it depends
 * on except point positions. `of` looks in the cache and calls `build`, which either refines the
 * whole cage level by level or, when pieces want different levels, hands over to `buildPerPiece`,
 * which calls `build` again for each refined piece and joins the results. The numbering set here,
 * child quad q giving triangles 2q and 2q + 1, is also what the location maps and the UV corners
 * rely on.
 */
#include "mesh/SubdivisionPlan.h"

#include "mesh/ScalpMesh.h"
#include "mesh/cagePolygons.h"
#include "mesh/catmullClarkStep.h"
#include "mesh/detail/RecentCache.h"
#include "mesh/detail/polygonsInRange.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

constexpr std::size_t kPlanCacheSize = 8;

void checkLevels(int levels) {
    if (levels < 1 || levels > 3)
        throw std::invalid_argument("SubdivisionPlan: levels must be 1 to 3");
}

// Every index of a refined mesh, triangle numbers of refined locations included, is a signed
// 32-bit number: refuse a refinement whose points or triangles would not fit.
void checkRefinedSize(uint64_t points, uint64_t triangles) {
    constexpr uint64_t limit = std::numeric_limits<int32_t>::max();
    // Dividing by 3 keeps triangle corner numbers (3 x triangle + corner) within 32 bits as well,
    // which allows 715827882 triangles.
    if (points > limit || triangles > limit / 3)
        throw std::length_error("SubdivisionPlan: the refined mesh is too large");
}

// A uniform refinement has one quad per face-vertex of its last level, each level multiplying
// the face-vertices by 4, and fewer than V + 2 x quads points.
void checkUniformSize(uint64_t points, uint64_t cageFaceVertices, int levels) {
    uint64_t quads = cageFaceVertices;
    // The loop starts at 1 because the first level already gives one quad per cage face-vertex. It
    // stops multiplying past 2^40, far over the limit, so the product cannot wrap round and slip
    // under it.
    for (int i = 1; i < levels && quads < (uint64_t{1} << 40); ++i)
        quads *= 4;
    checkRefinedSize(points + 2 * quads, 2 * quads);
}

struct PlanEntry {
    uint64_t key = 0;
    std::shared_ptr<const SubdivisionPlan> plan;
};

detail::RecentCache<PlanEntry>& planCache() {
    // A function-local static is initialised once even when several threads arrive together, so
    // they share one cache.
    static detail::RecentCache<PlanEntry>* cache =
        detail::newRegisteredCache<PlanEntry>("subdivision plans");
    return *cache;
}

// `of` compares nothing but this key, so whatever a plan's content depends on has to be mixed in
// here. Of the points only the number counts, which lets every pose of a cage find the same plan.
uint64_t planKey(const ScalpMesh& scalp, int levels) {
    uint64_t key = 0x043a2d02f8c8f697ull;
    key = hashCombine(key, scalp.triangleHash());
    key = hashCombine(key, scalp.polygonsHash());
    key = hashCombine(key, scalp.uvHash());
    key = hashCombine(key, static_cast<uint64_t>(scalp.points().size()));
    key = hashCombine(key, static_cast<uint64_t>(static_cast<int64_t>(levels)));
    if (scalp.piecesHash() != 0)
        key = hashCombine(key, scalp.piecesHash());
    return key;
}

// The cage face holding face-vertex k: the last face whose first face-vertex is not above k.
std::size_t faceOfFaceVertex(const std::vector<int32_t>& faceOffsets, int32_t k) {
    // With offsets {0, 4, 7}, k = 4 finds the 7 at index 2 and gives face 1, while k = 3 finds the
    // 4 and gives face 0.
    return static_cast<std::size_t>(std::upper_bound(faceOffsets.begin(), faceOffsets.end(), k) -
                                    faceOffsets.begin() - 1);
}

// Cage triangles grouped by face, ascending within a face (a counting sort).
void groupTrianglesByFace(SubdivisionPlan& plan) {
    // Needs `cornerFaceVertex` and `cageFaceOffsets` filled. A triangle lies in a single face, so
    // its first corner is enough to find it.
    const std::size_t T = plan.cornerFaceVertex.size() / 3;
    const std::size_t F = plan.cageFaceOffsets.size() - 1;
    // Faces come in triangle order, so a walk finds each triangle's face; the search only
    // serves an order that steps back.
    std::vector<int32_t> faceOf(T);
    std::size_t f = 0;
    for (std::size_t t = 0; t < T; ++t) {
        const int32_t k = plan.cornerFaceVertex[3 * t];
        // After this step back and the walk forward, offsets[f] <= k < offsets[f + 1] holds. The
        // walk passes over empty faces too.
        if (k < plan.cageFaceOffsets[f])
            f = faceOfFaceVertex(plan.cageFaceOffsets, k);
        while (plan.cageFaceOffsets[f + 1] <= k)
            ++f;
        faceOf[t] = static_cast<int32_t>(f);
    }
    plan.faceTriangleOffsets.assign(F + 1, 0);
    // Each count goes one slot late so that the running sum turns counts into starts: triangles in
    // faces 0, 0, 1 count as {0, 2, 1} and sum to {0, 2, 3}.
    for (const int32_t f : faceOf)
        ++plan.faceTriangleOffsets[f + 1];
    for (std::size_t f = 0; f < F; ++f)
        plan.faceTriangleOffsets[f + 1] += plan.faceTriangleOffsets[f];
    plan.faceTriangles.resize(T);
    // A copy of the starts, since each write advances its face's cursor while the offsets must
    // stay as they are. Taking triangles in rising order keeps them ascending within a face.
    std::vector<int32_t> cursor(plan.faceTriangleOffsets.begin(),
                                plan.faceTriangleOffsets.end() - 1);
    for (std::size_t t = 0; t < T; ++t)
        plan.faceTriangles[cursor[faceOf[t]]++] = static_cast<int32_t>(t);
}

// Calls body(q, quad) for every child quad q of the last level, in parallel.
template <class Body>
void forEachFinalQuad(const LevelTopology& last, const Body& body) {
    // Child quads are numbered by the face-vertex they grow from, so q is different for each call.
    // Bodies run at the same time and may write only to slots derived from their own q.
    parallelFor(
        0, last.polygons.faceCount(),
        [&](std::size_t f) {
            for (int32_t k = last.polygons.offsets[f]; k < last.polygons.offsets[f + 1]; ++k)
                body(static_cast<std::size_t>(k), last.childQuad(f, k));
        },
        1024);
}

void buildUvLevels(SubdivisionPlan& plan, const std::vector<std::array<float, 2>>& cornerUvs) {
    // UVs are refined as a mesh of their own, with its own vertex count, because one point can
    // carry several UVs. Needs `topologies` and `triangles` filled already: the first gives the
    // cage faces, the second the output size.
    UvCage cage =
        uvCagePolygons(plan.topologies.front().polygons, plan.faceVertexCorner, cornerUvs);
    PolygonMesh mesh = std::move(cage.polygons);
    std::vector<std::array<float, 2>> values = std::move(cage.values);
    for (int level = 0; level < plan.levels; ++level) {
        LevelTopology topo =
            LevelTopology::build(std::move(mesh), static_cast<int32_t>(values.size()));
        // Values are refined with this level's topology before it is moved into the plan, and they
        // become the vertices of the next level.
        values = catmullClarkStep(topo, values);
        if (level + 1 < plan.levels)
            mesh = topo.refinedPolygons();
        plan.uvTopologies.push_back(std::move(topo));
    }
    plan.cornerUvs.resize(3 * plan.triangles.size());
    forEachFinalQuad(plan.uvTopologies.back(), [&](std::size_t q, const std::array<int32_t, 4>& u) {
        // Six corners per quad, in the split (0, 1, 2), (0, 2, 3) that `build` uses for the
        // triangles. The two have to change together, or UVs land on the wrong corners.
        std::array<float, 2>* out = &plan.cornerUvs[6 * q];
        out[0] = values[u[0]];
        out[1] = values[u[1]];
        out[2] = values[u[2]];
        out[3] = values[u[0]];
        out[4] = values[u[2]];
        out[5] = values[u[3]];
    });
}

} // namespace

std::shared_ptr<const SubdivisionPlan> SubdivisionPlan::of(const ScalpMesh& scalp, int levels) {
    checkLevels(levels);
    detail::RecentCache<PlanEntry>& cache = planCache();
    const uint64_t key = planKey(scalp, levels);
    if (auto hit = cache.find([key](const PlanEntry& e) { return e.key == key; }, true))
        return hit->plan;
    // Threads that miss at the same moment may each build the plan; the results are equal, so this
    // costs only time. Plans are shared pointers, so one dropped from the cache lives on for its
    // holders.
    std::shared_ptr<const SubdivisionPlan> plan = build(scalp, levels);
    cache.insert({key, plan}, kPlanCacheSize);
    return plan;
}

std::shared_ptr<const SubdivisionPlan> SubdivisionPlan::build(const ScalpMesh& scalp, int levels) {
    checkLevels(levels);
    // An empty list means no piece departs from `levels`, and the scalp is then refined as one
    // mesh even if it has pieces.
    if (const std::vector<int32_t> perPiece = pieceLevels(scalp, levels); !perPiece.empty())
        return buildPerPiece(scalp, levels, perPiece);
    // Three per triangle is an upper bound on the face-vertices, since merging triangles into
    // polygons only removes some. A cube of 8 points and 12 triangles at level 2 is checked as 144
    // quads and 296 points, though it makes 96 quads and 98 points. This comes before the
    // narrowing to 32 bits below.
    checkUniformSize(scalp.points().size(), 3 * scalp.triangles().size(), levels);

    auto plan = std::make_shared<SubdivisionPlan>();
    plan->levels = levels;
    plan->cagePointCount = scalp.points().size();
    PolygonMesh mesh = cagePolygons(scalp.triangles(), scalp.polygons(), plan->cornerFaceVertex,
                                    plan->faceVertexCorner);
    plan->cageFaceCount = mesh.faceCount();
    // Copied now because the loop below moves `mesh` away, and the grouping that follows reads
    // these offsets.
    plan->cageFaceOffsets = mesh.offsets;
    groupTrianglesByFace(*plan);

    int32_t vertexCount = static_cast<int32_t>(scalp.points().size());
    for (int level = 0; level < levels; ++level) {
        LevelTopology topo = LevelTopology::build(std::move(mesh), vertexCount);
        vertexCount = topo.refinedVertexCount();
        // Skipped on the last level, whose child quads are read straight from its topology below.
        if (level + 1 < levels)
            mesh = topo.refinedPolygons();
        plan->topologies.push_back(std::move(topo));
    }
    plan->refinedPointCount = static_cast<uint64_t>(vertexCount);

    const LevelTopology& last = plan->topologies.back();
    plan->triangles.resize(2 * last.polygons.faceVertexCount());
    // The diagonal runs from corner 0, the cage-side corner of the child quad, to corner 2.
    // `refinedLocation` and `baseLocation` assume this same split.
    forEachFinalQuad(last, [&](std::size_t q, const std::array<int32_t, 4>& p) {
        plan->triangles[2 * q] = {p[0], p[1], p[2]};
        plan->triangles[2 * q + 1] = {p[0], p[2], p[3]};
    });

    if (!scalp.cornerUvs().empty())
        buildUvLevels(*plan, scalp.cornerUvs());
    return plan;
}

std::shared_ptr<const SubdivisionPlan>
SubdivisionPlan::buildPerPiece(const ScalpMesh& scalp, int levels,
                               std::span<const int32_t> pieceLevels) {
    // Refined pieces are laid one after another in piece order, so each record's offsets are the
    // totals reached before it. `levels` keeps the general level; a refined piece's own level is
    // in its sub-plan.
    auto plan = std::make_shared<SubdivisionPlan>();
    plan->levels = levels;
    plan->cagePointCount = scalp.points().size();
    const std::vector<ScalpPiece>& pieces = scalp.pieces();
    const bool withUvs = !scalp.cornerUvs().empty();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const ScalpPiece& piece = pieces[i];
        PlanPiece record;
        record.cageTriangleOffset = static_cast<uint64_t>(piece.firstTriangle);
        record.cageTriangleCount = static_cast<uint64_t>(piece.triangleCount);
        record.cagePointOffset = static_cast<uint64_t>(piece.firstPoint);
        record.cagePointCount = static_cast<uint64_t>(piece.pointCount);
        record.refinedTriangleOffset = plan->triangles.size();
        record.refinedPointOffset = plan->refinedPointCount;
        const ScalpMesh mesh = pieceMesh(scalp, piece);
        const int level = i < pieceLevels.size() ? pieceLevels[i] : 0;

        // These start at the piece as it is, which is what level 0 keeps, and are redirected to
        // the sub-plan when there is one. They point into `mesh` or the sub-plan, so they hold for
        // this round of the loop only.
        const std::vector<std::array<int32_t, 3>>* triangles = &mesh.triangles();
        const std::vector<std::array<float, 2>>* uvs = &mesh.cornerUvs();
        uint64_t pointCount = mesh.points().size();
        uint64_t faceCount =
            mesh.polygons().empty() ? mesh.triangles().size() : mesh.polygons().size();
        if (level > 0 && !mesh.triangles().empty()) {
            record.subPlan = build(mesh, level);
            triangles = &record.subPlan->triangles;
            uvs = &record.subPlan->cornerUvs;
            pointCount = record.subPlan->refinedPointCount;
            faceCount = record.subPlan->cageFaceCount;
        }
        // `build` checked the piece alone; this checks the running total, and must come before the
        // offset is narrowed to 32 bits.
        checkRefinedSize(record.refinedPointOffset + pointCount,
                         plan->triangles.size() + triangles->size());
        const int32_t shift = static_cast<int32_t>(record.refinedPointOffset);
        // Sub-plan indices start at 0. After a piece of 98 refined points, triangle {0, 1, 2} of
        // the next becomes {98, 99, 100}.
        for (const std::array<int32_t, 3>& t : *triangles)
            plan->triangles.push_back({t[0] + shift, t[1] + shift, t[2] + shift});
        record.refinedTriangleCount = triangles->size();
        if (withUvs)
            plan->cornerUvs.insert(plan->cornerUvs.end(), uvs->begin(), uvs->end());
        record.refinedPointCount = pointCount;
        plan->refinedPointCount += pointCount;
        plan->cageFaceCount += faceCount;
        plan->pieces.push_back(std::move(record));
    }
    return plan;
}

const PlanPiece* SubdivisionPlan::pieceOfCageTriangle(int triangle) const {
    if (triangle < 0)
        return nullptr;
    const uint64_t t = static_cast<uint64_t>(triangle);
    // Comparing the difference with the count avoids adding offset and count. The first test keeps
    // the unsigned difference from wrapping, and a piece without triangles matches nothing.
    for (const PlanPiece& piece : pieces)
        if (t >= piece.cageTriangleOffset && t - piece.cageTriangleOffset < piece.cageTriangleCount)
            return &piece;
    return nullptr;
}

const PlanPiece* SubdivisionPlan::pieceOfRefinedTriangle(int triangle) const {
    if (triangle < 0)
        return nullptr;
    const uint64_t t = static_cast<uint64_t>(triangle);
    // Ranges here follow the refined sizes, so a triangle number generally falls in a different
    // piece than it would on the cage.
    for (const PlanPiece& piece : pieces)
        if (t >= piece.refinedTriangleOffset &&
            t - piece.refinedTriangleOffset < piece.refinedTriangleCount)
            return &piece;
    return nullptr;
}

std::vector<int32_t> pieceLevels(const ScalpMesh& scalp, int levels) {
    const std::vector<ScalpPiece>& pieces = scalp.pieces();
    std::vector<int32_t> result;
    result.reserve(pieces.size());
    bool differs = false;
    for (const ScalpPiece& piece : pieces) {
        // A negative override follows `levels`, while 0 leaves the piece unrefined. At `levels` 2,
        // overrides {-1, 5, 0} give {2, 3, 0}, and {-1, 2} give an empty result because both
        // pieces end at 2.
        const int32_t level = piece.levelOverride < 0 ? levels : std::min(piece.levelOverride, 3);
        differs = differs || level != levels;
        result.push_back(level);
    }
    if (!differs)
        result.clear();
    return result;
}

ScalpMesh pieceMesh(const ScalpMesh& scalp, const ScalpPiece& piece) {
    // The piece's ranges must lie inside the scalp's lists, and its triangles may use only its own
    // points, or the re-based indices would fall outside the piece.
    const auto firstPoint = static_cast<std::size_t>(piece.firstPoint);
    const auto pointCount = static_cast<std::size_t>(piece.pointCount);
    const auto firstTriangle = static_cast<std::size_t>(piece.firstTriangle);
    const auto triangleCount = static_cast<std::size_t>(piece.triangleCount);
    const std::vector<Vec3f>& points = scalp.points();
    std::vector<Vec3f> piecePoints(points.begin() + static_cast<std::ptrdiff_t>(firstPoint),
                                   points.begin() +
                                       static_cast<std::ptrdiff_t>(firstPoint + pointCount));
    std::vector<std::array<int32_t, 3>> triangles(triangleCount);
    const int32_t shift = static_cast<int32_t>(firstPoint);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const std::array<int32_t, 3>& tri = scalp.triangles()[firstTriangle + t];
        // With a first point of 98, triangle {98, 100, 99} becomes {0, 2, 1}.
        triangles[t] = {tri[0] - shift, tri[1] - shift, tri[2] - shift};
    }
    ScalpMesh mesh(std::move(piecePoints), std::move(triangles));
    if (!scalp.cornerUvs().empty()) {
        // UVs are stored three per triangle, so both ends of the range are scaled by 3.
        const auto uvs = scalp.cornerUvs().begin() + static_cast<std::ptrdiff_t>(3 * firstTriangle);
        mesh.setCornerUvs({uvs, uvs + static_cast<std::ptrdiff_t>(3 * triangleCount)});
    }
    if (!scalp.polygons().empty())
        mesh.setPolygons(detail::polygonsInRange(scalp.polygons(), firstTriangle, triangleCount));
    return mesh;
}

} // namespace velloran
