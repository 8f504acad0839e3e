#include "mesh/buildScaleMesh.h"

#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/ScaleColorSource.h"
#include "mesh/detail/StrandIdMap.h"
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

enum ScaleStatus : uint8_t { plainScale = 0, reusedScale = 1, bentScale = 2 };

const PrototypeFit defaultFit{};

// A prototype index outside the set's names gets the default fit (a quad).
const PrototypeFit& fitFor(const std::vector<PrototypeFit>& fits, int32_t prototype) {
    const auto index = static_cast<uint32_t>(prototype);
    return index < fits.size() ? fits[index] : defaultFit;
}

// Lays the chosen prototype axis along y: 0 takes x, 2 takes z, anything else keeps y.
Vec3f permuteAxes(const Vec3f& v, uint8_t axis) {
    if (axis == 0)
        return {v.z, v.x, v.y};
    if (axis == 2)
        return {v.y, v.z, v.x};
    return v;
}

Vec3f unitOr(const Vec3f& v, const Vec3f& fallback) {
    const float len = length(v);
    return len > 1e-12f ? v / len : fallback;
}

Vec3f inverseAxis(const Vec3f& axis) {
    const float squared = lengthSquared(axis);
    return squared > 1e-30f ? axis / squared : axis;
}

uint64_t hashPoints(uint64_t h, const Vec3f* points, uint64_t count) {
    for (uint64_t j = 0; j < count; ++j)
        h = hashCombine(hashCombine(hashCombine(h, points[j].x), points[j].y), points[j].z);
    return h;
}

// Everything the per-scale pass reads, and where it writes.
struct BuildPass {
    const StrandSet& strands;
    const InstanceSet& set;
    const ScalpMesh* scalp; // usable (has triangles) or null
    const std::vector<InstancePlacement>& placements;
    const std::vector<PrototypeFit>& fits;
    const MeshDistanceField* field;
    uint64_t contextHash;
    const detail::StrandIdMap& strandOf;
    const detail::ScaleColorSource& colors;
    const ScaleMesh* previous;
    const std::unordered_map<uint64_t, ScaleCacheEntry>& entries;
    ScaleMesh& mesh;
    std::vector<uint64_t>& keys;
    std::vector<uint8_t>& status;

    void buildScale(std::size_t i, StrandCurve& curve) const;
};

// The per-scale frame after tilt and lift.
struct ScaleFrame {
    Vec3f y, z; // unit, untilted
    Vec3f tiltedY, tiltedZ;
    float lenY, lenZ;
    float plateLength;
    float raise; // how far the origin is raised along z
};

void BuildPass::buildScale(std::size_t i, StrandCurve& curve) const {
    const InstancePlacement& placement = placements[i];
    const InstanceSpec& spec = set.specs[placement.specIndex];
    const PrototypeFit& fit = fitFor(fits, placement.prototype);
    ScaleRecord& record = mesh.scales[i];
    record.seed = placement.seed;
    record.strandId = spec.strandId;
    record.specIndex = placement.specIndex;
    record.prototype = static_cast<uint32_t>(placement.prototype);
    record.variant = spec.variant;
    record.material = spec.material;
    record.random = unitFloat(hashMix(placement.seed ^ 0x5ca1e5eedull));

    const auto strand = static_cast<uint64_t>(strandOf.indexOf(spec.strandId));
    const StrandRoot& root = strands.roots.get()[strand];
    if (scalp != nullptr && scalp->isValidRoot(root))
        record.rootUV = scalp->uvAt(root);
    const bool bentInstance = !spec.isScale && spec.deform;
    const uint64_t pointCount = strands.strandPointCount(strand);
    const Vec3f* points = strands.strandPoints(strand);
    const float strandLength = pointCount >= 2 ? polylineLength(points, pointCount) : 0.0f;
    const float rootT =
        bentInstance && strandLength > 0.0f ? placement.distance / strandLength : 0.0f;
    record.rootColor = colors.colorAt(strand, rootT);

    ScaleFrame f{};
    f.lenY = length(placement.yAxis);
    f.lenZ = length(placement.zAxis);
    f.y = f.lenY > 0.0f ? placement.yAxis / f.lenY : Vec3f{0.0f, 1.0f, 0.0f};
    f.z = f.lenZ > 0.0f ? placement.zAxis / f.lenZ : Vec3f{0.0f, 0.0f, 1.0f};
    f.plateLength = f.lenY * fit.length;
    double tilt = 0.0;
    if (f.plateLength > 0.0f)
        tilt = std::atan2(static_cast<double>(f.lenZ * fit.thickness * std::max(0.0f, spec.tile)),
                          static_cast<double>(f.plateLength));
    tilt = bentInstance ? 0.0 : tilt + static_cast<double>(spec.lift);
    const auto c = static_cast<float>(std::cos(tilt));
    const auto s = static_cast<float>(std::sin(tilt));
    f.tiltedY = f.y * c + f.z * s;
    f.tiltedZ = f.z * c - f.y * s;
    f.raise = bentInstance ? 0.0f
                           : unitFloat(hashMix(placement.seed ^ 0x57ac4ull)) * f.lenZ *
                                     fit.thickness * std::max(0.0f, spec.stack) +
                                 spec.offset;
    record.axisX = placement.xAxis;
    record.axisY = f.tiltedY * f.lenY;
    record.axisZ = f.tiltedZ * f.lenZ;
    record.origin = placement.position + f.z * f.raise;

    const bool quad = record.quad;
    const bool conform = !quad && spec.isScale && spec.conform && scalp != nullptr;
    const bool follow = !quad && spec.isScale && spec.followStrand && pointCount >= 2;
    const bool bend = !quad && bentInstance && pointCount >= 2;
    const uint64_t bendCode = bend ? static_cast<uint64_t>(spec.deformAxis) * 16 + 8 : 0;

    uint64_t key = hashCombine(hashMix(fit.hash), contextHash);
    key = hashCombine(key, static_cast<uint64_t>(quad ? 1 : 0) + (conform ? 2u : 0u) +
                               (follow ? 4u : 0u) + bendCode);
    for (const Vec3f& v : {record.axisX, record.axisY, record.axisZ, record.origin, f.z})
        key = hashCombine(hashCombine(hashCombine(key, v.x), v.y), v.z);
    key = hashCombine(key, spec.offset);
    // The raise separates the untilted origin from the placement's position, which conforming
    // and following read.
    key = hashCombine(key, f.raise);
    if (bend)
        key = hashCombine(key, placement.distance);
    if (follow || bend)
        key = hashPoints(key, points, pointCount);
    keys[i] = key;

    const uint32_t first = record.firstVertex;
    const uint32_t count = record.vertexCount;
    const InstancePrototype* prototype = fit.prototype;
    uint32_t* indices = mesh.indices.data() + 3 * static_cast<std::size_t>(record.firstTriangle);
    if (quad) {
        const uint32_t quadIndices[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
        std::copy(std::begin(quadIndices), std::end(quadIndices), indices);
        mesh.uvs[first] = {0.0f, 0.0f};
        mesh.uvs[first + 1] = {1.0f, 0.0f};
        mesh.uvs[first + 2] = {1.0f, 1.0f};
        mesh.uvs[first + 3] = {0.0f, 1.0f};
    } else {
        for (std::size_t j = 0; j < prototype->indices.size(); ++j)
            indices[j] = prototype->indices[j] + first;
        const bool hasUvs = prototype->uvs.size() == prototype->positions.size();
        for (uint32_t j = 0; j < count; ++j)
            mesh.uvs[first + j] = hasUvs ? prototype->uvs[j] : std::array<float, 2>{};
    }
    for (uint32_t j = 0; j < count; ++j) {
        float along = 0.0f;
        float tv = 0.0f;
        if (quad) {
            along = tv = j < 2 ? 0.0f : 1.0f;
        } else {
            const Vec3f& p = prototype->positions[j];
            tv = (p.y - fit.minY) / fit.length;
            along = permuteAxes(p, spec.deformAxis).y;
        }
        if (bentInstance && strandLength > 0.0f)
            tv = (along * f.lenY + placement.distance) / strandLength;
        mesh.colors[first + j] = colors.colorAt(strand, tv);
    }

    if (previous != nullptr) {
        const auto entry = entries.find(record.seed);
        if (entry != entries.end() && entry->second.key == key &&
            entry->second.vertexCount == count) {
            const uint32_t from = entry->second.firstVertex;
            std::copy_n(previous->positions.begin() + from, count, mesh.positions.begin() + first);
            std::copy_n(previous->normals.begin() + from, count, mesh.normals.begin() + first);
            std::copy_n(previous->tangents.begin() + from, count, mesh.tangents.begin() + first);
            status[i] = reusedScale;
            return;
        }
    }

    Vec3f* positions = mesh.positions.data() + first;
    Vec3f* normals = mesh.normals.data() + first;
    Vec3f* tangents = mesh.tangents.data() + first;
    if (quad) {
        const Vec3f halfX = record.axisX * 0.5f;
        positions[0] = record.origin - halfX;
        positions[1] = record.origin + halfX;
        positions[2] = record.origin + halfX + record.axisY;
        positions[3] = record.origin - halfX + record.axisY;
        for (int j = 0; j < 4; ++j) {
            normals[j] = f.tiltedZ;
            tangents[j] = f.tiltedY;
        }
        status[i] = plainScale;
        return;
    }

    const Vec3f ax = inverseAxis(record.axisX);
    const Vec3f ay = inverseAxis(record.axisY);
    const Vec3f az = inverseAxis(record.axisZ);
    const float lenX = length(record.axisX);
    const float radius = 2.0f * std::max(lenX, f.plateLength) + f.raise;
    status[i] = conform || follow || bend ? bentScale : plainScale;
    const float sx = std::max(lenX, 1e-12f);
    const float sy = std::max(f.lenY, 1e-12f);
    const float sz = std::max(f.lenZ, 1e-12f);
    const bool hasNormals = prototype->normals.size() == prototype->positions.size();
    const auto normalOf = [&](uint32_t j) {
        return hasNormals ? prototype->normals[j] : Vec3f{0.0f, 0.0f, 1.0f};
    };
    if (follow || bend)
        curve.assign(points, pointCount, placement.xAxis);

    if (bend) {
        Vec3f c0, t0, n0;
        curve.evaluate(placement.distance, c0, t0, n0, true);
        const Vec3f x = placement.xAxis;
        const Vec3f across = unitOr(x - t0 * dot(t0, x), n0);
        const double phi = std::atan2(static_cast<double>(dot(cross(n0, across), t0)),
                                      static_cast<double>(dot(n0, across)));
        const auto cp = static_cast<float>(std::cos(static_cast<double>(static_cast<float>(phi))));
        const auto sp = static_cast<float>(std::sin(static_cast<double>(static_cast<float>(phi))));
        for (uint32_t j = 0; j < count; ++j) {
            const Vec3f q = permuteAxes(prototype->positions[j], spec.deformAxis);
            const Vec3f m = permuteAxes(normalOf(j), spec.deformAxis);
            Vec3f c, t, n;
            curve.evaluate(q.y * f.lenY + placement.distance, c, t, n, true);
            const Vec3f turned = n * cp + cross(t, n) * sp + t * (dot(t, n) * (1.0f - cp));
            const Vec3f binormal = cross(turned, t);
            positions[j] = c + turned * (q.x * sx + spec.offset) + binormal * (q.z * f.lenZ);
            normals[j] =
                unitOr(turned * (m.x / sx) + t * (m.y / sy) + binormal * (m.z / sz), binormal);
            tangents[j] = t;
        }
        return;
    }

    for (uint32_t j = 0; j < count; ++j) {
        const Vec3f& p = prototype->positions[j];
        const Vec3f n = normalOf(j);
        Vec3f world = record.origin + record.axisX * p.x + record.axisY * p.y + record.axisZ * p.z;
        Vec3f normal = unitOr(ax * n.x + ay * n.y + az * n.z, f.tiltedZ);
        Vec3f tangent = f.tiltedY;
        if (conform) {
            const float height = dot(world - placement.position, f.z);
            const Vec3f base = world - f.z * height;
            Vec3f surface;
            Vec3f surfaceNormal;
            bool hit = false;
            float distance = 0.0f;
            if (field != nullptr && field->closestSurface(base, distance, surfaceNormal)) {
                surface = base - surfaceNormal * distance;
                hit = true;
            } else {
                const SurfacePoint closest = scalp->closestPoint(base, radius);
                hit = closest.location.face >= 0;
                surface = closest.position;
                surfaceNormal = closest.normal;
            }
            const float normalLength = length(surfaceNormal);
            if (hit && normalLength > 1e-6f) {
                const Vec3f m = surfaceNormal / normalLength;
                world = surface + m * std::max(height, spec.offset);
                normal = rotateBetween(f.z, m, normal);
                tangent = rotateBetween(f.z, m, tangent);
            }
        }
        if (follow) {
            Vec3f c, t, cn;
            curve.evaluate(f.lenY * p.y, c, t, cn, false);
            const Vec3f b = cross(cn, t);
            const Vec3f bentPosition = c + cn * (sx * p.x) + b * (f.lenZ * p.z + f.raise);
            const Vec3f bentNormal = unitOr(cn * (n.x / sx) + t * (n.y / sy) + b * (n.z / sz), b);
            const float u = std::clamp((p.y - fit.minY) / (fit.length * 0.25f), 0.0f, 1.0f);
            const float w = (3.0f - 2.0f * u) * u * u;
            world = world * (1.0f - w) + bentPosition * w;
            normal = unitOr(normal * (1.0f - w) + bentNormal * w, bentNormal);
            tangent = unitOr(tangent * (1.0f - w) + t * w, t);
        }
        if (conform)
            pushOutOfField(*scalp, field, world, std::max(0.0f, spec.offset),
                           std::max(f.plateLength, 1e-6f), radius);
        positions[j] = world;
        normals[j] = normal;
        tangents[j] = tangent;
    }
}

// The prototype of each name: built-in first, then the resolver's valid answer.
std::vector<PrototypeFit> prototypeFits(const InstanceSet& set, const PrototypeResolver& resolver) {
    std::vector<PrototypeFit> fits;
    fits.reserve(set.prototypes.size());
    for (const std::string& name : set.prototypes) {
        const InstancePrototype* prototype = builtinPrototype(name);
        if (prototype == nullptr && resolver) {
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

// The cache's recycled mesh when nobody else holds it (no other reference can appear then),
// else a new one.
std::shared_ptr<ScaleMesh> meshToFill(ScaleMeshCache& cache) {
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
        cache.reset();
        return nullptr;
    }
    const InstanceSet& set = *strands.instances;
    const bool usable = scalpMesh != nullptr && !scalpMesh->triangles().empty();
    const ScalpMesh* scalp = usable ? scalpMesh.get() : nullptr;
    std::vector<InstancePlacement> placements = placeInstances(set, strands, scalp);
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
        record = ScaleRecord{};
        record.quad = quad[i] != 0;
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

    const detail::StrandIdMap strandOf = detail::StrandIdMap::ofStrands(strands.ids.get());

    // The skin field reaches as far as the largest conforming scale.
    float largestAxis = 0.0f;
    float smallestOffset = std::numeric_limits<float>::infinity();
    bool anyConforming = false;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const InstanceSpec& spec = set.specs[placements[i].specIndex];
        if (quad[i] != 0 || !spec.isScale || !spec.conform)
            continue;
        anyConforming = true;
        largestAxis =
            std::max({largestAxis, length(placements[i].xAxis), length(placements[i].yAxis)});
        smallestOffset = std::min(smallestOffset, spec.offset);
    }
    if (!anyConforming) {
        largestAxis = 0.0f;
        smallestOffset = 0.0f;
    }
    const float near = std::max(smallestOffset, 0.0f);
    const float band = 2.0f * largestAxis;
    std::shared_ptr<const MeshDistanceField> field;
    if (anyConforming && usable)
        field = meshDistanceField(scalpMesh, near, band, DistanceFieldOptions{});
    const uint64_t contextHash =
        usable ? hashCombine(hashCombine(scalp->geometryHash(), near), band) : 0;

    const detail::ScaleColorSource colors(strands);
    std::vector<uint64_t> keys(placements.size(), 0);
    std::vector<uint8_t> status(placements.size(), plainScale);
    const BuildPass pass{strands,       set,         scalp,    placements, fits,
                         field.get(),   contextHash, strandOf, colors,     cache.previous.get(),
                         cache.entries, *mesh,       keys,     status};
    const std::size_t grain = 16;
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

    cache.entries.clear();
    cache.entries.reserve(placements.size());
    cache.quadCount = 0;
    cache.reusedCount = 0;
    cache.bentCount = 0;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const ScaleRecord& record = mesh->scales[i];
        cache.entries[record.seed] = {keys[i], record.firstVertex, record.vertexCount};
        cache.quadCount += record.quad ? 1 : 0;
        cache.reusedCount += status[i] == reusedScale ? 1 : 0;
        cache.bentCount += status[i] == bentScale ? 1 : 0;
    }
    cache.scaleCount = placements.size();
    cache.recycled = std::const_pointer_cast<ScaleMesh>(std::move(cache.previous));
    cache.previous = mesh;
    return mesh;
}

std::shared_ptr<const ScaleMesh> buildScaleMesh(const StrandSet& strands,
                                                const std::shared_ptr<const ScalpMesh>& scalp,
                                                const PrototypeResolver& resolver,
                                                const ScaleBudget& budget) {
    ScaleMeshCache cache;
    return buildScaleMesh(cache, strands, scalp, resolver, budget);
}

} // namespace velloran
