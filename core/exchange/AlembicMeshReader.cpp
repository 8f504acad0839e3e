/*
 * Finds one polygon mesh in an Alembic archive and delivers its points in world space at a given
 * time, alone or built into a triangle mesh. The constructor walks the object tree once and keeps
 * the archive, the mesh and the xforms above it. pointsAt blends the two samples around the asked
 * time and then applies the xform chain. read takes its points from pointsAt but faces and UVs
 * from the first sample, so the topology does not follow the time.
 */
#include "exchange/AlembicMeshReader.h"

#include "exchange/SampleBracket.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/MeshReader.h"
#include "exchange/alembic/XformReader.h"
#include "exchange/detail/alembicReading.h"
#include "exchange/xformMatrixAt.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>

namespace velloran {

using detail::readingArchive;

struct AlembicMeshReader::State {
    std::string path;
    abc::Archive archive;
    abc::MeshReader mesh;
    // Outermost first, the order in which pointsAt multiplies them.
    std::vector<abc::XformReader> xformChain;
};

namespace {

// Points blended or transformed per task; below it a loop is not worth one.
constexpr std::size_t pointGrain = 4096;

// Depth first in pre-order; a name is compared with own names at every depth. Below an object
// whose name matched, any polygon mesh is taken. On success `chain` holds the xforms above the
// mesh. An explicit stack, so deep archives do not exhaust the thread's stack.
bool findPolyMesh(const abc::Object& top, const std::string& name, bool anyMesh,
                  std::vector<abc::Object>& chain, abc::Object& meshOut) {
    struct Visit {
        abc::Object object;
        bool anyMesh = false;
        std::size_t nextChild = 0;
    };
    std::vector<Visit> path;
    // Takes the object when it is the mesh; else the walk goes on below it.
    const auto enter = [&](abc::Object object, bool anyAbove) {
        // With the name "head", an xform head above a mesh headShape matches first and passes the
        // flag down, so the mesh is taken although its own name differs.
        const bool any = anyAbove || object.name() == name;
        if (any && abc::MeshReader::matches(object.metadata())) {
            meshOut = std::move(object);
            return true;
        }
        path.push_back({std::move(object), any});
        return false;
    };
    bool found = enter(top, anyMesh);
    while (!found && !path.empty()) {
        Visit& current = path.back();
        if (current.nextChild == current.object.childCount()) {
            path.pop_back();
            continue;
        }
        // enter may grow path and move its elements, so current is not used after the call.
        // nextChild has already advanced by then, so the walk later resumes at the next sibling.
        const bool anyAbove = current.anyMesh;
        found = enter(current.object.child(current.nextChild++), anyAbove);
    }
    // path now holds just the objects above the mesh, since enter does not push the mesh itself;
    // walking it front to back puts the outermost xform first.
    if (found)
        for (const Visit& visit : path)
            if (abc::XformReader::matches(visit.object.metadata()))
                chain.push_back(visit.object);
    return found;
}

// transformPoint's arithmetic (same operations in the same order), written lane-wise so that the
// compiler computes x, y, z and w together, and without the division when the matrix keeps w at
// 1 (x / 1 is x): a call and a division per point were most of a frame's time.
template <bool affine>
void transformPoints(std::vector<Vec3f>& points, const abc::M44d& world) {
    const std::array<double, 16> m = world.m;
    parallelFor(
        0, points.size(),
        [&](std::size_t i) {
            const double x = points[i].x;
            const double y = points[i].y;
            const double z = points[i].z;
            // A point is a row vector with w = 1, so the translation sits in elements 12 to 14:
            // with 5 in element 12 and an otherwise identity matrix, (1, 2, 3) becomes (6, 2, 3).
            double r[4];
            for (int j = 0; j < 4; ++j)
                r[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
            if constexpr (affine)
                points[i] = {static_cast<float>(r[0]), static_cast<float>(r[1]),
                             static_cast<float>(r[2])};
            else
                points[i] = {static_cast<float>(r[0] / r[3]), static_cast<float>(r[1] / r[3]),
                             static_cast<float>(r[2] / r[3])};
        },
        pointGrain);
}

void transformPoints(std::vector<Vec3f>& points, const abc::M44d& world) {
    // These four elements make up w: with 0, 0, 0 and 1 it is 1 for finite points.
    if (world.m[3] == 0.0 && world.m[7] == 0.0 && world.m[11] == 0.0 && world.m[15] == 1.0)
        transformPoints<true>(points, world);
    else
        transformPoints<false>(points, world);
}

// next must hold at least as many points as points does. With a = 0.25, coordinates 2 and 6 give
// 0.75 * 2 + 0.25 * 6 = 3.
void blendPoints(std::vector<Vec3f>& points, const std::vector<Vec3f>& next, float a) {
    parallelFor(
        0, points.size(),
        [&](std::size_t i) {
            const Vec3f& p = points[i];
            const Vec3f& q = next[i];
            points[i] = {(1.0f - a) * p.x + a * q.x, (1.0f - a) * p.y + a * q.y,
                         (1.0f - a) * p.z + a * q.z};
        },
        pointGrain);
}

// Both the time span of the positions and the xforms' own spans, merged.
void widenRange(bool& found, double& start, double& end, double t0, double t1) {
    // The first span is taken whole because start and end mean nothing before it; later ones only
    // widen it, so 0 to 2 and 1 to 5 give 0 to 5.
    start = found ? std::min(start, t0) : t0;
    end = found ? std::max(end, t1) : t1;
    found = true;
}

} // namespace

AlembicMeshReader::AlembicMeshReader(const std::string& path, const std::string& objectName) {
    abc::Object found;
    std::vector<abc::Object> chain;
    abc::Archive archive = readingArchive(path, [&] {
        abc::Archive opened(path);
        // An empty name sets anyMesh from the top, so the first mesh of the walk is taken.
        findPolyMesh(opened.top(), objectName, objectName.empty(), chain, found);
        return opened;
    });
    if (!found.valid())
        throw AlembicError("'" + path + "': no polygon mesh" +
                           (objectName.empty() ? "" : " named '" + objectName + "'"));
    state_ = readingArchive(path, [&] {
        std::vector<abc::XformReader> xforms(chain.begin(), chain.end());
        return std::make_unique<State>(
            State{path, std::move(archive), abc::MeshReader(found), std::move(xforms)});
    });
}

AlembicMeshReader::~AlembicMeshReader() = default;

std::vector<Vec3f> AlembicMeshReader::pointsAt(double time) const {
    const State& s = *state_;
    return readingArchive(s.path, [&] {
        const SampleBracket bracket =
            bracketSamples(s.mesh.timeSampling(), s.mesh.sampleCount(), time);
        std::vector<Vec3f> points =
            s.mesh.positions().read<Vec3f>(abc::SampleSelector::atIndex(bracket.index0));
        std::vector<Vec3f> next;
        if (bracket.index1 != bracket.index0 && bracket.alpha > 0.0)
            next = s.mesh.positions().read<Vec3f>(abc::SampleSelector::atIndex(bracket.index1));
        // A later sample with another point count is not blended.
        const bool blend = !next.empty() && next.size() == points.size();
        abc::M44d world;
        bool allIdentity = true;
        for (const abc::XformReader& xform : s.xformChain) {
            const abc::M44d local = xformMatrixAt(xform, time);
            // The flag comes from the first sample, whatever the time.
            const bool inherits = xform.sample(abc::SampleSelector::atIndex(0)).inherits;
            // The parents' product stands on the right because points multiply from the left. An
            // xform that does not inherit drops the transforms above it, so the mesh is placed by
            // that xform and those below.
            world = inherits ? local * world : local;
            allIdentity = allIdentity && local.isIdentity();
        }
        // Blending comes first, as both samples are in the mesh's own space and world already
        // belongs to the asked time.
        if (blend)
            blendPoints(points, next, static_cast<float>(bracket.alpha));
        if (!allIdentity)
            transformPoints(points, world);
        return points;
    });
}

std::shared_ptr<const ScalpMesh> AlembicMeshReader::read(double time) const {
    const State& s = *state_;
    std::vector<Vec3f> points = pointsAt(time);
    // Only the points follow the time. If their count at that time is too small for the first
    // sample's faces, the index check below throws.
    const abc::SampleSelector first = abc::SampleSelector::atIndex(0);
    std::vector<int32_t> indices;
    std::vector<int32_t> counts;
    abc::IndexedSample<abc::V2f> uvs;
    bool uvsPerPoint = false;
    readingArchive(s.path, [&] {
        indices = s.mesh.faceIndices().read<int32_t>(first);
        counts = s.mesh.faceCounts().read<int32_t>(first);
        const abc::GeomParam& param = s.mesh.uvs();
        // A compound parameter without its indices is no parameter.
        if (!param.valid() ||
            (param.header().kind == abc::PropertyKind::Compound && !param.isIndexed()))
            return;
        uvs = param.readIndexed<abc::V2f>(first);
        const abc::GeometryScope scope = param.scope();
        uvsPerPoint = scope == abc::GeometryScope::Vertex || scope == abc::GeometryScope::Varying;
    });
    std::vector<ScalpMesh::Uv> expanded;
    expanded.reserve(uvs.indices.size());
    for (const uint32_t index : uvs.indices) {
        if (index >= uvs.values.size())
            throw AlembicError("a UV index out of range");
        expanded.push_back({uvs.values[index].x, uvs.values[index].y});
    }
    // UVs of the wrong count are left out instead of failing the read. A cube of 8 points and 6
    // quads needs 8 UVs when they are per point, 24 when per corner.
    const bool useUvs =
        !expanded.empty() && expanded.size() == (uvsPerPoint ? points.size() : indices.size());

    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> cornerUvs;
    triangles.reserve(indices.size() / 3);
    if (useUvs)
        cornerUvs.reserve(indices.size());
    const uint64_t pointCount = points.size();
    const auto point = [&](uint64_t corner) {
        const int32_t index = indices[corner];
        if (index < 0 || static_cast<uint64_t>(index) >= pointCount)
            throw AlembicError("a face index out of range");
        return index;
    };
    // 64-bit positions, so that hostile counts cannot wrap past the indices.
    uint64_t d = 0;
    for (const int32_t g : counts) {
        // Also refuses negative counts, which the cast below would turn into huge ones.
        if (g < 3)
            throw AlembicError("a face with fewer than 3 corners");
        const uint64_t corners = static_cast<uint64_t>(g);
        // Keeps the positions up to d + corners - 1 inside indices, which the loop below relies
        // on.
        if (d + corners > indices.size())
            throw AlembicError("face counts past the indices");
        // A fan around the face's first corner, with the last two corners of each triangle
        // swapped, which reverses the winding stored in the file. A quad starting at d = 4 gives
        // corner positions 4, 6, 5 and 4, 7, 6; a face of n corners gives n - 2 triangles.
        for (uint64_t i = 1; i + 1 < corners; ++i) {
            const ScalpMesh::Triangle t{point(d), point(d + i + 1), point(d + i)};
            triangles.push_back(t);
            if (!useUvs)
                continue;
            // Per-point UVs are looked up by point index, per-corner ones by position in the index
            // list; both follow the triangle's swapped order so that each UV stays with its
            // corner.
            if (uvsPerPoint) {
                for (const int32_t corner : t)
                    cornerUvs.push_back(expanded[static_cast<std::size_t>(corner)]);
            } else {
                cornerUvs.push_back(expanded[d]);
                cornerUvs.push_back(expanded[d + i + 1]);
                cornerUvs.push_back(expanded[d + i]);
            }
        }
        d += corners;
    }
    return readingArchive(s.path, [&] {
        auto mesh = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
        if (useUvs)
            mesh->setCornerUvs(std::move(cornerUvs));
        return std::shared_ptr<const ScalpMesh>(std::move(mesh));
    });
}

bool AlembicMeshReader::isAnimated() const {
    const State& s = *state_;
    if (s.mesh.sampleCount() >= 2 && !s.mesh.isConstant())
        return true;
    // An animated xform above the mesh also counts, for it moves points that are constant
    // themselves.
    return std::any_of(s.xformChain.begin(), s.xformChain.end(),
                       [](const abc::XformReader& xform) { return !xform.isConstant(); });
}

// Only the mesh and xforms with at least two samples add a span. start and end stay untouched when
// it returns false, and either may be null.
bool AlembicMeshReader::timeRange(double* start, double* end) const {
    const State& s = *state_;
    bool found = false;
    double first = 0.0;
    double last = 0.0;
    const std::size_t n = s.mesh.sampleCount();
    if (!s.mesh.isConstant() && n >= 2)
        widenRange(found, first, last, s.mesh.timeSampling().sampleTime(0),
                   s.mesh.timeSampling().sampleTime(n - 1));
    for (const abc::XformReader& xform : s.xformChain) {
        const std::size_t c = xform.sampleCount();
        if (!xform.isConstant() && c > 1)
            widenRange(found, first, last, xform.timeSampling().sampleTime(0),
                       xform.timeSampling().sampleTime(c - 1));
    }
    if (!found)
        return false;
    if (start != nullptr)
        *start = first;
    if (end != nullptr)
        *end = last;
    return true;
}

// The name of the mesh object itself, which may differ from the name searched for when an object
// above it matched.
const std::string& AlembicMeshReader::meshName() const { return state_->mesh.object().name(); }

} // namespace velloran
