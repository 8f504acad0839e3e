#include "app/lookdev/HairBuildRunner.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <system_error>
#include <utility>

namespace velloran::app {

HairBuildRunner::HairBuildRunner()
    : HairBuildRunner(buildHairBuffers,
                      [](std::function<void()> work) { return std::thread(std::move(work)); }) {}

HairBuildRunner::HairBuildRunner(BuildFunction build, ThreadStart start)
    : buildFunction(std::move(build)), startThread(std::move(start)) {}

HairBuildRunner::~HairBuildRunner() {
    if (buildThread.joinable())
        buildThread.join();
}

bool HairBuildRunner::start(std::shared_ptr<const StrandSet> hair,
                            std::shared_ptr<const ScalpMesh> scalp, uint64_t version) {
    if (!hair || running())
        return false;
    if (buildThread.joinable())
        buildThread.join();
    auto build = std::make_shared<HairBuild>();
    build->version = version;
    // The worker owns what it reads and writes only the build, so the runner may drop the
    // build and the hair while it runs.
    auto work = [build, hair = std::move(hair), scalp = std::move(scalp),
                 run = buildFunction]() mutable {
        std::shared_ptr<const HairBuffers> buffers;
        try {
            buffers = std::make_shared<const HairBuffers>(run(*hair, scalp.get()));
        } catch (...) {
            // A failed build (memory ran out on a large groom) publishes no buffers; the
            // consumer then builds on its own thread and reports a failure there.
        }
        build->buffers = std::move(buffers);
        build->done.store(true, std::memory_order_release);
        hair.reset();
        scalp.reset();
    };
    try {
        buildThread = startThread(std::move(work));
    } catch (const std::system_error&) {
        // No thread: nothing is running, and the next synchronisation builds in place.
        return false;
    }
    hairBuild = std::move(build);
    return true;
}

bool HairBuildRunner::running() const {
    return hairBuild && !hairBuild->done.load(std::memory_order_acquire);
}

HairBuildTake HairBuildRunner::take(uint64_t version, bool texturesExist) {
    if (!hairBuild)
        return {};
    if (hairBuild->version == version && texturesExist) {
        if (!hairBuild->done.load(std::memory_order_acquire))
            return {HairBuildAnswer::wait, nullptr};
        if (buildThread.joinable())
            buildThread.join();
        std::shared_ptr<const HairBuffers> buffers = std::move(hairBuild->buffers);
        hairBuild.reset();
        if (!buffers)
            return {};
        return {HairBuildAnswer::result, std::move(buffers)};
    }
    drop();
    return {};
}

void HairBuildRunner::drop() { hairBuild.reset(); }

} // namespace velloran::app
