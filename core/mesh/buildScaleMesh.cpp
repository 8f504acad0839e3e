/*
 * Turns the instances placed on strands into one triangle mesh, reusing the geometry of scales
 * that did not change since the previous build. The build places the instances, picks a prototype
 * or a quad for each, assigns vertex and triangle ranges, and then fills the scales, in parallel
 * when there are more than a few. A scale is keyed by a hash of its geometry inputs; on a match
 * its vertices are copied from the previous mesh, otherwise they are computed as a quad, a plate
 * on the skin or a shape bent along its strand. The cache ends up holding the new mesh, its keys
 * and the mesh before it, whose memory a later build may refill.
 */
#include "mesh/buildScaleMesh.h"

#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/ScaleColorSource.h"
#include "mesh/placeInstances.h"
#include "mesh/prototypeFit.h"
#include "mesh/pushOutOfField.h"
#include "mesh/sharedDistanceField.h"
#include "strands/InstanceSet.h"
#include "strands/Polyline.h"
#include "strands/StrandCurve.h"
#include "strands/StrandSet.h"
#include "strands/builtinPrototypes.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"
#include "strands/rotateBetween.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// How a scale's geometry came about; read after the pass to fill the cache's counters. A plate
// that conforms or follows counts as bent too.
enum ScaleStatus : uint8_t { plainScale = 0, reusedScale = 1, bentScale = 2 };

// Has no prototype, which is what makes `quadScales` choose a quad.
const PrototypeFit defaultFit{};

// A prototype index outside the set's names gets the default fit (a quad).
const PrototypeFit& fitFor(const std::vector<PrototypeFit>& fits, int32_t prototype) {
    // The cast turns a negative index into a huge one, -1 into 4294967295, so a single comparison
    // covers both ends.
    const auto index = static_cast<uint32_t>(prototype);
    return index < fits.size() ? fits[index] : defaultFit;
}

// Lays the chosen prototype axis along y: 0 takes x, 2 takes z, anything else keeps y.
Vec3f permuteAxes(const Vec3f& v, uint8_t axis) {
    // Both turns are cyclic, so handedness is kept and triangles are not turned inside out. (1, 2,
    // 3) becomes (3, 1, 2) here, with the old x in y, and (2, 3, 1) for axis 2.
    if (axis == 0)
        return {v.z, v.x, v.y};
    if (axis == 2)
        return {v.y, v.z, v.x};
    return v;
}

// A NaN length fails the comparison as well and gives the fallback.
Vec3f unitOr(const Vec3f& v, const Vec3f& fallback) {
    const float len = length(v);
    return len > 1e-12f ? v / len : fallback;
}

// Same direction, inverse length: (2, 0, 0) becomes (0.5, 0, 0). Normals are carried by these axes
// so that they stay perpendicular to a surface stretched unevenly. A near-zero axis is returned
// unchanged instead of being divided by zero.
Vec3f inverseAxis(const Vec3f& axis) {
    const float squared = lengthSquared(axis);
    return squared > 1e-30f ? axis / squared : axis;
}

uint64_t hashPoints(uint64_t h, const Vec3f* points, uint64_t count) {
    for (uint64_t j = 0; j < count; ++j)
        h = hashCombine(hashCombine(hashCombine(h, points[j].x), points[j].y), points[j].z);
    return h;
}

// The scale's frame: its placement's unit axes, tilted by the tile and lift angles, and the
// height its origin is raised by.
struct ScaleFrame {
    // Conforming measures heights along this z, so it has to stay free of the tilt.
    Vec3f y, z; // unit, untilted
    Vec3f tiltedY, tiltedZ;
    float lenY = 0.0f;
    float lenZ = 0.0f;
    float plateLength = 0.0f;
    float raise = 0.0f; // along the untilted z
};

// Turns y towards z in their common plane, leaving x alone. The tile angle lifts the tip by `tile`
// thicknesses over the plate's length: a scaled thickness of 0.1, tile 1 and length 1 give
// atan(0.1), about 0.0997 radians. Lift is added on top, in radians, and may be negative. A
// zero-length axis falls back to a unit axis, so the frame stays finite.
ScaleFrame scaleFrame(const InstancePlacement& placement, const InstanceSpec& spec,
                      const PrototypeFit& fit, bool bentInstance) {
    ScaleFrame f;
    f.lenY = length(placement.yAxis);
    f.lenZ = length(placement.zAxis);
    f.y = f.lenY > 0.0f ? placement.yAxis / f.lenY : Vec3f{0.0f, 1.0f, 0.0f};
    f.z = f.lenZ > 0.0f ? placement.zAxis / f.lenZ : Vec3f{0.0f, 0.0f, 1.0f};
    f.plateLength = f.lenY * fit.length;
    double tilt = 0.0;
    if (f.plateLength > 0.0f)
        tilt = std::atan2(static_cast<double>(f.lenZ * fit.thickness * std::max(0.0f, spec.tile)),
                          static_cast<double>(f.plateLength));
    // Bent instances take their direction from the strand, so they get neither tilt nor raise;
    // `writeBent` applies the offset itself.
    tilt = bentInstance ? 0.0 : tilt + static_cast<double>(spec.lift);
    const auto c = static_cast<float>(std::cos(tilt));
    const auto s = static_cast<float>(std::sin(tilt));
    f.tiltedY = f.y * c + f.z * s;
    f.tiltedZ = f.z * c - f.y * s;
    // Each scale raised by its own share of the stack: overlapping scales never share a depth.
    f.raise = bentInstance ? 0.0f
                           : unitFloat(hashMix(placement.seed ^ 0x57ac4ull)) * f.lenZ *
                                     fit.thickness * std::max(0.0f, spec.stack) +
                                 spec.offset;
    return f;
}

// One scale while it is built: its inputs, its strand, its frame and its modes.
struct ScaleWork {
    // These references point into the placements, the set, the fits and the mesh's records, so
    // none of those may be resized during the pass.
    const InstancePlacement& placement;
    const InstanceSpec& spec;
    const PrototypeFit& fit;
    ScaleRecord& record;
    uint64_t strand;
    const Vec3f* points;
    uint64_t pointCount;
    float strandLength;
    bool bentInstance;
    ScaleFrame frame;
    // Conform and follow need a scale, bend needs an instance that is not one, so bend excludes
    // the other two. For a quad the three are false.
    bool conform;
    bool follow;
    bool bend;
};

// Everything the per-scale pass reads, and where it writes.
struct BuildPass {
    // Shared by the threads of the pass. The methods are const but write through the references:
    // scale i touches just its own record, key, status and vertex and index ranges, which do not
    // overlap those of other scales, so no lock is needed.
    const StrandSet& strands;
    const InstanceSet& set;
    const ScalpMesh* scalp; // usable (has triangles) or null
    const std::vector<InstancePlacement>& placements;
    const std::vector<PrototypeFit>& fits;
    const MeshDistanceField* field;
    uint64_t contextHash;
    const detail::ScaleColorSource& colors;
    const ScaleMesh* previous;
    const std::vector<ScaleCacheEntry>& entries;
    ScaleMesh& mesh;
    std::vector<uint64_t>& keys;
    std::vector<uint8_t>& status;

    void buildScale(std::size_t i, StrandCurve& curve) const;

private:
    ScaleWork start(std::size_t i) const;
    uint64_t contentKey(const ScaleWork& w) const;
    void writeTopologyAndColors(const ScaleWork& w) const;
    bool copyFromPrevious(const ScaleWork& w, uint64_t key) const;
    void writeQuad(const ScaleWork& w) const;
    void writeBent(const ScaleWork& w, const StrandCurve& curve) const;
    void writeOnSkin(const ScaleWork& w, const StrandCurve& curve) const;
    void conformToSkin(const ScaleWork& w, float radius, Vec3f& world, Vec3f& normal,
                       Vec3f& tangent) const;
};

void BuildPass::buildScale(std::size_t i, StrandCurve& curve) const {
    // The order matters: `start` completes the record that the key hashes. Topology and colours
    // are written before the reuse test because the key does not cover them, so a reused scale
    // still needs them fresh.
    const ScaleWork w = start(i);
    keys[i] = contentKey(w);
    writeTopologyAndColors(w);
    if (copyFromPrevious(w, keys[i])) {
        status[i] = reusedScale;
        return;
    }
    if (w.record.quad) {
        writeQuad(w);
        status[i] = plainScale;
        return;
    }
    status[i] = w.conform || w.follow || w.bend ? bentScale : plainScale;
    // The curve object is shared from scale to scale. A plate that merely conforms leaves the old
    // strand in it, which does no harm because `writeOnSkin` evaluates the curve just when
    // following.
    if (w.follow || w.bend)
        curve.assign(w.points, w.pointCount, w.placement.xAxis);
    if (w.bend)
        writeBent(w, curve);
    else
        writeOnSkin(w, curve);
}

ScaleWork BuildPass::start(std::size_t i) const {
    const InstancePlacement& placement = placements[i];
    const InstanceSpec& spec = set.specs[placement.specIndex];
    const PrototypeFit& fit = fitFor(fits, placement.prototype);
    // The quad flag and the ranges were set before the pass; this adds the remaining fields and
    // must not reset the record.
    ScaleRecord& record = mesh.scales[i];
    record.seed = placement.seed;
    record.strandId = spec.strandId;
    record.specIndex = placement.specIndex;
    record.prototype = static_cast<uint32_t>(placement.prototype);
    record.variant = spec.variant;
    record.material = spec.material;
    record.random = unitFloat(hashMix(placement.seed ^ 0x5ca1e5eedull));

    const uint64_t strand = placement.strand;
    const StrandRoot& root = strands.roots.get()[strand];
    // Without a valid root the rootUV stays at its default.
    if (scalp != nullptr && scalp->isValidRoot(root))
        record.rootUV = scalp->uvAt(root);
    const bool bentInstance = !spec.isScale && spec.deform;
    const uint64_t pointCount = strands.strandPointCount(strand);
    const Vec3f* points = strands.strandPoints(strand);
    const float strandLength = pointCount >= 2 ? polylineLength(points, pointCount) : 0.0f;
    // A bent instance takes its colour where it sits: distance 0.5 on a strand of length 2 reads
    // the colour at 0.25. Scales read it at the root.
    const float rootT =
        bentInstance && strandLength > 0.0f ? placement.distance / strandLength : 0.0f;
    record.rootColor = colors.colorAt(strand, rootT);

    const ScaleFrame f = scaleFrame(placement, spec, fit, bentInstance);
    // The record keeps the tilted axes with their lengths. The raise goes along the untilted z, so
    // tilting does not shift the origin sideways.
    record.axisX = placement.xAxis;
    record.axisY = f.tiltedY * f.lenY;
    record.axisZ = f.tiltedZ * f.lenZ;
    record.origin = placement.position + f.z * f.raise;
    const bool quad = record.quad;
    return {placement,
            spec,
            fit,
            record,
            strand,
            points,
            pointCount,
            strandLength,
            bentInstance,
            f,
            !quad && spec.isScale && spec.conform && scalp != nullptr,
            !quad && spec.isScale && spec.followStrand && pointCount >= 2,
            !quad && bentInstance && pointCount >= 2};
}

// Covers every input of the scale's positions, normals and tangents.
uint64_t BuildPass::contentKey(const ScaleWork& w) const {
    // The flags occupy separate bits: quad 1, conform 2, follow 4, bend 8, and the axis from 16
    // up. Bending along axis 2 gives 2 * 16 + 8 = 40, and conforming while following gives 6.
    const uint64_t bendCode = w.bend ? static_cast<uint64_t>(w.spec.deformAxis) * 16 + 8 : 0;
    // Anything new that the write functions read for geometry must be added to this key, or a
    // changed scale would be copied from the previous mesh with its old shape. The context hash
    // covers the scalp's geometry and the field's range.
    uint64_t key = hashCombine(hashMix(w.fit.hash), contextHash);
    key = hashCombine(key, static_cast<uint64_t>(w.record.quad ? 1 : 0) + (w.conform ? 2u : 0u) +
                               (w.follow ? 4u : 0u) + bendCode);
    const ScaleRecord& r = w.record;
    for (const Vec3f& v : {r.axisX, r.axisY, r.axisZ, r.origin, w.frame.z})
        key = hashCombine(hashCombine(hashCombine(key, v.x), v.y), v.z);
    key = hashCombine(key, w.spec.offset);
    // The raise separates the untilted origin from the placement's position, which conforming
    // and following read.
    key = hashCombine(key, w.frame.raise);
    if (w.bend)
        key = hashCombine(key, w.placement.distance);
    // The strand's points matter just to shapes laid along it, so a rigid or conforming scale is
    // not rebuilt because a far part of its strand moved.
    if (w.follow || w.bend)
        key = hashPoints(key, w.points, w.pointCount);
    return key;
}

// Indices, texture coordinates and colours, written for every scale, reused or not.
void BuildPass::writeTopologyAndColors(const ScaleWork& w) const {
    const uint32_t first = w.record.firstVertex;
    const uint32_t count = w.record.vertexCount;
    const InstancePrototype* prototype = w.fit.prototype;
    uint32_t* indices = mesh.indices.data() + 3 * static_cast<std::size_t>(w.record.firstTriangle);
    if (w.record.quad) {
        // Two triangles sharing the diagonal from corner 0 to corner 2. Corners run root left,
        // root right, tip right, tip left, the order `writeQuad` uses for the positions.
        const uint32_t quadIndices[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
        std::copy(std::begin(quadIndices), std::end(quadIndices), indices);
        mesh.uvs[first] = {0.0f, 0.0f};
        mesh.uvs[first + 1] = {1.0f, 0.0f};
        mesh.uvs[first + 2] = {1.0f, 1.0f};
        mesh.uvs[first + 3] = {0.0f, 1.0f};
    } else {
        for (std::size_t j = 0; j < prototype->indices.size(); ++j)
            indices[j] = prototype->indices[j] + first;
        // Prototype UVs are used when there is one per position. Zeros are written otherwise,
        // since a recycled mesh still holds old values.
        const bool hasUvs = prototype->uvs.size() == prototype->positions.size();
        for (uint32_t j = 0; j < count; ++j)
            mesh.uvs[first + j] = hasUvs ? prototype->uvs[j] : std::array<float, 2>{};
    }
    // A scale shades from its strand's colour at its root end to that at its tip end.
    for (uint32_t j = 0; j < count; ++j) {
        float along = 0.0f;
        float tv = 0.0f;
        if (w.record.quad) {
            along = tv = j < 2 ? 0.0f : 1.0f;
        } else {
            const Vec3f& p = prototype->positions[j];
            tv = (p.y - w.fit.minY) / w.fit.length;
            along = permuteAxes(p, w.spec.deformAxis).y;
        }
        // A bent instance is coloured by where each vertex falls on the strand: along 0.5, lenY
        // 0.2 and distance 0.4 on a strand of length 1 give 0.1 + 0.4 = 0.5. This tests
        // bentInstance, not bend, so a quad standing in for a bent instance is coloured the same
        // way.
        if (w.bentInstance && w.strandLength > 0.0f)
            tv = (along * w.frame.lenY + w.placement.distance) / w.strandLength;
        mesh.colors[first + j] = colors.colorAt(w.strand, tv);
    }
}

bool BuildPass::copyFromPrevious(const ScaleWork& w, uint64_t key) const {
    if (previous == nullptr)
        return false;
    // The binary search relies on the entries being sorted by seed with no repeats, as
    // `rememberScales` leaves them.
    const auto entry =
        std::lower_bound(entries.begin(), entries.end(), w.record.seed,
                         [](const ScaleCacheEntry& e, uint64_t seed) { return e.seed < seed; });
    const uint32_t count = w.record.vertexCount;
    // An equal seed identifies the scale, an equal key means its inputs did not change, and the
    // equal vertex count keeps the copy inside both ranges.
    if (entry == entries.end() || entry->seed != w.record.seed || entry->key != key ||
        entry->vertexCount != count)
        return false;
    // The scale may sit elsewhere in the previous mesh, so source and target have separate first
    // vertices. The two meshes are different objects, so the copy never reads what this build
    // writes.
    const uint32_t from = entry->firstVertex;
    const uint32_t first = w.record.firstVertex;
    std::copy_n(previous->positions.begin() + from, count, mesh.positions.begin() + first);
    std::copy_n(previous->normals.begin() + from, count, mesh.normals.begin() + first);
    std::copy_n(previous->tangents.begin() + from, count, mesh.tangents.begin() + first);
    return true;
}

void BuildPass::writeQuad(const ScaleWork& w) const {
    const ScaleRecord& r = w.record;
    Vec3f* positions = mesh.positions.data() + r.firstVertex;
    // The origin is the middle of the root edge: axisX (2, 0, 0) and axisY (0, 3, 0) at the zero
    // origin give corners (-1, 0, 0), (1, 0, 0), (1, 3, 0) and (-1, 3, 0).
    const Vec3f halfX = r.axisX * 0.5f;
    positions[0] = r.origin - halfX;
    positions[1] = r.origin + halfX;
    positions[2] = r.origin + halfX + r.axisY;
    positions[3] = r.origin - halfX + r.axisY;
    std::fill_n(mesh.normals.begin() + r.firstVertex, 4, w.frame.tiltedZ);
    std::fill_n(mesh.tangents.begin() + r.firstVertex, 4, w.frame.tiltedY);
}

// Normals map by the inverse axes divided by these lengths, never by zero.
struct SafeLengths {
    float x, y, z;
};

SafeLengths safeLengths(const ScaleWork& w) {
    return {std::max(length(w.record.axisX), 1e-12f), std::max(w.frame.lenY, 1e-12f),
            std::max(w.frame.lenZ, 1e-12f)};
}

// Normals are used when there is one per position; otherwise the prototype counts as a flat plate
// facing +z.
Vec3f prototypeNormal(const InstancePrototype& prototype, uint32_t j) {
    return prototype.normals.size() == prototype.positions.size() ? prototype.normals[j]
                                                                  : Vec3f{0.0f, 0.0f, 1.0f};
}

// The prototype laid along the strand from its placement, turned about the strand so that its
// x axis starts where the placement put it.
void BuildPass::writeBent(const ScaleWork& w, const StrandCurve& curve) const {
    const InstancePrototype& prototype = *w.fit.prototype;
    const SafeLengths s = safeLengths(w);
    Vec3f c0, t0, n0;
    curve.evaluate(w.placement.distance, c0, t0, n0, true);
    const Vec3f x = w.placement.xAxis;
    // The placement's x axis with its part along the strand removed. If nothing is left, n0 is
    // used and the angle below is 0.
    const Vec3f across = unitOr(x - t0 * dot(t0, x), n0);
    // Signed angle about t0 from the curve's normal to that direction. With n0 = x, t0 = z and
    // across = y it is 90 degrees. The same angle is then applied at every vertex, so any further
    // twist comes from the curve's own frame.
    const auto phi = static_cast<float>(std::atan2(static_cast<double>(dot(cross(n0, across), t0)),
                                                   static_cast<double>(dot(n0, across))));
    const auto cp = static_cast<float>(std::cos(static_cast<double>(phi)));
    const auto sp = static_cast<float>(std::sin(static_cast<double>(phi)));
    const uint32_t first = w.record.firstVertex;
    for (uint32_t j = 0; j < w.record.vertexCount; ++j) {
        // Positions and normals must be permuted by the same axis, or the shading would no longer
        // match the shape.
        const Vec3f q = permuteAxes(prototype.positions[j], w.spec.deformAxis);
        const Vec3f m = permuteAxes(prototypeNormal(prototype, j), w.spec.deformAxis);
        Vec3f c, t, n;
        curve.evaluate(q.y * w.frame.lenY + w.placement.distance, c, t, n, true);
        // Rodrigues' rotation of n about t by phi. With turned as x and t as y, the cross product
        // below gives z, a right-handed frame.
        const Vec3f turned = n * cp + cross(t, n) * sp + t * (dot(t, n) * (1.0f - cp));
        const Vec3f binormal = cross(turned, t);
        // The offset pushes along the turned x direction here, whereas for plates it is part of
        // the raise along z.
        mesh.positions[first + j] =
            c + turned * (q.x * s.x + w.spec.offset) + binormal * (q.z * w.frame.lenZ);
        // Dividing by the lengths undoes the uneven scaling of the positions, as a normal has to.
        // When the result vanishes, the binormal stands in.
        mesh.normals[first + j] =
            unitOr(turned * (m.x / s.x) + t * (m.y / s.y) + binormal * (m.z / s.z), binormal);
        mesh.tangents[first + j] = t;
    }
}

// The vertex moved to its height above the skin under it, its normal and tangent turned with
// the skin; left alone where no surface is found.
void BuildPass::conformToSkin(const ScaleWork& w, float radius, Vec3f& world, Vec3f& normal,
                              Vec3f& tangent) const {
    const Vec3f& z = w.frame.z;
    // Splits the vertex into its height along z and its foot in the plane through the placement.
    // The skin is looked up from the foot, so the plate's own thickness and tilt do not change
    // which surface point is found.
    const float height = dot(world - w.placement.position, z);
    const Vec3f base = world - z * height;
    Vec3f surface;
    Vec3f surfaceNormal;
    float distance = 0.0f;
    bool hit = false;
    if (field != nullptr && field->closestSurface(base, distance, surfaceNormal)) {
        // The signed distance runs along the surface normal, so stepping back by it lands on the
        // surface.
        surface = base - surfaceNormal * distance;
        hit = true;
    } else {
        // Reached when there is no field or it finds nothing for this point. The scalp is not null
        // here, because conform requires one.
        const SurfacePoint closest = scalp->closestPoint(base, radius);
        hit = closest.location.face >= 0;
        surface = closest.position;
        surfaceNormal = closest.normal;
    }
    const float normalLength = length(surfaceNormal);
    // Written so that a NaN normal also leaves the vertex alone.
    if (!hit || !(normalLength > 1e-6f))
        return;
    const Vec3f m = surfaceNormal / normalLength;
    // The height is kept but never less than the offset: a vertex at -0.1 with an offset of 0.02
    // ends up 0.02 above the skin.
    world = surface + m * std::max(height, w.spec.offset);
    normal = rotateBetween(z, m, normal);
    tangent = rotateBetween(z, m, tangent);
}

// The rigid, tilted plate, conformed to the skin and, when it follows its strand, eased over
// its first quarter into the strand's curve.
void BuildPass::writeOnSkin(const ScaleWork& w, const StrandCurve& curve) const {
    const InstancePrototype& prototype = *w.fit.prototype;
    const ScaleRecord& r = w.record;
    const ScaleFrame& f = w.frame;
    const Vec3f ax = inverseAxis(r.axisX);
    const Vec3f ay = inverseAxis(r.axisY);
    const Vec3f az = inverseAxis(r.axisZ);
    // Search range for the skin, wide enough for the plate and its raise: width 1, plate length
    // 1.5 and raise 0.1 give 3.1.
    const float radius = 2.0f * std::max(length(r.axisX), f.plateLength) + f.raise;
    const SafeLengths s = safeLengths(w);
    for (uint32_t j = 0; j < r.vertexCount; ++j) {
        const Vec3f& p = prototype.positions[j];
        const Vec3f n = prototypeNormal(prototype, j);
        Vec3f world = r.origin + r.axisX * p.x + r.axisY * p.y + r.axisZ * p.z;
        // The inverse axes carry the normal correctly when width, length and thickness are scaled
        // differently.
        Vec3f normal = unitOr(ax * n.x + ay * n.y + az * n.z, f.tiltedZ);
        Vec3f tangent = f.tiltedY;
        if (w.conform)
            conformToSkin(w, radius, world, normal, tangent);
        if (w.follow) {
            Vec3f c, t, cn;
            // Measured from the strand's start, not from the placement's distance, so the plate
            // follows the strand from its root.
            curve.evaluate(f.lenY * p.y, c, t, cn, false);
            const Vec3f b = cross(cn, t);
            // The raise goes along b, which takes the place of the plate's z, and already contains
            // the offset.
            const Vec3f bentPosition = c + cn * (s.x * p.x) + b * (f.lenZ * p.z + f.raise);
            const Vec3f bentNormal =
                unitOr(cn * (n.x / s.x) + t * (n.y / s.y) + b * (n.z / s.z), b);
            // u grows from 0 at the root end to 1 at a quarter of the length. At an eighth, u =
            // 0.5 and the weight is (3 - 1) * 0.25 = 0.5; past the quarter the vertex lies wholly
            // on the strand's curve. The weight has zero slope at both ends, so no crease shows
            // where the blend begins or stops.
            const float u = std::clamp((p.y - w.fit.minY) / (w.fit.length * 0.25f), 0.0f, 1.0f);
            const float weight = (3.0f - 2.0f * u) * u * u;
            world = world * (1.0f - weight) + bentPosition * weight;
            normal = unitOr(normal * (1.0f - weight) + bentNormal * weight, bentNormal);
            tangent = unitOr(tangent * (1.0f - weight) + t * weight, t);
        }
        // Comes last because following can carry a conformed vertex back into the skin. Just the
        // position changes; the normal and tangent stay as computed.
        if (w.conform)
            pushOutOfField(*scalp, field, world, std::max(0.0f, w.spec.offset),
                           std::max(f.plateLength, 1e-6f), radius);
        mesh.positions[r.firstVertex + j] = world;
        mesh.normals[r.firstVertex + j] = normal;
        mesh.tangents[r.firstVertex + j] = tangent;
    }
}

// The prototype of each name: built-in first, then the resolver's valid answer.
std::vector<PrototypeFit> prototypeFits(const InstanceSet& set, const PrototypeResolver& resolver) {
    // Kept in the order of the set's names, because placements refer to prototypes by that index.
    std::vector<PrototypeFit> fits;
    fits.reserve(set.prototypes.size());
    for (const std::string& name : set.prototypes) {
        const InstancePrototype* prototype = builtinPrototype(name);
        if (prototype == nullptr && resolver) {
            // The resolver is asked just for names that are not built in, so it cannot replace a
            // built-in prototype.
            prototype = resolver(name);
            if (prototype != nullptr && !prototype->valid)
                prototype = nullptr;
        }
        fits.push_back(prototypeFit(prototype));
    }
    return fits;
}

// Which scales are quads: no prototype, preview quads under a budget, or every auto scale
// once the auto scales' triangles exceed the budget.
std::vector<uint8_t> quadScales(const std::vector<InstancePlacement>& placements,
                                const InstanceSet& set, const std::vector<PrototypeFit>& fits,
                                const ScaleBudget& budget) {
    std::vector<uint8_t> quad(placements.size(), 0);
    uint64_t autoTriangles = 0;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const PrototypeFit& fit = fitFor(fits, placements[i].prototype);
        const uint8_t preview = set.specs[placements[i].specIndex].preview;
        // A missing prototype forces a quad even without a budget; later code dereferences the
        // prototype of a non-quad without checking it.
        quad[i] = fit.prototype == nullptr || (budget.enabled && preview == 2) ? 1 : 0;
        if (budget.enabled && preview == 0 && quad[i] == 0)
            autoTriangles += fit.prototype->indices.size() / 3;
    }
    if (budget.enabled && budget.maxTriangles != 0 && autoTriangles > budget.maxTriangles)
        for (std::size_t i = 0; i < placements.size(); ++i)
            if (set.specs[placements[i].specIndex].preview == 0)
                quad[i] = 1;
    return quad;
}

// The entries of this build's scales, sorted by seed; of scales sharing a seed the last counts.
void rememberScales(std::vector<ScaleCacheEntry>& entries, const ScaleMesh& mesh,
                    const std::vector<uint64_t>& keys) {
    entries.resize(mesh.scales.size());
    for (std::size_t i = 0; i < mesh.scales.size(); ++i) {
        const ScaleRecord& record = mesh.scales[i];
        entries[i] = {record.seed, keys[i], record.firstVertex, record.vertexCount};
    }
    // Stable, so scales with equal seeds keep their build order and the last of a run is the last
    // one built.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const ScaleCacheEntry& a, const ScaleCacheEntry& b) { return a.seed < b.seed; });
    // Keeps the last of each run of equal seeds.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].seed == entries[i].seed)
            continue;
        // Compacts in place: `kept` never passes i, so an entry is not overwritten before it is
        // read. Seeds 5, 5, 7 keep the second and third entries.
        entries[kept++] = entries[i];
    }
    entries.resize(kept);
}

// The cache's recycled mesh when nobody else holds it (no other reference can appear then),
// else a new one.
std::shared_ptr<ScaleMesh> meshToFill(ScaleMeshCache& cache) {
    // Moving out empties the cache's slot, so a count of 1 means this function holds the sole
    // reference. A mesh still held elsewhere is dropped here and stays untouched for its holder.
    std::shared_ptr<ScaleMesh> recycled = std::move(cache.recycled);
    if (recycled != nullptr && recycled.use_count() == 1)
        return recycled;
    return std::make_shared<ScaleMesh>();
}

} // namespace

std::shared_ptr<const ScaleMesh> buildScaleMesh(ScaleMeshCache& cache, const StrandSet& strands,
                                                const std::shared_ptr<const ScalpMesh>& scalpMesh,
                                                const PrototypeResolver& resolver,
                                                const ScaleBudget& budget) {
    if (strands.instances == nullptr || !strands.instances->hasScales()) {
        // Dropping the cache also frees the old meshes, so a later build starts without anything
        // to reuse.
        cache.reset();
        return nullptr;
    }
    const InstanceSet& set = *strands.instances;
    const bool usable = scalpMesh != nullptr && !scalpMesh->triangles().empty();
    const ScalpMesh* scalp = usable ? scalpMesh.get() : nullptr;
    std::vector<InstancePlacement> placements = placeInstances(set, strands, scalp);
    // Done before the ranges are assigned, since scale i of the mesh is placement i from here on.
    std::erase_if(placements, [](const InstancePlacement& p) { return !p.inScaleMesh; });
    if (placements.empty()) {
        cache.reset();
        return nullptr;
    }

    const std::vector<PrototypeFit> fits = prototypeFits(set, resolver);
    const std::vector<uint8_t> quad = quadScales(placements, set, fits, budget);

    // Every array is overwritten in full below, so a recycled mesh needs no clearing.
    const std::shared_ptr<ScaleMesh> mesh = meshToFill(cache);
    mesh->scales.resize(placements.size());
    uint64_t vertices = 0;
    uint64_t triangles = 0;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        ScaleRecord& record = mesh->scales[i];
        const InstancePrototype* prototype = fitFor(fits, placements[i].prototype).prototype;
        // Resets fields a recycled record may still hold, such as a rootUV the pass does not
        // always write.
        record = ScaleRecord{};
        record.quad = quad[i] != 0;
        // Running totals give each scale its own range: a quad, then a prototype of 10 vertices,
        // makes the next scale start at vertex 14.
        record.firstVertex = static_cast<uint32_t>(vertices);
        record.firstTriangle = static_cast<uint32_t>(triangles);
        record.vertexCount = record.quad ? 4u : static_cast<uint32_t>(prototype->positions.size());
        record.triangleCount =
            record.quad ? 2u : static_cast<uint32_t>(prototype->indices.size() / 3);
        vertices += record.vertexCount;
        triangles += record.triangleCount;
    }
    mesh->positions.resize(vertices);
    mesh->normals.resize(vertices);
    mesh->tangents.resize(vertices);
    mesh->uvs.resize(vertices);
    mesh->colors.resize(vertices);
    mesh->indices.resize(3 * triangles);

    // The skin field reaches as far as the largest conforming scale.
    float largestAxis = 0.0f;
    float smallestOffset = std::numeric_limits<float>::infinity();
    bool anyConforming = false;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const InstanceSpec& spec = set.specs[placements[i].specIndex];
        // Must select the same scales as the conform flag in `start`, apart from the scalp test,
        // so that the field covers those that use it.
        if (quad[i] != 0 || !spec.isScale || !spec.conform)
            continue;
        anyConforming = true;
        largestAxis =
            std::max({largestAxis, length(placements[i].xAxis), length(placements[i].yAxis)});
        smallestOffset = std::min(smallestOffset, spec.offset);
    }
    // Clears the infinity left by the loop, which would otherwise end up in `near` and in the
    // context hash.
    if (!anyConforming) {
        largestAxis = 0.0f;
        smallestOffset = 0.0f;
    }
    // Offsets 0.02 and -0.01 give a near of 0. The band is twice the largest axis.
    const float near = std::max(smallestOffset, 0.0f);
    const float band = 2.0f * largestAxis;
    std::shared_ptr<const MeshDistanceField> field;
    if (anyConforming && usable)
        field = meshDistanceField(scalpMesh, near, band, DistanceFieldOptions{});
    // Near and band are hashed because the field is built from them: a larger conforming scale
    // changes the keys of the other scales too, and they are rebuilt.
    const uint64_t contextHash =
        usable ? hashCombine(hashCombine(scalp->geometryHash(), near), band) : 0;

    const detail::ScaleColorSource colors(strands);
    // Sized before the pass so that threads can write their own elements without the arrays
    // growing.
    std::vector<uint64_t> keys(placements.size(), 0);
    std::vector<uint8_t> status(placements.size(), plainScale);
    // Holds raw pointers to the field and the previous mesh; the local `field` and the cache keep
    // them alive until the pass ends. On the first build the previous mesh is null and nothing is
    // reused.
    const BuildPass pass{strands,     set,         scalp,  placements,           fits,
                         field.get(), contextHash, colors, cache.previous.get(), cache.entries,
                         *mesh,       keys,        status};
    const std::size_t grain = 16;
    // Up to 16 scales, a single chunk, run on this thread with one curve.
    if (placements.size() <= grain) {
        StrandCurve curve;
        for (std::size_t i = 0; i < placements.size(); ++i)
            pass.buildScale(i, curve);
    } else {
        detail::parallelRange(
            0, placements.size(), grain,
            [](const void* ctx, std::size_t begin, std::size_t end) {
                const BuildPass& p = *static_cast<const BuildPass*>(ctx);
                StrandCurve curve; // one per chunk: its arrays are reused scale to scale
                for (std::size_t i = begin; i < end; ++i)
                    p.buildScale(i, curve);
            },
            &pass);
    }

    // Must wait until the pass is over, because the pass searches the old entries.
    rememberScales(cache.entries, *mesh, keys);
    cache.quadCount = 0;
    cache.reusedCount = 0;
    cache.bentCount = 0;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const ScaleRecord& record = mesh->scales[i];
        // Counted apart from the status, so a reused quad adds to both the quad and the reused
        // count.
        cache.quadCount += record.quad ? 1 : 0;
        cache.reusedCount += status[i] == reusedScale ? 1 : 0;
        cache.bentCount += status[i] == bentScale ? 1 : 0;
    }
    cache.scaleCount = placements.size();
    // Rotates the two meshes: the third build can refill the first build's mesh once callers have
    // released it. Casting const away is allowed because `meshToFill` creates the mesh as
    // non-const. The entries were replaced just above, so they describe the mesh that now becomes
    // `previous`.
    cache.recycled = std::const_pointer_cast<ScaleMesh>(std::move(cache.previous));
    cache.previous = mesh;
    return mesh;
}

std::shared_ptr<const ScaleMesh> buildScaleMesh(const StrandSet& strands,
                                                const std::shared_ptr<const ScalpMesh>& scalp,
                                                const PrototypeResolver& resolver,
                                                const ScaleBudget& budget) {
    // A temporary cache means nothing is reused; the returned pointer keeps the mesh alive after
    // the cache is gone.
    ScaleMeshCache cache;
    return buildScaleMesh(cache, strands, scalp, resolver, budget);
}

} // namespace velloran
