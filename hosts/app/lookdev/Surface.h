#pragma once

#include "app/lookdev/SurfaceMaterial.h"
#include "mesh/ScalpMesh.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran::app {

// A shaded scene surface (scalp, prop or eye), shared through pointers to const. The eye fields
// are read for every surface and keep their defaults on surfaces that are not eyes.
struct Surface {
    std::string name;
    std::shared_ptr<const ScalpMesh> mesh; // may be null
    std::vector<Vec3f> cornerNormals;      // empty, or one per triangle corner
    std::vector<float> occlusion;          // empty, or one per mesh point
    SurfaceMaterial material;
    bool castsShadows = true;
    bool isEye = false;
    Vec3f eyeCenter{0, 0, 0};
    Vec3f eyeForward{0, 0, 1};
    Vec3f eyeUp{0, 1, 0};
    float eyeRadius = 1.2f;
    uint64_t revision = 1; // changes whenever the geometry changes
};

} // namespace velloran::app
