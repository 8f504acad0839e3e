#pragma once

#include "mesh/Symmetry.h"
#include "reference/DirectionSample.h"
#include "reference/GuidesFromReferenceOptions.h"
#include "reference/PreparedView.h"

#include <vector>

namespace velloran {

class ScalpMesh;
struct HairShell;

// The read-only context of root classification, tracing and the hair shell; read by many
// threads at once once built.
struct ReferenceTracer {
    const ScalpMesh* scalp = nullptr; // not owned
    std::vector<PreparedView> views;
    GuidesFromReferenceOptions options;
    Symmetry symmetry;
    float scalpSize = 0.0f;
    float maxLength = 0.0f;
    float step = 0.0f;
    float lift = 0.0f;
    bool distanceBound = false;
    const HairShell* shell = nullptr;
    std::vector<float> colliderSigns; // one per collider
    float surfaceWeight = 0.0f;
    float gravityWeight = 0.0f;

    // Whether some view sees p, or its mirror image under an active symmetry, unoccluded on
    // its core matte.
    bool hasHairAt(const Vec3f& p) const;
    // What the views say about the hair direction at p (and, under an active symmetry, at its
    // mirror image, its plane normals mirrored back): each view seeing it on the wide matte
    // adds w n n^T with w its field confidence times viewWeight.
    DirectionSample sample(const Vec3f& p) const;
};

} // namespace velloran
