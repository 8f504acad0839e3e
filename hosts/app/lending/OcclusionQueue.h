#pragma once

#include "app/lending/BackgroundCommand.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace velloran {
class ScalpMesh;
}

namespace velloran::app {

struct Surface;

// Ambient occlusion of props and eyes, cast on a worker so that adding a large prop never holds
// the window: a surface shows unoccluded until its values land. Casts run one at a time in the
// order asked and land in that order on the context's thread; the worker reads only meshes.
class OcclusionQueue {
public:
    // What one surface's occlusion is cast from.
    struct Job {
        std::shared_ptr<Surface> surface;
        std::shared_ptr<const ScalpMesh> mesh;
        std::vector<std::shared_ptr<const ScalpMesh>> occluders;
        int rays = 0;
        float maxDistance = 0.0f;
    };

    // `landed` runs after each cast's values were written into its surfaces.
    OcclusionQueue(QObject* context, std::function<void()> landed);

    // Casts the jobs, on the worker when `background` is set, else before returning. A surface
    // whose mesh changed meanwhile keeps what it has.
    void cast(std::vector<Job> jobs, bool background);
    bool busy() const { return worker_.running() || !waiting_.empty(); }

private:
    void startNext();
    void land(const std::vector<Job>& jobs, std::vector<std::vector<float>> values);

    BackgroundCommand worker_;
    std::deque<std::vector<Job>> waiting_;
    std::function<void()> landed_;
};

} // namespace velloran::app
