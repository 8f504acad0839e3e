/*
 * Casts batches of occlusion jobs, either at once on the calling thread or through a queue served
 * by one worker, and writes the values into the surfaces. The worker gets a copy of the meshes and
 * settings, while the jobs with their surfaces stay with the end call. Both ways meet in land,
 * which drops values whose surface has changed its mesh.
 */
#include "app/lending/OcclusionQueue.h"

#include "app/lookdev/Surface.h"
#include "app/lookdev/SurfaceGeometry.h"
#include "mesh/ScalpMesh.h"

#include <utility>

namespace velloran::app {
namespace {

// What the worker may read of a job: the meshes, never the surface the window owns.
struct Cast {
    std::shared_ptr<const ScalpMesh> mesh;
    std::vector<std::shared_ptr<const ScalpMesh>> occluders;
    int rays;
    float maxDistance;
};

std::vector<Cast> castsOf(const std::vector<OcclusionQueue::Job>& jobs) {
    std::vector<Cast> casts;
    casts.reserve(jobs.size());
    for (const OcclusionQueue::Job& job : jobs)
        casts.push_back({job.mesh, job.occluders, job.rays, job.maxDistance});
    return casts;
}

// A job without a mesh gives an empty list rather than none, which keeps values and jobs matched
// by index.
std::vector<float> castOne(const Cast& cast) {
    return cast.mesh ? vertexOcclusion(*cast.mesh, cast.occluders, cast.rays, cast.maxDistance)
                     : std::vector<float>();
}

} // namespace

OcclusionQueue::OcclusionQueue(QObject* context, std::function<void()> landed)
    : worker_(context), landed_(std::move(landed)) {}

void OcclusionQueue::cast(std::vector<Job> jobs, bool background) {
    // An empty batch returns without calling landed_.
    if (jobs.empty())
        return;
    if (background) {
        waiting_.push_back(std::move(jobs));
        if (!worker_.running())
            startNext();
        return;
    }
    std::vector<std::vector<float>> values;
    for (const Cast& cast : castsOf(jobs))
        values.push_back(castOne(cast));
    land(jobs, std::move(values));
}

void OcclusionQueue::startNext() {
    if (waiting_.empty())
        return;
    auto jobs = std::make_shared<std::vector<Job>>(std::move(waiting_.front()));
    waiting_.pop_front();
    // Filled by the worker and read by the end call; the worker is joined before that reads it, so
    // no lock is needed.
    auto values = std::make_shared<std::vector<std::vector<float>>>();
    worker_.start(
        [casts = castsOf(*jobs), values](const BackgroundCommand::Progress& progress) {
            for (std::size_t i = 0; i < casts.size(); ++i) {
                // Asked before each cast, so a stop waits for the cast under way: set during the
                // second of three, it leaves two values for three jobs, and none of the batch
                // lands.
                if (!progress(i, casts.size()))
                    return;
                values->push_back(castOne(casts[i]));
            }
        },
        [](std::size_t, std::size_t) {},
        [this, jobs, values] {
            // Stopped at the window's end: nothing lands.
            if (values->size() == jobs->size())
                land(*jobs, std::move(*values));
            startNext();
        });
}

void OcclusionQueue::land(const std::vector<Job>& jobs, std::vector<std::vector<float>> values) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Surface& surface = *jobs[i].surface;
        // Compared by pointer: the values belong to the vertices of the mesh they were cast from.
        // A skipped surface keeps its revision too.
        if (surface.mesh != jobs[i].mesh)
            continue;
        surface.occlusion = std::move(values[i]);
        ++surface.revision;
    }
    landed_();
}

} // namespace velloran::app
