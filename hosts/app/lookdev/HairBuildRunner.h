#pragma once

#include "app/lookdev/HairBuffers.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace velloran::app {

// One background build of the hair buffers, shared by the runner and its worker thread. The
// worker stores `buffers` (null when the build failed), then sets `done` with release ordering;
// `buffers` is read only after an acquire load of `done` gave true.
struct HairBuild {
    uint64_t version = 0; // the hair version the build was started for
    std::atomic<bool> done{false};
    std::shared_ptr<const HairBuffers> buffers;
};

// What HairBuildRunner::take found: keep the old hair and ask for another frame (wait), the
// finished buffers (result), or nothing to use, so the caller builds on its own thread (none).
enum class HairBuildAnswer { wait, result, none };

struct HairBuildTake {
    HairBuildAnswer answer = HairBuildAnswer::none;
    std::shared_ptr<const HairBuffers> buffers; // set with result only
};

// Runs full hair builds on one worker thread at a time, so that a new groom does not stall the
// user-interface thread, and hands their results over by the `done` flag alone. Every member
// is called on one thread (the user-interface thread); the destructor joins the worker.
class HairBuildRunner {
public:
    using BuildFunction = std::function<HairBuffers(const StrandSet&, const ScalpMesh*)>;
    using ThreadStart = std::function<std::thread(std::function<void()>)>;

    // A runner of buildHairBuffers on std::thread; tests pass their own build or start.
    HairBuildRunner();
    HairBuildRunner(BuildFunction build, ThreadStart startThread);
    ~HairBuildRunner();
    HairBuildRunner(const HairBuildRunner&) = delete;
    HairBuildRunner& operator=(const HairBuildRunner&) = delete;

    // Starts building the hair (with the scalp, may be null) for `version` and returns true.
    // Returns false, starting nothing, when a build still runs or the hair is null, and when
    // the thread cannot be started (the caller then builds on its own thread). Joins the
    // previous worker first, waiting for it if it still runs a dropped build.
    bool start(std::shared_ptr<const StrandSet> hair, std::shared_ptr<const ScalpMesh> scalp,
               uint64_t version);

    // Whether a build has started and not yet finished.
    bool running() const;

    // The current build's result when it was started for `version`, the textures exist and it
    // has finished (then joined and dropped); wait while such a build runs. Otherwise the
    // build, if any, is dropped unused (its worker is joined at the next start) and the answer
    // is none, as it is for a build that failed.
    HairBuildTake take(uint64_t version, bool texturesExist);
    // Drops the current build, if any, unused; its worker is joined at the next start.
    void drop();

private:
    BuildFunction buildFunction;
    ThreadStart startThread;
    std::shared_ptr<HairBuild> hairBuild; // the build started last
    std::thread buildThread;
};

} // namespace velloran::app
