#pragma once

#include "mesh/SurfacePoint.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

// One named source mesh inside a joined scalp: its consecutive triangles and points.
struct ScalpPiece {
    std::string name;
    int64_t firstTriangle = 0;
    int64_t triangleCount = 0;
    int64_t firstPoint = 0;
    int64_t pointCount = 0;
    int32_t subdivisionLevels = 0;
    std::string subdivisionSource;
    int32_t levelOverride = -1; // -1: none
};

// The triangle mesh hair grows from. Built once by one owner (constructor, then setters), then
// shared read-only as std::shared_ptr<const ScalpMesh>; every const member may run on any thread.
// Points and triangles never change: an animated scalp is a new mesh per frame (withPoints).
class ScalpMesh {
public:
    using Triangle = std::array<int32_t, 3>;
    using Uv = std::array<float, 2>;
    using Color = std::array<float, 4>;

    struct BvhTree;   // tree structure, shared between meshes of one topology
    struct FittedBvh; // a tree with boxes for one mesh's positions
    struct LazyBvh;   // the per-mesh holder of the lazily built trees

    // An empty mesh: no points, no triangles, every hash and key 0, no tree holder.
    ScalpMesh();
    // Takes the points and triangles over and derives normals, areas, hashes and keys.
    // Throws std::out_of_range "ScalpMesh: triangle index out of range".
    ScalpMesh(std::vector<Vec3f> points, std::vector<Triangle> triangles);

    // The mesh of the next frame: these positions, every attribute of this mesh; its first
    // query refits this mesh's tree when one exists. Throws std::invalid_argument when the point
    // count differs.
    ScalpMesh withPoints(std::vector<Vec3f> points) const;

    // Setters for the owner, before the mesh is shared. Each throws std::invalid_argument on a
    // wrong size or value and then leaves the mesh unchanged.
    void setCornerUvs(std::vector<Uv> uvs); // empty, or 3 per triangle
    void setColorSet(const std::string& name, std::vector<Color> colors); // 3 per triangle
    void removeColorSet(const std::string& name);
    void setRestPoints(std::vector<Vec3f> restPoints); // empty, or one per point
    // Triangle counts of the source polygons, 0 or more, adding up to the triangle count. Leaves
    // the keys unchanged.
    void setPolygons(std::vector<int32_t> polygons);
    // A negative level is stored as 0.
    void setSubdivision(int levels, std::string source);
    // Consecutive pieces covering every triangle and point.
    void setPieces(std::vector<ScalpPiece> pieces);
    // Refinement records of a subdivided or cut scalp; in no key.
    void setRefinement(int level, uint64_t planFaceCount, std::string source);
    void setCage(std::shared_ptr<const ScalpMesh> cage);
    // Marks this mesh as a piece of `whole` starting at its triangle `firstTriangle`; a null
    // whole makes it no piece.
    void setWhole(const std::shared_ptr<const ScalpMesh>& whole, int firstTriangle);

    const std::vector<Vec3f>& points() const { return points_; }
    const std::vector<Triangle>& triangles() const { return triangles_; }
    const std::vector<Vec3f>& normals() const { return normals_; }
    const std::vector<float>& triangleAreas() const { return triangleAreas_; }
    float totalArea() const { return totalArea_; }
    const std::vector<Uv>& cornerUvs() const { return cornerUvs_; }
    const std::vector<Vec3f>& restPoints() const { return restPoints_; }
    float restTotalArea() const { return restTotalArea_; }
    const std::vector<int32_t>& polygons() const { return polygons_; }
    int32_t subdivisionLevels() const { return subdivisionLevels_; }
    const std::string& subdivisionSource() const { return subdivisionSource_; }
    int32_t refinedLevel() const { return refinedLevel_; }
    uint64_t planFaceCount() const { return planFaceCount_; }
    const std::shared_ptr<const ScalpMesh>& cage() const { return cage_; }
    bool isPiece() const { return isPiece_; }
    int32_t pieceFirstTriangle() const { return pieceFirstTriangle_; }
    // The joined scalp this piece was cut from; null when there is none or it is gone.
    std::shared_ptr<const ScalpMesh> whole() const { return whole_.lock(); }

    // Key of everything that affects evaluation: surface, colour sets, subdivision.
    uint64_t contentKey() const { return contentKey_; }
    // Key of geometry, UVs, rest pose and pieces.
    uint64_t surfaceKey() const { return surfaceKey_; }
    uint64_t geometryHash() const { return geometryHash_; }
    uint64_t triangleHash() const { return triangleHash_; }
    uint64_t uvHash() const { return uvHash_; }
    uint64_t restHash() const { return restHash_; }
    uint64_t polygonsHash() const { return polygonsHash_; }
    uint64_t piecesHash() const { return piecesHash_; }
    // Key of the rest pose: the same for every frame made with withPoints.
    uint64_t restPoseKey() const;
    // The rest-pose key with the colour sets.
    uint64_t restContentKey() const;
    // Hash of point count, triangle count and indices, never 0; stored in groom files.
    uint64_t topologyHash() const;
    // Whether the two meshes differ at most in their point positions.
    bool sameTopology(const ScalpMesh& other) const;

    // `restTotalArea` with rest points, else `totalArea`.
    float restSurfaceArea() const;
    // Sum in double of the rest areas, or of the current ones without rest points.
    double restArea() const;
    // The rest area of one triangle, or its current area without rest points; 0 for an index
    // outside the triangles.
    float restTriangleArea(int32_t triangle) const;

    // The set's corner colours, or null.
    const std::vector<Color>* colorSet(const std::string& name) const;
    bool hasColorSet(const std::string& name) const;
    // Names in ascending byte order.
    std::vector<std::string> colorSetNames() const;
    // The stored hash, or the hash an empty set of that name would have.
    uint64_t colorSetHash(const std::string& name) const;

    // The pieces, or an empty list.
    const std::vector<ScalpPiece>& pieces() const;
    // The first piece of that name, or null.
    const ScalpPiece* piece(const std::string& name) const;
    // Whether the location's triangle exists.
    bool isValidRoot(const StrandRoot& root) const;

    // Values at a location: the barycentric blend (1 - u - v) * X[a] + u * X[b] + v * X[c].
    // positionAt and normalAt expect an existing triangle and give (0, 0, 0) otherwise.
    Vec3f positionAt(const StrandRoot& root) const;
    Vec3f normalAt(const StrandRoot& root) const; // normalised blend of the vertex normals
    Vec3f restPositionAt(const StrandRoot& root, const Vec3f& fallback) const;
    Uv uvAt(const StrandRoot& root) const;                                // (0, 0) without UVs
    Color colorAt(const std::string& name, const StrandRoot& root) const; // 0s without the set

    // The closest surface point strictly nearer than maxDistance (larger than about 1.8e19,
    // +inf or NaN: no limit; negative: its magnitude). `distance` receives its distance, or when
    // nothing was found a lower bound that is at least maxDistance (+inf without triangles).
    SurfacePoint closestPoint(const Vec3f& p, float maxDistance, float* distance) const;
    SurfacePoint closestPoint(const Vec3f& p, float maxDistance) const;
    // Whether origin + t * direction, t >= 0, meets the surface (from either side); the nearest
    // hit and its t. False for a zero direction or a mesh without triangles.
    bool intersectRay(const Vec3f& origin, const Vec3f& direction, SurfacePoint* hit = nullptr,
                      float* t = nullptr) const;
    // Whether origin + t * direction meets the surface for some t with 0 <= t < maxDistance:
    // intersectRay's nearest hit below maxDistance, without looking for the nearest. False for a
    // zero direction, a mesh without triangles or a maxDistance not above 0 (NaN included).
    bool rayHitsWithin(const Vec3f& origin, const Vec3f& direction, float maxDistance) const;
    // The closest surface point by testing every triangle, without a limit.
    SurfacePoint closestPointBruteForce(const Vec3f& p) const;

    // The tree every query uses first: built, or refitted from the seed of withPoints, on the
    // first call. Require at least one triangle.
    const FittedBvh& bvh() const;
    // A tree built for this mesh's own positions: bvh() unless that is refitted.
    const FittedBvh& freshBvh() const;
    // Whether bvh() is a refit of another mesh's tree (builds it first).
    bool usesRefitTree() const;
    // Whether a refitted mesh has built its fresh tree: a query could not be settled on the
    // refit, or freshBvh() was asked for. Builds nothing.
    bool hasFreshBvh() const;
    // The fresh tree, points, normals and triangles flattened into 32-bit words for the GPU;
    // null without triangles.
    std::shared_ptr<std::vector<uint32_t>> gpuBvh() const;
    // The largest absolute coordinate, FLT_MAX when that is not finite.
    float maxAbsCoordinate() const;

private:
    void update(bool validate);
    void updateKeys();
    SurfacePoint closestPointInTree(const FittedBvh& tree, const Vec3f& p, float maxDistance,
                                    float* distance) const;
    SurfacePoint closestPointGuarded(const FittedBvh& tree, const Vec3f& p, float maxDistance,
                                     float* distance) const;
    bool intersectRayInTree(const FittedBvh& tree, const Vec3f& origin, const Vec3f& direction,
                            SurfacePoint* hit, float* t) const;
    enum class RayAnswer { miss, hit, unsettled };
    // The hit of a nearest-first walk when it is clear by the query margins (then the same as
    // the fixed-order walk's), or unsettled.
    RayAnswer settleRay(const FittedBvh& tree, const Vec3f& origin, const Vec3f& direction,
                        SurfacePoint* hit, float* t) const;
    SurfacePoint surfacePoint(int32_t triangle, float u, float v) const;

    std::vector<Vec3f> points_;
    std::vector<Triangle> triangles_;
    std::vector<Vec3f> normals_;
    std::vector<float> triangleAreas_;
    float totalArea_ = 0.0f;
    uint64_t contentKey_ = 0;
    uint64_t surfaceKey_ = 0;
    uint64_t geometryHash_ = 0;
    uint64_t triangleHash_ = 0;
    uint64_t uvHash_ = 0;
    uint64_t restHash_ = 0;
    std::map<std::string, uint64_t> colorSetHashes_;
    std::vector<Uv> cornerUvs_;
    std::map<std::string, std::vector<Color>> colorSets_;
    std::vector<Vec3f> restPoints_;
    std::vector<float> restTriangleAreas_;
    float restTotalArea_ = 0.0f;
    std::vector<int32_t> polygons_;
    uint64_t polygonsHash_ = 0;
    int32_t subdivisionLevels_ = 0;
    std::string subdivisionSource_;
    int32_t refinedLevel_ = 0;
    uint64_t planFaceCount_ = 0;
    std::shared_ptr<const ScalpMesh> cage_;
    std::shared_ptr<const std::vector<ScalpPiece>> pieces_;
    uint64_t piecesHash_ = 0;
    std::weak_ptr<const ScalpMesh> whole_;
    bool isPiece_ = false;
    int32_t pieceFirstTriangle_ = 0;
    std::shared_ptr<LazyBvh> bvhHolder_;
};

// Total area, in double, of the triangles whose indices all lie in [0, points.size()); each area
// is computed in float and added only when finite.
double trianglesArea(const std::vector<Vec3f>& points,
                     const std::vector<ScalpMesh::Triangle>& triangles);

// Scales the points about their centroid so that the triangles' total area becomes `area`.
// Returns false, leaving them unchanged, when there are no points, the target is not a positive
// finite number, the current area is not positive, or the ratio is within 1e-6 of 1.
bool scalePointsToArea(std::vector<Vec3f>& points,
                       const std::vector<ScalpMesh::Triangle>& triangles, double area);

// The scalp with its rest points scaled to the total area `area`: the same object when it is
// null, has no rest points or needs no scaling, else a new copy sharing its tree holder.
std::shared_ptr<const ScalpMesh> scaleRestPoseToArea(std::shared_ptr<const ScalpMesh> scalp,
                                                     double area);

} // namespace velloran
