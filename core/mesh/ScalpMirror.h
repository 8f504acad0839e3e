#pragma once

#include "mesh/Mat3f.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;

// The frame that carries offsets near a surface point to its mirror image.
struct MirrorFrame {
    Vec3f origin;         // the closest surface point of the query
    Vec3f mirroredOrigin; // its mirror image on the surface
    Mat3f toLocal;        // offset from origin -> coordinates in the triangle's frame
    Mat3f fromLocal;      // those coordinates -> offset from mirroredOrigin
};

// Where each vertex of a scalp lands when the scalp is mirrored in the plane x = middle of its
// box, built once on the rest pose as surface locations, so it serves every pose of the mesh.
// Immutable; shared through ScalpMirror::of.
class ScalpMirror {
public:
    std::vector<StrandRoot> mirrorLocations; // per vertex: the location of its mirror image
    std::vector<int32_t> mirrorVertices;     // per vertex: the vertex there, or -1
    uint64_t vertexCount = 0;
    uint64_t triangleCount = 0;
    uint64_t meshKey = 0; // the rest-pose key of the mesh it was built for

    explicit ScalpMirror(const ScalpMesh& scalp);

    // The shared mirror of the scalp from a cache of the 4 most recently built, built outside
    // the cache lock on a miss.
    static std::shared_ptr<const ScalpMirror> of(const ScalpMesh& scalp);

    // Whether the mirror was built for a mesh of the scalp's point and triangle counts (and one
    // with points).
    bool matches(const ScalpMesh& scalp) const;
    // The number of vertices with a mirror vertex.
    std::size_t mirroredCount() const;

    // The frame at the surface point of `scalp` closest to p; false when the scalp does not
    // match or has no surface.
    bool mirrorFrame(const ScalpMesh& scalp, const Vec3f& p, MirrorFrame& frame) const;
    // The mirror image of p, keeping its height over the surface; p when there is no frame.
    Vec3f mirrorPoint(const ScalpMesh& scalp, const Vec3f& p) const;
    // The mirror image of direction d at p; d when there is no frame.
    Vec3f mirrorDirection(const ScalpMesh& scalp, const Vec3f& p, const Vec3f& d) const;
};

} // namespace velloran
