/*
 * Derives areas, normals, hashes and keys from a triangle mesh's points and optional layers, and
 * rescales point sets to a wanted area. The constructor checks the indices once; withPoints() then
 * reuses them for new positions and hands on a built tree as a seed. Setters for layers that count
 * towards the keys store a hash of their layer and then call updateKeys(), which combines the
 * stored hashes without rereading the data. The rest-pose getters fall back to the posed mesh when
 * there are no rest points.
 */
#include "mesh/ScalpMesh.h"

#include "mesh/ScalpBvh.h"
#include "strands/hash.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace velloran {

namespace {

// Sign-extends before the cast, so an int32_t of -1 hashes as 0xFFFFFFFFFFFFFFFF, the same as an
// int64_t of -1.
uint64_t signedValue(int64_t v) { return static_cast<uint64_t>(v); }

// Half the length of (b - a) x (c - a), or 0 when that is not finite.
float triangleArea(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    // Huge or NaN coordinates can make the length infinite or NaN. Counting such a triangle as 0
    // keeps one bad triangle from spoiling a running total.
    const float area = 0.5f * length(cross(b - a, c - a));
    return std::isfinite(area) ? area : 0.0f;
}

// Does not check indices: the caller passes triangles that update() has already validated and one
// position per mesh point. `areas` is overwritten, not appended to.
void computeAreas(const std::vector<Vec3f>& points,
                  const std::vector<ScalpMesh::Triangle>& triangles, std::vector<float>& areas,
                  float& total) {
    areas.resize(triangles.size());
    total = 0.0f;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const auto& [a, b, c] = triangles[t];
        areas[t] = triangleArea(points[a], points[b], points[c]);
        total += areas[t];
    }
}

// 0 stands for no UVs. The length is not mixed in, as setCornerUvs() ties it to the triangle
// count.
uint64_t uvListHash(const std::vector<ScalpMesh::Uv>& uvs) {
    if (uvs.empty())
        return 0;
    uint64_t h = hashMix(21878);
    for (const auto& uv : uvs)
        h = hashCombine(hashCombine(h, uv[0]), uv[1]);
    return h;
}

// The name is part of the hash because updateKeys() mixes in only this value: the same colors
// under another name must still change contentKey_.
uint64_t colorListHash(const std::string& name, const std::vector<ScalpMesh::Color>& colors) {
    uint64_t h = hashString(0, name);
    for (const auto& c : colors)
        h = hashCombine(hashCombine(hashCombine(hashCombine(h, c[0]), c[1]), c[2]), c[3]);
    return h;
}

uint64_t restListHash(const std::vector<Vec3f>& restPoints) {
    if (restPoints.empty())
        return 0;
    uint64_t h = hashMix(11863);
    for (const Vec3f& p : restPoints)
        h = hashCombine(hashCombine(hashCombine(h, p.x), p.y), p.z);
    return h;
}

// Order matters as well as the counts: polygons of 1 and 2 triangles hash differently from 2 and
// 1.
uint64_t polygonListHash(const std::vector<int32_t>& polygons) {
    if (polygons.empty())
        return 0;
    uint64_t h = hashMix(polygons.size() + 36887);
    for (const int32_t count : polygons)
        h = hashCombine(h, signedValue(count));
    return h;
}

// Chains through the pieces in order, the result for one piece seeding the hash of the next one's
// name.
uint64_t pieceListHash(const std::vector<ScalpPiece>& pieces) {
    uint64_t a = hashMix(pieces.size() + 6070677);
    for (const ScalpPiece& piece : pieces) {
        uint64_t h = hashString(a, piece.name);
        h = hashCombine(h, signedValue(piece.firstTriangle));
        h = hashCombine(h, signedValue(piece.triangleCount));
        h = hashCombine(h, signedValue(piece.firstPoint));
        h = hashCombine(h, signedValue(piece.pointCount));
        a = hashCombine(h, signedValue(piece.subdivisionLevels));
        // Any negative override means none here and adds nothing, so -1 and -5 give the same hash,
        // while 0 is a real override and is mixed in.
        if (piece.levelOverride >= 0)
            a = hashCombine(a, hashMix(signedValue(piece.levelOverride) + 23839));
    }
    return a;
}

// C(C(C(seed, triangleHash), uvHash), restHash): the rest-pose part of the two rest keys.
uint64_t restPoseHash(uint64_t seed, uint64_t triangleHash, uint64_t uvHash, uint64_t restHash) {
    return hashCombine(hashCombine(hashCombine(seed, triangleHash), uvHash), restHash);
}

// A static list, so that pieces() can return a reference that outlives the call when the mesh has
// none.
const std::vector<ScalpPiece>& noPieces() {
    static const std::vector<ScalpPiece> empty;
    return empty;
}

} // namespace

// Creates no tree holder; withPoints() starts from such a mesh and gives it one itself.
ScalpMesh::ScalpMesh() = default;

// update() has to come first, since updateKeys() reads the geometry hash it stores. A bad index
// throws out of the constructor, so no mesh with one comes to exist.
ScalpMesh::ScalpMesh(std::vector<Vec3f> points, std::vector<Triangle> triangles)
    : points_(std::move(points)), triangles_(std::move(triangles)) {
    update(true);
    updateKeys();
    bvhHolder_ = std::make_shared<LazyBvh>();
}

// Recomputes normals, areas and hashes from points_ and triangles_. Passing false skips the index
// checks and keeps triangleHash_, so the triangles must already have been validated against this
// point count and their hash must be set.
void ScalpMesh::update(bool validate) {
    const std::size_t pointCount = points_.size();
    normals_.assign(pointCount, Vec3f{});
    triangleAreas_.resize(triangles_.size());
    totalArea_ = 0.0f;

    uint64_t geometry = hashMix(pointCount);
    for (const Vec3f& p : points_)
        geometry = hashCombine(hashCombine(hashCombine(geometry, p.x), p.y), p.z);
    uint64_t topology = validate ? hashMix(triangles_.size() + 28816) : triangleHash_;

    for (std::size_t t = 0; t < triangles_.size(); ++t) {
        const Triangle& tri = triangles_[t];
        // All three corners are checked before the first one is used to read points_ below.
        for (const int32_t index : tri) {
            if (validate) {
                if (index < 0 || static_cast<std::size_t>(index) >= pointCount)
                    throw std::out_of_range("ScalpMesh: triangle index out of range");
                topology = hashCombine(topology, signedValue(index));
            }
            geometry = hashCombine(geometry, signedValue(index));
        }
        const Vec3f& a = points_[tri[0]];
        const Vec3f n = cross(points_[tri[1]] - a, points_[tri[2]] - a);
        // The cross product's length is twice the area: a right triangle with legs 2 and 3 gives
        // 6, hence 3.
        float area = 0.5f * length(n);
        if (!std::isfinite(area))
            area = 0.0f;
        triangleAreas_[t] = area;
        totalArea_ += area;
        // Unnormalised: each triangle weighs its corners by twice its area.
        for (const int32_t index : tri)
            normals_[index] += n;
    }
    for (Vec3f& n : normals_) {
        const float len = length(n);
        // Points that no triangle uses, or whose sum cancels out or is not finite, get a zero
        // normal instead of a division by zero or a NaN.
        n = len > 0.0f && std::isfinite(len) ? n / len : Vec3f{};
    }
    geometryHash_ = geometry;
    triangleHash_ = topology;
}

// Must run after any change to a hash or level it reads. surfaceKey_ covers positions, triangles,
// UVs, rest points and pieces; contentKey_ adds color sets and subdivision levels. The polygon
// hash is in neither.
void ScalpMesh::updateKeys() {
    surfaceKey_ = hashCombine(hashCombine(geometryHash_, uvHash_), restHash_);
    // Without pieces the key is left as it was, not combined with a 0, which would alter it.
    if (piecesHash_ != 0)
        surfaceKey_ = hashCombine(surfaceKey_, piecesHash_);
    contentKey_ = surfaceKey_;
    for (const auto& [name, hash] : colorSetHashes_)
        contentKey_ = hashCombine(contentKey_, hash);
    if (subdivisionLevels_ > 0)
        contentKey_ = hashCombine(contentKey_, hashMix(signedValue(subdivisionLevels_) + 23984));
}

// Copies the layers by hand, so a new field that should survive a change of pose has to be added
// here. The link set by setWhole() is not carried over.
ScalpMesh ScalpMesh::withPoints(std::vector<Vec3f> points) const {
    if (points.size() != points_.size())
        throw std::invalid_argument("ScalpMesh: new points must match the mesh's point count");
    ScalpMesh next;
    next.points_ = std::move(points);
    next.triangles_ = triangles_;
    next.triangleHash_ = triangleHash_;
    // Needs the points, triangles and triangleHash_ set above. Skipping validation is sound
    // because the point count was just checked to be equal and this mesh's indices were checked
    // against it.
    next.update(false);
    next.cornerUvs_ = cornerUvs_;
    next.uvHash_ = uvHash_;
    next.colorSets_ = colorSets_;
    next.colorSetHashes_ = colorSetHashes_;
    next.restPoints_ = restPoints_;
    next.restTriangleAreas_ = restTriangleAreas_;
    next.restTotalArea_ = restTotalArea_;
    next.restHash_ = restHash_;
    next.polygons_ = polygons_;
    next.polygonsHash_ = polygonsHash_;
    next.subdivisionLevels_ = subdivisionLevels_;
    next.subdivisionSource_ = subdivisionSource_;
    next.refinedLevel_ = refinedLevel_;
    next.planFaceCount_ = planFaceCount_;
    next.cage_ = cage_;
    next.pieces_ = pieces_;
    next.piecesHash_ = piecesHash_;
    next.updateKeys();
    // A holder of its own, because this mesh's boxes fit the old positions.
    next.bvhHolder_ = std::make_shared<LazyBvh>();
    // Seed with the tree that was built, never with a refit of it.
    if (bvhHolder_) {
        // With A built, B = A.withPoints() and C = B.withPoints(), C is seeded with A's tree
        // whether or not B was ever queried. If A has no finished tree yet, B gets no seed; done()
        // is asked first so that a build still running elsewhere is not read.
        if (bvhHolder_->seed)
            next.bvhHolder_->seed = bvhHolder_->seed;
        else if (bvhHolder_->primaryOnce.done())
            next.bvhHolder_->seed = bvhHolder_->primary.tree;
    }
    return next;
}

// An empty list removes the UVs. Otherwise 10 triangles need 30 entries. The check comes before
// any change, so a throw leaves the mesh as it was.
void ScalpMesh::setCornerUvs(std::vector<Uv> uvs) {
    if (!uvs.empty() && uvs.size() != 3 * triangles_.size())
        throw std::invalid_argument("ScalpMesh: expected one UV per triangle corner");
    // Hashed before the move, which empties the argument.
    uvHash_ = uvListHash(uvs);
    cornerUvs_ = std::move(uvs);
    updateKeys();
}

// Adds the set or replaces the one of that name. An empty list does not remove a set: it is
// refused unless the mesh has no triangles. Use removeColorSet() for that.
void ScalpMesh::setColorSet(const std::string& name, std::vector<Color> colors) {
    if (colors.size() != 3 * triangles_.size())
        throw std::invalid_argument("ScalpMesh: expected one color per triangle corner");
    colorSetHashes_[name] = colorListHash(name, colors);
    colorSets_[name] = std::move(colors);
    updateKeys();
}

void ScalpMesh::removeColorSet(const std::string& name) {
    if (colorSets_.erase(name) == 0)
        return;
    colorSetHashes_.erase(name);
    updateKeys();
}

// Rest points share the mesh's triangles, so only their areas and hash are recomputed; the posed
// areas and normals stay. An empty list drops the rest pose, and the rest getters then answer from
// the posed mesh.
void ScalpMesh::setRestPoints(std::vector<Vec3f> restPoints) {
    if (!restPoints.empty() && restPoints.size() != points_.size())
        throw std::invalid_argument("ScalpMesh: rest points must match the mesh's point count");
    if (restPoints.empty()) {
        restTriangleAreas_.clear();
        restTotalArea_ = 0.0f;
    } else {
        computeAreas(restPoints, triangles_, restTriangleAreas_, restTotalArea_);
    }
    restHash_ = restListHash(restPoints);
    restPoints_ = std::move(restPoints);
    updateKeys();
}

// Takes the number of triangles in each polygon, in mesh order; 0 is accepted. For 5 triangles,
// {2, 3} passes and {2, 2} throws. No updateKeys() here, since the keys leave polygons out;
// sameTopology() does compare their hash.
void ScalpMesh::setPolygons(std::vector<int32_t> polygons) {
    // 64 bits, so that many large counts cannot overflow the sum before it is compared.
    int64_t sum = 0;
    for (const int32_t count : polygons) {
        if (count < 0)
            throw std::invalid_argument("ScalpMesh: a polygon with a negative triangle count");
        sum += count;
    }
    if (!polygons.empty() && sum != static_cast<int64_t>(triangles_.size()))
        throw std::invalid_argument("ScalpMesh: the polygons' triangles (" + std::to_string(sum) +
                                    ") are not the mesh's (" + std::to_string(triangles_.size()) +
                                    ")");
    polygonsHash_ = polygonListHash(polygons);
    polygons_ = std::move(polygons);
}

// Negative levels are stored as 0, which adds nothing to contentKey_. The source string affects no
// key.
void ScalpMesh::setSubdivision(int levels, std::string source) {
    subdivisionLevels_ = levels < 0 ? 0 : levels;
    subdivisionSource_ = std::move(source);
    updateKeys();
}

// Pieces must cover the mesh in order without gaps or overlaps. With 10 triangles, pieces of 4 and
// 6 must start at 0 and 4. Nothing is stored until all of them pass.
void ScalpMesh::setPieces(std::vector<ScalpPiece> pieces) {
    if (pieces.empty()) {
        pieces_.reset();
        piecesHash_ = 0;
        updateKeys();
        return;
    }
    const std::string notTheMesh = "ScalpMesh: the scalps' triangles and points are not the mesh's";
    int64_t triangleSum = 0;
    int64_t pointSum = 0;
    for (const ScalpPiece& piece : pieces) {
        if (piece.firstTriangle != triangleSum || piece.firstPoint != pointSum)
            throw std::invalid_argument("ScalpMesh: the scalp '" + piece.name +
                                        "' does not follow the one before it");
        // A negative count would let another piece's range run past the mesh; checking against
        // what is left also keeps the sums from overflowing.
        if (piece.triangleCount < 0 || piece.pointCount < 0 ||
            piece.triangleCount > static_cast<int64_t>(triangles_.size()) - triangleSum ||
            piece.pointCount > static_cast<int64_t>(points_.size()) - pointSum)
            throw std::invalid_argument(notTheMesh);
        triangleSum += piece.triangleCount;
        pointSum += piece.pointCount;
    }
    // The loop has ruled out running past the end; this catches pieces that stop short of it.
    if (triangleSum != static_cast<int64_t>(triangles_.size()) ||
        pointSum != static_cast<int64_t>(points_.size()))
        throw std::invalid_argument(notTheMesh);
    piecesHash_ = pieceListHash(pieces);
    pieces_ = std::make_shared<const std::vector<ScalpPiece>>(std::move(pieces));
    updateKeys();
}

// Writes the same source field as setSubdivision(), so the later call wins. The keys read none of
// these values and are not updated.
void ScalpMesh::setRefinement(int level, uint64_t planFaceCount, std::string source) {
    refinedLevel_ = level;
    planFaceCount_ = planFaceCount;
    subdivisionSource_ = std::move(source);
}

void ScalpMesh::setCage(std::shared_ptr<const ScalpMesh> cage) { cage_ = std::move(cage); }

// A null `whole` turns the mesh back into one that is not a piece and resets the offset to 0,
// whatever firstTriangle says.
void ScalpMesh::setWhole(const std::shared_ptr<const ScalpMesh>& whole, int firstTriangle) {
    whole_ = whole;
    isPiece_ = whole != nullptr;
    pieceFirstTriangle_ = whole ? firstTriangle : 0;
}

// With rest points the posed positions are left out, so meshes made by withPoints() from one
// another share this key. Without them the key follows the posed positions.
uint64_t ScalpMesh::restPoseKey() const {
    if (restPoints_.empty())
        return surfaceKey_;
    return restPoseHash(0x2377CDCECCD66CABull, triangleHash_, uvHash_, restHash_);
}

// As restPoseKey(), plus the color sets. It starts from a different seed, so that the two keys
// differ even when there are no color sets.
uint64_t ScalpMesh::restContentKey() const {
    if (restPoints_.empty())
        return contentKey_;
    uint64_t h = restPoseHash(0x1E8D03819DF72FBEull, triangleHash_, uvHash_, restHash_);
    for (const auto& [name, hash] : colorSetHashes_)
        h = hashCombine(h, hash);
    return h;
}

// Covers point count and triangles only, and walks the whole triangle list on each call, so
// callers in a loop should keep the result.
uint64_t ScalpMesh::topologyHash() const {
    uint64_t h = hashCombine(hashCombine(0xA2EEB888461E9513ull, uint64_t{points_.size()}),
                             uint64_t{triangles_.size()});
    for (const Triangle& tri : triangles_)
        for (const int32_t index : tri)
            h = hashCombine(h, uint64_t{static_cast<uint32_t>(index)});
    // 0 is replaced by 1, so the result is never 0.
    return h == 0 ? 1 : h;
}

// Ignores positions, so a mesh matches its withPoints() copy. The layers are compared by hash, not
// element by element, and rest points and colors count too.
bool ScalpMesh::sameTopology(const ScalpMesh& other) const {
    return points_.size() == other.points_.size() && triangles_.size() == other.triangles_.size() &&
           triangleHash_ == other.triangleHash_ && uvHash_ == other.uvHash_ &&
           restHash_ == other.restHash_ && colorSetHashes_ == other.colorSetHashes_ &&
           polygonsHash_ == other.polygonsHash_ && subdivisionLevels_ == other.subdivisionLevels_ &&
           piecesHash_ == other.piecesHash_;
}

float ScalpMesh::restSurfaceArea() const {
    return restPoints_.empty() ? totalArea_ : restTotalArea_;
}

// Sums in double, unlike the stored float totals: a float total of 16777216 would no longer grow
// when 1 is added.
double ScalpMesh::restArea() const {
    const std::vector<float>& areas = restPoints_.empty() ? triangleAreas_ : restTriangleAreas_;
    double sum = 0.0;
    for (const float area : areas)
        sum += area;
    return sum;
}

// An index outside the mesh gives 0 instead of throwing.
float ScalpMesh::restTriangleArea(int32_t triangle) const {
    const std::vector<float>& areas = restPoints_.empty() ? triangleAreas_ : restTriangleAreas_;
    if (triangle < 0 || static_cast<std::size_t>(triangle) >= areas.size())
        return 0.0f;
    return areas[static_cast<std::size_t>(triangle)];
}

// The pointer refers to the mesh's own storage, so it must not be used after the set is removed or
// the mesh is gone.
const std::vector<ScalpMesh::Color>* ScalpMesh::colorSet(const std::string& name) const {
    const auto it = colorSets_.find(name);
    return it == colorSets_.end() ? nullptr : &it->second;
}

bool ScalpMesh::hasColorSet(const std::string& name) const { return colorSets_.contains(name); }

std::vector<std::string> ScalpMesh::colorSetNames() const {
    std::vector<std::string> names;
    names.reserve(colorSets_.size());
    for (const auto& entry : colorSets_)
        names.push_back(entry.first);
    return names;
}

// A missing set gives a value made from its name, not 0, so asking for two different missing sets
// gives different hashes.
uint64_t ScalpMesh::colorSetHash(const std::string& name) const {
    const auto it = colorSetHashes_.find(name);
    return it == colorSetHashes_.end() ? hashString(0xBF9B9CA908732613ull, name) : it->second;
}

const std::vector<ScalpPiece>& ScalpMesh::pieces() const { return pieces_ ? *pieces_ : noPieces(); }

// Returns the first match, as setPieces() does not refuse repeated names. The pointer leads into
// the shared piece list and must not outlive it.
const ScalpPiece* ScalpMesh::piece(const std::string& name) const {
    for (const ScalpPiece& p : pieces())
        if (p.name == name)
            return &p;
    return nullptr;
}

// Looks at the face index only, not at the root's position within the face.
bool ScalpMesh::isValidRoot(const StrandRoot& root) const {
    return root.face >= 0 && static_cast<std::size_t>(root.face) < triangles_.size();
}

// Takes raw lists that need not have been validated: triangles with an index out of range or a
// non-finite area are skipped.
double trianglesArea(const std::vector<Vec3f>& points,
                     const std::vector<ScalpMesh::Triangle>& triangles) {
    const auto inRange = [&](int32_t i) {
        return i >= 0 && static_cast<std::size_t>(i) < points.size();
    };
    double sum = 0.0;
    for (const auto& [a, b, c] : triangles) {
        if (!inRange(a) || !inRange(b) || !inRange(c))
            continue;
        const float area = 0.5f * length(cross(points[b] - points[a], points[c] - points[a]));
        if (std::isfinite(area))
            sum += area;
    }
    return sum;
}

// Returns true only if the points were moved; on false they are untouched. The negated comparison
// also turns away a NaN area.
bool scalePointsToArea(std::vector<Vec3f>& points,
                       const std::vector<ScalpMesh::Triangle>& triangles, double area) {
    if (points.empty() || !(area > 0.0) || !std::isfinite(area))
        return false;
    const double current = trianglesArea(points, triangles);
    if (!(current > 0.0))
        return false;
    const double ratio = area / current;
    // Close enough already: from 100 to 100.00005 the ratio is off by 5e-7, and the points stay
    // bit for bit the same, as does any hash of them.
    if (std::fabs(ratio - 1.0) < 1e-6)
        return false;
    // Area grows with the square of length, so four times the area needs a scale of 2.
    const float s = static_cast<float>(std::sqrt(ratio));
    // The centre is the plain average of all points, including those no triangle uses. Scaling
    // about it keeps the set in place instead of pushing it away from the origin.
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (const Vec3f& p : points) {
        sx += p.x;
        sy += p.y;
        sz += p.z;
    }
    const double n = static_cast<double>(points.size());
    const Vec3f centre{static_cast<float>(sx / n), static_cast<float>(sy / n),
                       static_cast<float>(sz / n)};
    for (Vec3f& p : points)
        p = (p - centre) * s + centre;
    return true;
}

// Hands back the same pointer when there is no rest pose or nothing to scale, so callers can
// compare pointers to see a change. The input mesh is never altered.
std::shared_ptr<const ScalpMesh> scaleRestPoseToArea(std::shared_ptr<const ScalpMesh> scalp,
                                                     double area) {
    if (!scalp || scalp->restPoints().empty())
        return scalp;
    std::vector<Vec3f> rest = scalp->restPoints();
    if (!scalePointsToArea(rest, scalp->triangles(), area))
        return scalp;
    // The copy shares the tree holder, which still fits because the posed points do not change.
    // setRestPoints() then redoes the rest areas, hash and keys.
    auto scaled = std::make_shared<ScalpMesh>(*scalp);
    scaled->setRestPoints(std::move(rest));
    return scaled;
}

} // namespace velloran
