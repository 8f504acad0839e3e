/*
 * Joins several scalps into one mesh that records the triangle and point range of each, and cuts
 * such a mesh, refined or not, back into one mesh per piece. Cutting relies on the pieces'
 * triangles lying one after another in recorded order, in the refined mesh too. Face numbers
 * convert between a piece and the whole by adding or subtracting the piece's first triangle.
 * Shared meshes are never edited: a change of levels goes onto a copy.
 */
#include "mesh/scalpPieces.h"

#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/cutTriangleRange.h"
#include "mesh/detail/RecentCache.h"
#include "mesh/isValidMapName.h"

#include <algorithm>
#include <set>

namespace velloran {

namespace {

constexpr std::size_t kPiecesCacheSize = 3;
constexpr char kMainScalpName[] = "scalp";

// The weak pointer does not keep the scalp alive. Once the scalp is gone, lock() gives null, which
// cannot equal the non-null scalp being looked up, so a new mesh at the same address gets no stale
// answer.
struct PiecesEntry {
    std::weak_ptr<const ScalpMesh> scalp;
    ScalpPieceMap pieces;
};

detail::RecentCache<PiecesEntry>& piecesCache() {
    static detail::RecentCache<PiecesEntry>* cache =
        detail::newRegisteredCache<PiecesEntry>("scalp pieces");
    return *cache;
}

// What at least one source carries, plus the total sizes. It is gathered before copying because an
// attribute carried by one source must be filled in for all of them, or its array would not line
// up with the joined triangles or points.
struct JoinSurvey {
    bool uvs = false, rest = false, polygons = false;
    std::set<std::string> colorSets;
    std::size_t points = 0, triangles = 0;
};

template <class T>
void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

std::shared_ptr<const ScalpMesh> joinScalps(std::shared_ptr<const ScalpMesh> mainScalp,
                                            const ExtraScalps& extraScalps) {
    if (!mainScalp)
        return mainScalp;
    std::vector<std::pair<std::string, const ScalpMesh*>> sources = {
        {kMainScalpName, mainScalp.get()}};
    std::set<std::string, std::less<>> taken = {kMainScalpName};
    // The insertion comes last in the condition, so only an entry with a mesh and a valid name
    // claims that name; a null entry does not block a later one of the same name.
    for (const auto& [name, mesh] : extraScalps)
        if (mesh && isExtraScalpName(name) && taken.insert(name).second)
            sources.emplace_back(name, mesh.get());
    if (sources.size() == 1)
        return mainScalp;

    JoinSurvey survey;
    for (const auto& [name, mesh] : sources) {
        survey.uvs = survey.uvs || !mesh->cornerUvs().empty();
        survey.rest = survey.rest || !mesh->restPoints().empty();
        survey.polygons = survey.polygons || !mesh->polygons().empty();
        for (const std::string& set : mesh->colorSetNames())
            survey.colorSets.insert(set);
        survey.points += mesh->points().size();
        survey.triangles += mesh->triangles().size();
    }
    std::vector<Vec3f> points, rest;
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    std::vector<int32_t> polygons;
    std::map<std::string, std::vector<ScalpMesh::Color>> colorSets;
    points.reserve(survey.points);
    triangles.reserve(survey.triangles);
    if (survey.rest)
        rest.reserve(survey.points);
    if (survey.uvs)
        uvs.reserve(3 * survey.triangles);
    for (const std::string& set : survey.colorSets)
        colorSets[set].reserve(3 * survey.triangles);

    std::vector<ScalpPiece> pieces;
    int32_t levels = 0;
    for (const auto& [name, mesh] : sources) {
        const std::size_t T = mesh->triangles().size();
        ScalpPiece piece;
        piece.name = name;
        piece.firstTriangle = static_cast<int64_t>(triangles.size());
        piece.triangleCount = static_cast<int64_t>(T);
        piece.firstPoint = static_cast<int64_t>(points.size());
        piece.pointCount = static_cast<int64_t>(mesh->points().size());
        piece.subdivisionLevels = mesh->subdivisionLevels();
        piece.subdivisionSource = mesh->subdivisionSource();
        levels = std::max(levels, mesh->subdivisionLevels());

        // Each source's triangles index its own points, so they are shifted by the number of
        // points joined before it: after a source of 100 points, index 5 becomes 105.
        const int32_t shift = static_cast<int32_t>(piece.firstPoint);
        append(points, mesh->points());
        if (survey.rest)
            append(rest, mesh->restPoints().empty() ? mesh->points() : mesh->restPoints());
        for (const ScalpMesh::Triangle& t : mesh->triangles())
            triangles.push_back({t[0] + shift, t[1] + shift, t[2] + shift});
        if (survey.uvs) {
            if (mesh->cornerUvs().empty())
                uvs.resize(uvs.size() + 3 * T, ScalpMesh::Uv{0.0f, 0.0f});
            else
                append(uvs, mesh->cornerUvs());
        }
        for (auto& [set, colors] : colorSets) {
            const std::vector<ScalpMesh::Color>* own = mesh->colorSet(set);
            // Colours are stored per corner, three to a triangle. A set of another size would
            // shift the colours of every later source, so it is replaced by opaque black.
            if (own && own->size() == 3 * T)
                append(colors, *own);
            else
                colors.resize(colors.size() + 3 * T, ScalpMesh::Color{0.0f, 0.0f, 0.0f, 1.0f});
        }
        if (survey.polygons) {
            // The entries are triangle counts per polygon, so a source without polygons adds T
            // entries of 1.
            if (mesh->polygons().empty())
                polygons.resize(polygons.size() + T, 1);
            else
                append(polygons, mesh->polygons());
        }
        pieces.push_back(std::move(piece));
    }

    auto joined = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    if (survey.uvs)
        joined->setCornerUvs(std::move(uvs));
    for (auto& [set, colors] : colorSets)
        joined->setColorSet(set, std::move(colors));
    if (survey.rest)
        joined->setRestPoints(std::move(rest));
    if (survey.polygons)
        joined->setPolygons(std::move(polygons));
    // The joined mesh gets the highest level among the sources; each source's own level stays in
    // its ScalpPiece, from where buildScalpPieces restores it.
    if (levels > 0)
        joined->setSubdivision(levels, "the most of the groom's scalps");
    joined->setPieces(std::move(pieces));
    return joined;
}

bool isExtraScalpName(std::string_view name) {
    return name != kMainScalpName && isValidMapName(name);
}

std::string scalpPieceKey(std::string_view name) {
    std::string key = "scalp:";
    key += name;
    return key;
}

// The returned pointer owns nothing, so the caller must keep the scalp alive while using it.
const ScalpMesh* pieceSource(const ScalpMesh* scalp) {
    const ScalpMesh* source = scalp && scalp->refinedLevel() > 0 ? scalp->cage().get() : scalp;
    if (!source || source->pieces().empty())
        return nullptr;
    return source;
}

// Piece ranges are recorded in cage triangles, while a refined scalp has its own numbering. offset
// therefore walks the refined triangles, advancing by what each piece takes there: a piece refined
// to 32 triangles followed by an unrefined one of 10 gives the ranges 0 to 31 and 32 to 41.
ScalpPieceMap buildScalpPieces(const std::shared_ptr<const ScalpMesh>& scalp) {
    const ScalpMesh* base = pieceSource(scalp.get());
    if (!base)
        return {};
    const int32_t refined = scalp->refinedLevel();
    const std::size_t available = scalp->triangles().size();
    std::size_t offset = 0;
    ScalpPieceMap result;
    for (const ScalpPiece& p : base->pieces()) {
        const auto count = static_cast<std::size_t>(p.triangleCount);
        auto cage = std::make_shared<ScalpMesh>(
            cutTriangleRange(*base, static_cast<std::size_t>(p.firstTriangle), count));
        cage->setSubdivision(p.subdivisionLevels, p.subdivisionSource);
        // An override of 0 or more wins, capped at 3; -1 takes the level of the whole scalp.
        // Override 0 on a scalp refined to level 2 leads to the branch that cuts the piece's cage
        // triangles unchanged.
        const int32_t level = p.levelOverride >= 0 ? std::min(p.levelOverride, 3) : refined;

        std::shared_ptr<ScalpMesh> piece;
        std::size_t first = 0;
        if (refined <= 0) {
            piece = cage;
            first = static_cast<std::size_t>(p.firstTriangle);
        } else if (level < 1 || count == 0) {
            // Too few triangles for the recorded pieces: the pieces cut so far are dropped, so a
            // caller gets all of them or none.
            if (offset + count > available)
                return {};
            piece = std::make_shared<ScalpMesh>(cutTriangleRange(*scalp, offset, count));
            piece->setSubdivision(p.subdivisionLevels, p.subdivisionSource);
            first = offset;
            offset += count;
        } else {
            // The plan of the piece's cage tells how many triangles the piece takes up in the
            // refined scalp.
            const std::shared_ptr<const SubdivisionPlan> plan = SubdivisionPlan::of(*cage, level);
            const std::size_t n = plan->triangles.size();
            if (offset + n > available)
                return {};
            piece = std::make_shared<ScalpMesh>(cutTriangleRange(*scalp, offset, n));
            piece->setSubdivision(0, std::string());
            piece->setRefinement(level, plan->cageFaceCount, scalp->subdivisionSource());
            piece->setCage(cage);
            first = offset;
            offset += n;
        }
        // first counts triangles of the scalp passed in, not of its cage, because toPieceLocation
        // and fromPieceLocation shift faces by it.
        piece->setWhole(scalp, static_cast<int>(first));
        result.emplace(p.name, std::move(piece));
    }
    return result;
}

ScalpPieceMap scalpPieces(const std::shared_ptr<const ScalpMesh>& scalp) {
    if (!scalp || !pieceSource(scalp.get()))
        return {};
    detail::RecentCache<PiecesEntry>& cache = piecesCache();
    // Matches the scalp object, not its contents: an equal copy is cut anew.
    if (auto hit =
            cache.find([&scalp](const PiecesEntry& e) { return e.scalp.lock() == scalp; }, true))
        return std::move(hit->pieces);
    ScalpPieceMap pieces = buildScalpPieces(scalp);
    cache.insert({scalp, pieces}, kPiecesCacheSize);
    return pieces;
}

// For a piece of 50 triangles starting at 100, face 120 becomes 20, while face 150 becomes 50, one
// past the end, and so -1. The rest of the location is kept.
StrandRoot toPieceLocation(const ScalpMesh& piece, const StrandRoot& location) {
    if (!piece.isPiece() || location.face < 0)
        return location;
    StrandRoot local = location;
    local.face -= piece.pieceFirstTriangle();
    if (local.face < 0 || static_cast<std::size_t>(local.face) >= piece.triangles().size())
        local.face = -1;
    return local;
}

StrandRoot fromPieceLocation(const ScalpMesh& piece, const StrandRoot& location) {
    StrandRoot whole = location;
    // A negative face stays as it is; adding the offset could turn it into a real face of a
    // neighbouring piece.
    if (location.face >= 0)
        whole.face += piece.pieceFirstTriangle();
    return whole;
}

std::shared_ptr<const ScalpMesh> wholeScalpOf(const std::shared_ptr<const ScalpMesh>& scalp) {
    if (scalp && scalp->isPiece())
        if (std::shared_ptr<const ScalpMesh> whole = scalp->whole())
            return whole;
    return scalp;
}

// The local shared pointer ends on return, so the result stays valid only through the caller's own
// hold on the joined scalp.
const ScalpMesh* wholeScalpOf(const ScalpMesh* scalp) {
    if (scalp && scalp->isPiece())
        if (const std::shared_ptr<const ScalpMesh> whole = scalp->whole())
            return whole.get();
    return scalp;
}

std::shared_ptr<const ScalpMesh> withPieceSubdivision(std::shared_ptr<const ScalpMesh> scalp,
                                                      const std::map<std::string, int>& levels,
                                                      int commonLevel) {
    if (!scalp || scalp->pieces().empty())
        return scalp;
    std::vector<ScalpPiece> pieces = scalp->pieces();
    bool changed = false;
    for (ScalpPiece& piece : pieces) {
        const auto found = levels.find(piece.name);
        // With common level 2, a stored 2 gives -1, 5 gives 3 and -4 gives 0.
        const int32_t level = found != levels.end() && found->second != commonLevel
                                  ? std::clamp(found->second, 0, 3)
                                  : -1;
        changed = changed || level != piece.levelOverride;
        piece.levelOverride = level;
    }
    // Returning the same object keeps its cached pieces usable, since scalpPieces looks them up by
    // object.
    if (!changed)
        return scalp;
    auto copy = std::make_shared<ScalpMesh>(*scalp);
    copy->setPieces(std::move(pieces));
    return copy;
}

} // namespace velloran
