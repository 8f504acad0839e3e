#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velloran::gpu {
class GLWorker;
} // namespace velloran::gpu

namespace velloran::app {

// OpenGL buffers given their storage and their bytes on a worker whose context shares the
// viewport's. A CPU rasteriser zeroes a buffer's new storage as it is made: 180 ms for the
// 240 MB of a million strands' positions, which the window's thread would otherwise wait for.
// The buffers are names of the viewport's context; nothing may draw or write them until the
// fill is done.
class StagedBufferFill {
public:
    struct Target {
        uint32_t name = 0;
        uint64_t bytes = 0;
        // Written into the storage the buffer holds (of these bytes), which nothing draws until
        // the fill is done; else given new storage first.
        bool inPlace = false;
    };
    // Buffers one writer fills together, each mapped whole: dst[i] is targets[i]'s bytes.
    // Without a writer the buffers only get their storage, bytes undefined.
    struct Fill {
        std::vector<Target> targets;
        std::function<void(void* const* dst)> write;
    };
    enum class State { Running, Done, Failed };

    // Posts the fills as one job.
    StagedBufferFill(gpu::GLWorker& worker, std::vector<Fill> fills);
    // Waits for the job where it has begun; one not begun yet is dropped.
    ~StagedBufferFill();
    StagedBufferFill(const StagedBufferFill&) = delete;
    StagedBufferFill& operator=(const StagedBufferFill&) = delete;

    // Failed: the worker's context was not current, or a buffer could not be made or mapped;
    // the buffers' bytes are then undefined. Done: every byte written and finished on the GPU
    // side, for the viewport's context to draw.
    State state() const;

private:
    struct Job;
    std::shared_ptr<Job> job_;
};

} // namespace velloran::app
