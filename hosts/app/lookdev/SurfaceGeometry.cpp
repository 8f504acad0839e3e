/*
 * Turns a scene surface into an indexed vertex buffer, measures how open each mesh point is to its
 * surroundings, and builds the eyeball mesh with its bulging cornea. The buffer path computes
 * smooth normals per point, welds triangle corners that agree in point, normal and UV, sums UV
 * tangents over the welded vertices and then writes interleaved floats. Curvature and occlusion
 * stay per mesh point, so vertices split from one point share them. Occlusion is a separate pass
 * whose result the buffer path reads from the surface. The eye comes out as an ordinary surface
 * with its own corner normals and UVs, ready for the same path.
 */
#include "app/lookdev/SurfaceGeometry.h"

#include "app/lookdev/detail/OcclusionRays.h"
#include "app/lookdev/detail/Vec3d.h"
#include "mesh/RaysFromPoint.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <stdexcept>

namespace velloran::app {
namespace {

// A corner's welding key. Floats compare by value: +0 equals -0 and a NaN matches nothing.
struct CornerKey {
    int32_t point = 0;
    Vec3f normal;
    // Stays (0, 0) for every corner of a mesh without corner UVs, so UVs then never split a point.
    ScalpMesh::Uv uv{0.0f, 0.0f};
};

// Exact equality without tolerance: corners of one point with different normals or UVs stay
// separate vertices, which keeps hard edges and UV seams.
bool sameCorner(const CornerKey& a, const CornerKey& b) {
    return a.point == b.point && a.normal == b.normal && a.uv[0] == b.uv[0] && a.uv[1] == b.uv[1];
}

bool cornerHasNan(const CornerKey& k) {
    return std::isnan(k.normal.x) || std::isnan(k.normal.y) || std::isnan(k.normal.z) ||
           std::isnan(k.uv[0]) || std::isnan(k.uv[1]);
}

// The bits of a key float, -0 taken as +0 so that keys equal by value hash alike.
uint64_t cornerFloatBits(float value) {
    return std::bit_cast<uint32_t>(value == 0.0f ? 0.0f : value);
}

// Packs the five floats into 64-bit words and mixes them in a chain. The point is left out because
// it already picks the stretch of the table.
uint64_t cornerValueHash(const CornerKey& k) {
    const uint64_t normalXy = cornerFloatBits(k.normal.x) | cornerFloatBits(k.normal.y) << 32;
    const uint64_t normalZu = cornerFloatBits(k.normal.z) | cornerFloatBits(k.uv[0]) << 32;
    return hashMix(normalXy ^ hashMix(normalZu ^ hashMix(cornerFloatBits(k.uv[1]))));
}

// Welded vertices in order of first use, through an open-addressed table of vertex indices
// sized once for every corner (at most two thirds full). A key's home slot lies in its point's own
// stretch of the table, the normal and uv choosing the slot within it, so that the table is read in
// the mesh's own order: hashed homes scattered over the whole table made a 100k-triangle prop wait
// on memory for 40 % of its build.
class CornerWelder {
public:
    // For example, 300 corners ask for 450 slots, rounded up to 512. With 52 points, 512 / 52 = 9
    // rounds down to 8 slots per point, so strideMask is 7 and point 10 has its home in slots 80
    // to 87. Both sizes must be powers of two for the masks to work.
    CornerWelder(std::size_t corners, std::size_t points)
        : slots(std::bit_ceil(std::max<std::size_t>(corners + corners / 2, 16)), -1),
          mask(slots.size() - 1),
          strideMask(std::bit_floor(std::max<std::size_t>(
                         1, slots.size() / std::max<std::size_t>(points, 1))) -
                     1) {
        keys.reserve(corners);
    }

    uint32_t vertexOf(const CornerKey& key) {
        // A NaN key equals nothing, itself included, so storing it would only lengthen probes. It
        // gets a fresh vertex outside the table.
        if (cornerHasNan(key))
            return append(key);
        const std::size_t home = static_cast<std::size_t>(key.point) * (strideMask + 1) +
                                 (cornerValueHash(key) & strideMask);
        // Linear probing, which may run into the next point's stretch and wraps at the end. It
        // terminates because a free slot always remains, provided there are no more calls than the
        // corner count given to the constructor.
        for (std::size_t slot = home & mask;; slot = (slot + 1) & mask) {
            const int32_t vertex = slots[slot];
            if (vertex < 0) {
                // The slot takes the index the key is about to get, so this must come before
                // append grows keys.
                slots[slot] = static_cast<int32_t>(keys.size());
                return append(key);
            }
            if (sameCorner(keys[static_cast<std::size_t>(vertex)], key))
                return static_cast<uint32_t>(vertex);
        }
    }

    std::vector<CornerKey> keys; // one per welded vertex

private:
    uint32_t append(const CornerKey& key) {
        keys.push_back(key);
        return static_cast<uint32_t>(keys.size() - 1);
    }

    std::vector<int32_t> slots;
    std::size_t mask;
    std::size_t strideMask; // slots per point (a power of two), less 1
};

// The mean over a point's edges of |n_a - n_b| / |p_a - p_b|, edges of two triangles counted
// twice; 0 for a point on no edge.
std::vector<float> pointCurvatures(const ScalpMesh& mesh, const std::vector<Vec3f>& normals) {
    const std::vector<Vec3f>& points = mesh.points();
    std::vector<float> sums(points.size(), 0.0f);
    std::vector<uint32_t> counts(points.size(), 0);
    for (const ScalpMesh::Triangle& tri : mesh.triangles())
        for (int e = 0; e < 3; ++e) {
            const auto a = static_cast<std::size_t>(tri[e]);
            const auto b = static_cast<std::size_t>(tri[(e + 1) % 3]);
            const float edge = length(points[a] - points[b]);
            // Written as a negation so that a NaN length is skipped along with edges too short to
            // divide by.
            if (!(edge >= 1e-9f))
                continue;
            // On a sphere of radius 2 the normals are the offsets from the centre divided by 2, so
            // this gives 0.5, the reciprocal of the radius.
            const float bend = length(normals[a] - normals[b]) / edge;
            sums[a] += bend;
            sums[b] += bend;
            ++counts[a];
            ++counts[b];
        }
    for (std::size_t p = 0; p < sums.size(); ++p)
        sums[p] = counts[p] ? sums[p] / static_cast<float>(counts[p]) : 0.0f;
    return sums;
}

// The tangent of a welded vertex: the UV tangent sum made orthogonal to the normal, or an
// axis across the normal when the UVs give none (sign +1).
void writeSurfaceTangent(const Vec3f& n, const Vec3f& tangentSum, const Vec3f& bitangentSum,
                         float* out) {
    // Removes the part along n, which works only if n has unit length.
    Vec3f t = tangentSum - n * dot(n, tangentSum);
    float sign = 1.0f;
    // The helper axis switches to x when n is near the y axis, since a cross product of nearly
    // parallel vectors would vanish. For n = (0, 1, 0) the tangent becomes (0, 0, 1). The sign is
    // -1 where the UVs are mirrored, so that cross(n, t) times the sign points along the UV
    // bitangent.
    if (length(t) < 1e-8f)
        t = cross(std::abs(n.y) < 0.9f ? Vec3f{0, 1, 0} : Vec3f{1, 0, 0}, n);
    else if (dot(cross(n, t), bitangentSum) < 0.0f)
        sign = -1.0f;
    t = normalized(t);
    out[0] = t.x;
    out[1] = t.y;
    out[2] = t.z;
    out[3] = sign;
}

// Eye geometry in the eye's own frame: the unit eyeball, and the cornea sphere of radius 0.65
// centred on the z axis where it meets the eyeball on the limbus ring z = 0.871.
constexpr double eyeLimbusZ = 0.871;
constexpr double eyeCorneaRadius = 0.65;

struct EyePoint {
    detail::Vec3d position;
    detail::Vec3d normal;
};

// Point and normal at polar angle theta from the z axis and azimuth phi. Outside the limbus it is
// the unit sphere, where position and normal coincide; inside, the ray from the eye's centre is
// carried on to the cornea sphere.
EyePoint eyePoint(double theta, double phi, double limbus, double corneaCentre) {
    const detail::Vec3d d{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                          std::cos(theta)};
    // The margin puts the limbus ring itself on the eyeball despite rounding. Both spheres meet
    // there, so the position agrees and only the choice of normal depends on it.
    if (!(theta < limbus - 1e-5))
        return {d, d};
    const double b = -2.0 * corneaCentre * std::cos(theta);
    const double c = corneaCentre * corneaCentre - eyeCorneaRadius * eyeCorneaRadius;
    // The larger root of t² + b t + c = 0, where the ray leaves the cornea sphere. With the centre
    // at about 0.445, theta = 0 gives t = 0.445 + 0.65 = 1.095, so the cornea stands out about a
    // tenth of the radius.
    const double t = (std::sqrt(std::max(b * b - 4.0 * c, 0.0)) - b) / 2.0;
    const detail::Vec3d p = d * t;
    return {p, detail::normalized(p - detail::Vec3d{0.0, 0.0, corneaCentre})};
}

} // namespace

// Smooth normals, one per point. Cross products are summed unnormalized, their length being twice
// the triangle's area, so large triangles weigh more than slivers.
std::vector<Vec3f> vertexNormals(const ScalpMesh& mesh) {
    const std::vector<Vec3f>& points = mesh.points();
    std::vector<Vec3f> normals(points.size());
    for (const ScalpMesh::Triangle& tri : mesh.triangles()) {
        const Vec3f& p0 = points[static_cast<std::size_t>(tri[0])];
        const Vec3f n = cross(points[static_cast<std::size_t>(tri[1])] - p0,
                              points[static_cast<std::size_t>(tri[2])] - p0);
        for (int32_t corner : tri)
            normals[static_cast<std::size_t>(corner)] += n;
    }
    for (Vec3f& n : normals)
        n = normalized(n);
    return normals;
}

// Builds the vertex and index buffers of a surface; both stay empty when it has no mesh. Triangle
// order is kept, and index c belongs to corner c % 3 of triangle c / 3.
SurfaceMesh buildSurfaceMesh(const Surface& surface) {
    SurfaceMesh out;
    if (!surface.mesh)
        return out;
    const ScalpMesh& mesh = *surface.mesh;
    const std::vector<Vec3f>& points = mesh.points();
    const std::vector<ScalpMesh::Triangle>& triangles = mesh.triangles();
    const std::size_t corners = 3 * triangles.size();
    const std::vector<Vec3f> smooth = vertexNormals(mesh);
    // Normals or UVs whose count does not match the corners are ignored as a whole, never read in
    // part: smooth normals and zero UVs take their place.
    const bool ownNormals = surface.cornerNormals.size() == corners;
    const bool ownUvs = mesh.cornerUvs().size() == corners;

    CornerWelder welder(corners, points.size());
    out.indices.resize(corners);
    for (std::size_t c = 0; c < corners; ++c) {
        CornerKey key;
        key.point = triangles[c / 3][c % 3];
        key.normal = ownNormals ? surface.cornerNormals[c] : smooth[key.point];
        if (ownUvs)
            key.uv = mesh.cornerUvs()[c];
        out.indices[c] = welder.vertexOf(key);
    }
    const std::vector<CornerKey>& vertices = welder.keys;

    // Summed per welded vertex, so triangles share a tangent only where they also share normal and
    // UV.
    std::vector<Vec3f> tangents(vertices.size()), bitangents(vertices.size());
    for (std::size_t c = 0; c < corners; c += 3) {
        const CornerKey& k0 = vertices[out.indices[c]];
        const CornerKey& k1 = vertices[out.indices[c + 1]];
        const CornerKey& k2 = vertices[out.indices[c + 2]];
        const Vec3f e1 = points[k1.point] - points[k0.point];
        const Vec3f e2 = points[k2.point] - points[k0.point];
        const float ds1 = k1.uv[0] - k0.uv[0], dt1 = k1.uv[1] - k0.uv[1];
        const float ds2 = k2.uv[0] - k0.uv[0], dt2 = k2.uv[1] - k0.uv[1];
        const float det = ds1 * dt2 - ds2 * dt1;
        // Triangles with no area in UV space, or with NaN UVs, add nothing. Without UVs this skips
        // every triangle, and writeSurfaceTangent falls back to an axis.
        if (!(std::abs(det) >= 1e-12f))
            continue;
        // Solves e1 = ds1 t + dt1 b and e2 = ds2 t + dt2 b. UV steps (1, 0) and (0, 1) give t = e1
        // and b = e2; mirroring the first to (-1, 0) makes det -1 and t = -e1, with b unchanged.
        const Vec3f t = (e1 * dt2 - e2 * dt1) / det;
        const Vec3f b = (e2 * ds1 - e1 * ds2) / det;
        for (std::size_t k = 0; k < 3; ++k) {
            tangents[out.indices[c + k]] += t;
            bitangents[out.indices[c + k]] += b;
        }
    }

    // Taken from the smooth normals even when the surface brings its own, so a hard edge does not
    // change the value.
    const std::vector<float> curvature = pointCurvatures(mesh, smooth);
    out.vertices.resize(surfaceVertexFloats * vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const CornerKey& k = vertices[v];
        const auto point = static_cast<std::size_t>(k.point);
        // Layout: position 0-2, normal 3-5, tangent with sign 6-9, UV 10-11, occlusion 12,
        // curvature 13. Whatever reads the buffer must agree with these offsets.
        float* o = out.vertices.data() + surfaceVertexFloats * v;
        o[0] = points[point].x;
        o[1] = points[point].y;
        o[2] = points[point].z;
        o[3] = k.normal.x;
        o[4] = k.normal.y;
        o[5] = k.normal.z;
        writeSurfaceTangent(k.normal, tangents[v], bitangents[v], o + 6);
        o[10] = k.uv[0];
        o[11] = k.uv[1];
        // A point beyond the end of the occlusion array, or any point when it is empty, counts as
        // fully open.
        o[12] = point < surface.occlusion.size() ? surface.occlusion[point] : 1.0f;
        o[13] = curvature[point];
    }
    return out;
}

// The share of each point's hemisphere rays that hit nothing within maxDistance: 1 is fully open,
// 0 fully blocked. Without rays or occluders every point is open.
std::vector<float> vertexOcclusion(const ScalpMesh& mesh,
                                   const std::vector<std::shared_ptr<const ScalpMesh>>& occluders,
                                   int rays, float maxDistance) {
    const std::vector<Vec3f>& points = mesh.points();
    std::vector<float> open(points.size(), 1.0f);
    if (rays <= 0 || occluders.empty())
        return open;
    const std::vector<Vec3f> normals = vertexNormals(mesh);
    // Just above the surface, so that a mesh among its own occluders does not hit itself.
    const float lift = 0.001f * maxDistance;
    // Blocks of points with their scratch: a point's rays are cast only at the occluders they
    // can reach, which on a head leaves out a prop or an eye behind the point's horizon.
    constexpr std::size_t block = 64;
    // The block count rounds up: 130 points make 3 blocks, the last with 2 points. Each block
    // writes only its own points' entries of open, so the threads need no lock.
    parallelFor(0, (points.size() + block - 1) / block, [&](std::size_t b) {
        std::vector<Vec3f> directions(static_cast<std::size_t>(rays));
        std::vector<RaysFromPoint> reached;
        reached.reserve(occluders.size());
        for (std::size_t a = b * block; a < std::min(points.size(), (b + 1) * block); ++a) {
            const detail::OcclusionRays hemisphere(normals[a]);
            const Vec3f origin = points[a] + normals[a] * lift;
            // The smallest component along the normal and the greatest length over this point's
            // rays bound them all, letting mayHitWithin reject a whole occluder before any ray is
            // cast.
            float least = std::numeric_limits<float>::infinity();
            float longestSquared = 0.0f;
            for (int i = 0; i < rays; ++i) {
                const Vec3f d = hemisphere.direction(a, i, rays);
                directions[static_cast<std::size_t>(i)] = d;
                // NaN stays, so that mayHitWithin sees it.
                const float along = dot(d, normals[a]);
                const float size = lengthSquared(d);
                least = along < least || std::isnan(along) ? along : least;
                longestSquared = size > longestSquared || std::isnan(size) ? size : longestSquared;
            }
            // Rounding of the products above, far inside the slack the test allows.
            const float longest = std::sqrt(longestSquared) * (1.0f + 1e-5f);
            // Lowered so that rounding can only widen the bound and keep an extra occluder, not
            // drop one a ray could reach.
            least -= 1e-5f * longest;
            reached.clear();
            for (const std::shared_ptr<const ScalpMesh>& occluder : occluders)
                if (occluder && RaysFromPoint(*occluder, origin)
                                    .mayHitWithin(normals[a], least, longest, maxDistance))
                    reached.emplace_back(*occluder, origin);
            int blocked = 0;
            // Rays go in groups of 64 because each owns one bit of the hit mask; 100 rays make
            // groups of 64 and 36.
            for (std::size_t first = 0; first < directions.size(); first += 64) {
                const std::span<const Vec3f> group(
                    directions.data() + first,
                    std::min<std::size_t>(64, directions.size() - first));
                uint64_t hit = 0;
                for (const RaysFromPoint& occluder : reached)
                    hit |= occluder.hitsWithinEach(group, maxDistance, hit);
                blocked += std::popcount(hit);
            }
            open[a] = 1.0f - static_cast<float>(blocked) / static_cast<float>(rays);
        }
    });
    return open;
}

// Builds an eye as rings of vertices around the forward axis, front pole first. The frame s, u, f
// is right-handed with f as the eye's z axis; up need only be a rough hint.
Surface sphereSurface(const Vec3f& centre, const Vec3f& forward, const Vec3f& up, float radius,
                      const SurfaceMaterial& material, int latitudes, int longitudes) {
    if (latitudes < 1 || longitudes < 1)
        throw std::invalid_argument("an eye needs at least one latitude and one longitude");
    Surface eye;
    eye.name = "eye";
    eye.material = material;
    eye.isEye = true;
    eye.eyeCenter = centre;
    eye.eyeForward = normalized(forward);
    eye.eyeRadius = radius;

    const detail::Vec3d f = detail::widened(eye.eyeForward);
    const auto orthogonalToForward = [&f](const detail::Vec3d& v) { return v - f * dot(v, f); };
    detail::Vec3d u = orthogonalToForward(detail::widened(up));
    // An up that is zero or parallel to forward leaves nothing after projection, so a world axis
    // well away from forward replaces it. That axis is not yet orthogonal, hence the second
    // projection below.
    if (std::sqrt(dot(u, u)) < 1e-6)
        u = std::abs(f.y) < 0.9 ? detail::Vec3d{0, 1, 0} : detail::Vec3d{1, 0, 0};
    u = detail::normalized(orthogonalToForward(u));
    const detail::Vec3d s = detail::normalized(cross(u, f));
    eye.eyeUp = detail::narrowed(u);

    const double limbus = std::acos(eyeLimbusZ);
    // Places the cornea sphere so that it passes through the limbus ring: 0.871 - sqrt(0.4225 -
    // 0.2414) is about 0.445.
    const double corneaCentre =
        eyeLimbusZ - std::sqrt(eyeCorneaRadius * eyeCorneaRadius - (1.0 - eyeLimbusZ * eyeLimbusZ));
    std::vector<double> rings;
    for (int k = 0; k <= latitudes; ++k)
        rings.push_back(k * std::numbers::pi / latitudes);
    // An extra ring exactly on the limbus, about 29.4 degrees from the front, makes mesh edges
    // follow the cornea's border at any latitude count. Sorting puts it between its neighbours, as
    // the bands below join consecutive rings.
    rings.push_back(limbus);
    std::sort(rings.begin(), rings.end());

    // One more column than longitudes: the last repeats the first meridian's positions with u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    const auto columns = static_cast<std::size_t>(longitudes) + 1;
    std::vector<Vec3f> positions, normals;
    std::vector<ScalpMesh::Uv> uvs;
    positions.reserve(rings.size() * columns);
    normals.reserve(rings.size() * columns);
    uvs.reserve(rings.size() * columns);
    const detail::Vec3d c = detail::widened(centre);
    for (const double theta : rings)
        for (std::size_t j = 0; j < columns; ++j) {
            const double phi = 2.0 * std::numbers::pi * static_cast<double>(j) / longitudes;
            const EyePoint p = eyePoint(theta, phi, limbus, corneaCentre);
            const detail::Vec3d world = s * p.position.x + u * p.position.y + f * p.position.z;
            positions.push_back(detail::narrowed(c + world * radius));
            normals.push_back(detail::narrowed(s * p.normal.x + u * p.normal.y + f * p.normal.z));
            // v falls from 1 at the front pole to 0 at the back, with 0.5 on the equator.
            uvs.push_back({static_cast<float>(static_cast<double>(j) / longitudes),
                           static_cast<float>(1.0 - theta / std::numbers::pi)});
        }

    std::vector<ScalpMesh::Triangle> triangles;
    const auto vertex = [columns](std::size_t k, std::size_t j) {
        return static_cast<int32_t>(k * columns + j);
    };
    for (std::size_t k = 0; k + 1 < rings.size(); ++k)
        for (std::size_t j = 0; j + 1 < columns; ++j) {
            // Each quad gives two triangles wound counter-clockwise seen from outside. At the
            // poles a ring shrinks to a point, so the triangle with two corners there is left out:
            // 6 latitudes and 8 longitudes give 7 bands and 2 * 8 * 7 - 16 = 96 triangles.
            if (k != 0)
                triangles.push_back({vertex(k, j), vertex(k + 1, j), vertex(k, j + 1)});
            if (k + 2 != rings.size())
                triangles.push_back({vertex(k, j + 1), vertex(k + 1, j), vertex(k + 1, j + 1)});
        }

    std::vector<ScalpMesh::Uv> cornerUvs;
    cornerUvs.reserve(3 * triangles.size());
    eye.cornerNormals.reserve(3 * triangles.size());
    // Spreads the grid's normals and UVs over the corners, the form buildSurfaceMesh looks for.
    // This has to precede the move of triangles into the mesh.
    for (const ScalpMesh::Triangle& tri : triangles)
        for (int32_t v : tri) {
            cornerUvs.push_back(uvs[static_cast<std::size_t>(v)]);
            eye.cornerNormals.push_back(normals[static_cast<std::size_t>(v)]);
        }
    auto mesh = std::make_shared<ScalpMesh>(std::move(positions), std::move(triangles));
    // UVs are set while the mesh is still held as non-const; the surface keeps it through a
    // pointer to const.
    mesh->setCornerUvs(std::move(cornerUvs));
    eye.mesh = std::move(mesh);
    return eye;
}

} // namespace velloran::app
