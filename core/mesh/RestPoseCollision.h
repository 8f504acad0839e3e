#pragma once

#include "mesh/PointIndex.h"
#include "mesh/RigidFrame.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;
class MeshDistanceField;
struct CollisionProbe;
struct DistanceFieldOptions;

// Kept by the caller per query point between queries; never shared between threads.
struct CollisionHint {
    int64_t vertex = -1;       // the vertex found last time, -1 when none
    Vec3f lastPoint;           // where the point was when it was last found clear
    float clearRadius = -1.0f; // the point stays clear while it moves less than this; <= 0: unused
};

// Collision with a mesh deformed from its rest pose: the query point is carried into the rest
// pose through the surface frames of its nearest vertex, resolved against the rest pose's
// distance field, and the push is carried back. Shared as pointer to const; queries may run on
// any number of threads.
class RestPoseCollision {
public:
    // What depends only on the rest pose.
    struct Rest {
        std::shared_ptr<const ScalpMesh> mesh; // the mesh with its rest points as positions
        // Per vertex: the triangle holding its longest incident rest edge with the vertex's
        // weights in it (triangle -1 for a vertex of no triangle), and which edge of that
        // triangle (from corner i to corner (i + 1) mod 3) the frame's tangent follows.
        std::vector<StrandRoot> locations;
        std::vector<int32_t> edges;
        // The vertices sharing an edge with each vertex, ascending, in compressed rows.
        std::vector<int32_t> neighborOffsets;
        std::vector<int32_t> neighbors;
    };

    // The nearest-vertex search over the current positions of the vertices with a location.
    struct VertexIndex {
        PointIndex index;
        std::vector<int32_t> indexVertices; // the vertex of each index entry
    };

    // What depends on the current points.
    class Frame {
    public:
        Frame();
        ~Frame();

        // Built on first use, once; a thread that waits for it helps with the build's parallel
        // work, so a query from inside a parallel loop cannot deadlock on it.
        const VertexIndex& vertexIndex() const;

        std::shared_ptr<const Rest> rest;
        std::vector<Vec3f> points; // current positions
        // Per vertex: from = frame on the current mesh, to = frame on the rest mesh, both at the
        // vertex's location; both invalid for a vertex without one.
        std::vector<RigidFramePair> pairs;
        float longestEdge = 0.0f; // the longest triangle edge in the current positions

    private:
        struct IndexSlot;
        std::unique_ptr<IndexSlot> indexSlot_;
    };

    // 0 clear, 1 `push` moves p out, 2 undecided (the caller runs an exact query). The hint is
    // read and updated; a hint vertex outside this mesh's vertices counts as none.
    int32_t resolve(const Vec3f& p, float radius, float depth, float reach, Vec3f& push,
                    CollisionHint& hint, CollisionProbe* probe = nullptr) const;
    // A hint seeded from a known surface location: the location's corner nearest p, when it lies
    // within the longest edge of p; otherwise the empty hint.
    CollisionHint nearestCorner(const StrandRoot& location, const Vec3f& p) const;
    // The current points, adjacency, per-vertex frames and indexed vertices flattened into 32-bit
    // words for the GPU (floats as bit patterns); built on every call.
    std::shared_ptr<std::vector<uint32_t>> gpuTable() const;

    std::shared_ptr<const Frame> frame;
    std::shared_ptr<const MeshDistanceField> restField;
};

// The rest-pose collision of a mesh deformed from its rest pose, with rests, rest fields and
// frames shared through small process-wide caches; null when the mesh has no triangles, is not
// deformed, or radius + depth is not above twice the rest field's cell diagonal.
std::shared_ptr<const RestPoseCollision>
makeRestPoseCollision(const std::shared_ptr<const ScalpMesh>& mesh, float radius, float depth,
                      float reach, const DistanceFieldOptions& options);

} // namespace velloran
