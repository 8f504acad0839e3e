#pragma once

#include <memory>

namespace velloran {

class ScalpMesh;

// The rest pose of the placement surface, which relaxation and blends measure on: the surface
// itself without rest points, else a mesh of its rest points built on first use. One per
// evaluation, used from the evaluating thread.
class RestPoseMesh {
public:
    explicit RestPoseMesh(const ScalpMesh& surface);
    ~RestPoseMesh();
    RestPoseMesh(const RestPoseMesh&) = delete;
    RestPoseMesh& operator=(const RestPoseMesh&) = delete;

    const ScalpMesh& mesh();

private:
    const ScalpMesh& surface_;
    std::unique_ptr<const ScalpMesh> built_;
};

} // namespace velloran
