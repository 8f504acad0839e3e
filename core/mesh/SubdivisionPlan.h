#pragma once

#include "mesh/LevelTopology.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velloran {

class ScalpMesh;
struct ScalpPiece;
class SubdivisionPlan;

// One scalp piece inside a per-piece plan: its ranges in the cage and in the refined mesh.
struct PlanPiece {
    uint64_t cageTriangleOffset = 0;
    uint64_t cageTriangleCount = 0;
    uint64_t cagePointOffset = 0;
    uint64_t cagePointCount = 0;
    uint64_t refinedTriangleOffset = 0;
    uint64_t refinedTriangleCount = 0;
    uint64_t refinedPointOffset = 0;
    uint64_t refinedPointCount = 0;
    std::shared_ptr<const SubdivisionPlan> subPlan; // null: the piece is not refined
};

// Everything about the Catmull-Clark refinement of a scalp cage that depends on its
// connectivity only, so one plan serves every pose of the cage. Immutable once built and shared
// by shared pointer to const. A uniform plan fills every field but `pieces`; a per-piece plan
// fills only the counts, `triangles`, `cornerUvs` and `pieces`, and works through its pieces.
class SubdivisionPlan {
public:
    int32_t levels = 0;
    uint64_t cagePointCount = 0;
    uint64_t cageFaceCount = 0;
    uint64_t refinedPointCount = 0;
    std::vector<int32_t> cornerFaceVertex;    // per cage triangle corner
    std::vector<int32_t> faceTriangleOffsets; // cage faces + 1
    std::vector<int32_t> faceTriangles;       // cage triangles grouped by face, ascending
    std::vector<LevelTopology> topologies;    // entry i: the mesh step i + 1 refines
    std::vector<LevelTopology> uvTopologies;  // empty without corner UVs
    std::vector<int32_t> faceVertexCorner;    // per cage face-vertex: 3 x triangle + corner
    std::vector<int32_t> cageFaceOffsets;
    std::vector<std::array<int32_t, 3>> triangles; // refined: triangles 2q, 2q + 1 of quad q
    std::vector<std::array<float, 2>> cornerUvs;   // per refined triangle corner, or empty
    std::vector<PlanPiece> pieces;

    // The shared plan of the scalp's topology, UVs, polygons and pieces at `levels`, from a
    // cache of the 8 most recently used plans; built outside the cache lock on a miss.
    // Throws what build throws.
    static std::shared_ptr<const SubdivisionPlan> of(const ScalpMesh& scalp, int levels);
    // The uncached plan; a per-piece plan when the scalp's pieces ask for other levels.
    // Throws std::invalid_argument "SubdivisionPlan: levels must be 1 to 3" before any work.
    static std::shared_ptr<const SubdivisionPlan> build(const ScalpMesh& scalp, int levels);
    // The plan of a scalp whose pieces are refined at `pieceLevels` (one level 0 to 3 per piece).
    static std::shared_ptr<const SubdivisionPlan>
    buildPerPiece(const ScalpMesh& scalp, int levels, std::span<const int32_t> pieceLevels);

    // The refined points. Throws std::invalid_argument "SubdivisionPlan: the points are not
    // the cage's" unless there are exactly cagePointCount points.
    std::vector<Vec3f> refinePoints(std::span<const Vec3f> points) const;
    // Per-vertex values (components consecutive per vertex) interpolated linearly: cage values
    // kept, edge midpoints, face means. Throws std::invalid_argument "SubdivisionPlan: the
    // values are not the cage's vertices'" unless components > 0 and there are components x
    // cagePointCount values.
    std::vector<float> refineValues(std::span<const float> values, int components) const;
    // Per-corner RGBA values interpolated linearly inside each face, one per refined triangle
    // corner. Requires one value per cage triangle corner.
    std::vector<std::array<float, 4>>
    refineCornerColors(std::span<const std::array<float, 4>> colors) const;
    // The refined mesh of `cage`, with UVs, the colour sets of full length and rest points, and
    // its refinement recorded. Throws std::invalid_argument "SubdivisionPlan: not this plan's
    // cage" unless the cage has cagePointCount points.
    ScalpMesh refineMesh(const ScalpMesh& cage) const;

    // A cage location on the refined mesh, and back; (-1, 0, 0) for a location that cannot be
    // mapped. The two are inverse up to clamping and rounding.
    StrandRoot refinedLocation(const StrandRoot& location) const;
    StrandRoot baseLocation(const StrandRoot& location) const;

    // The piece whose cage (refined) triangle range holds the triangle, or null.
    const PlanPiece* pieceOfCageTriangle(int triangle) const;
    const PlanPiece* pieceOfRefinedTriangle(int triangle) const;
};

// Per piece of the scalp, its level (the piece's own override capped at 3, else `levels`);
// empty when the scalp has no pieces or every piece follows `levels`.
std::vector<int32_t> pieceLevels(const ScalpMesh& scalp, int levels);

// The piece alone: its points, its triangles re-based, their UVs, and the scalp's polygons when
// whole polygons make up the piece. Throws what the ScalpMesh constructor and setters throw.
ScalpMesh pieceMesh(const ScalpMesh& scalp, const ScalpPiece& piece);

} // namespace velloran
