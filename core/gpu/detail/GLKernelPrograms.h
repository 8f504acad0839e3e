#pragma once

#include "gpu/GLWorker.h"
#include "gpu/KernelNames.h"
#include "gpu/detail/GLFunctions.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velloran::gpu::detail {

// The 64 kernel programs of one OpenGL context, shared by every engine and sibling on it.
// Each kernel is pending, then ready or failed; a binary restored from the cache is checked
// when it is finished and compiled from source when the driver rejects it. Kernels compiled
// from source go to the platform's worker where it has one: a CPU rasteriser links on the
// calling thread, up to a second a kernel and 6.5 s for all of them, which would hold the
// window. Used on the context's thread only; the worker touches only the kernels handed to it.
class GLKernelPrograms {
public:
    // Made on the current context: restores what the cache holds and starts compiling the
    // rest (on the worker, else here, finishing all at once without parallel compilation).
    GLKernelPrograms(const GLFunctions& gl, void* context);
    GLKernelPrograms(const GLKernelPrograms&) = delete;
    GLKernelPrograms& operator=(const GLKernelPrograms&) = delete;
    ~GLKernelPrograms();

    // Whether the marker buffer still answers with its 16 bytes: false once the context
    // handle belongs to a new context.
    bool fresh() const;
    // Finishes the kernels whose compile completed and lets the worker go once none is
    // pending; at most once per 30 ms, never when stale.
    void advance();
    // Finishes every kernel whose cached binary awaits its link check.
    void finishGivenBinaries();
    // Whether the kernel can be dispatched; `wait` blocks until it is no longer pending (on the
    // worker too).
    // Throws "GPU preview: <its error>" for a failed kernel.
    bool kernelReady(int kernel, bool wait);

    unsigned program(int kernel) const { return kernels_[kernel].program; }
    int pendingCount() const { return pending_.load(); }
    // Whether kernels are pending or the worker, done with them, is still to be let go.
    bool compiling() const { return pending_.load() > 0 || worker_ != nullptr; }
    bool allRestored() const;
    void* context() const { return context_; }
    bool stale = false;

private:
    enum Status { pending = 0, ready = 1, failed = 2 };
    struct Kernel {
        GLuint program = 0;
        GLuint shader = 0;
        std::atomic<Status> status = pending;
        bool onWorker = false;
        bool binaryGiven = false;
        bool restored = false;
        std::string error;
        std::string source;
        std::filesystem::path cacheFile;
    };

    void compileFromSource(const std::vector<int>& kernels);
    void compileOnWorker(int kernel, bool contextCurrent);
    void takeBackFromWorker();
    void waitForWorker(int kernel);
    void startFromSource(int kernel);
    void allowParallelCompiles();
    void finish(int kernel);
    // The compiled kernel's error (empty when it linked); saves what linked to the cache.
    std::string settle(int kernel);
    void publish(int kernel, const std::string& error);
    void save(int kernel);
    std::string infoLog(GLuint object, bool program) const;

    GLFunctions gl_;
    void* context_ = nullptr;
    GLuint marker_ = 0;
    std::array<uint64_t, 2> markerWords_{};
    bool parallel_ = false;
    bool threadsSet_ = false;
    std::array<Kernel, kernelCount> kernels_;
    std::atomic<int> pending_ = kernelCount;
    int64_t lastAdvance_ = 0;
    bool workerAsked_ = false;
    std::atomic<bool> workerLost_ = false;
    std::mutex settledMutex_;
    std::condition_variable settled_;
    // Last, so that it stops before anything its jobs use goes.
    std::unique_ptr<GLWorker> worker_;
};

// The current context's programs: made when the context has none or, with checkFresh, when
// its old ones are stale (its handle now names another context).
std::shared_ptr<GLKernelPrograms> glKernelProgramsFor(const GLFunctions& gl, void* context,
                                                      bool checkFresh);

// The process-wide masks of ready and failed kernels (on any context) and the first failure.
struct GLKernelState {
    uint64_t ready = 0;
    uint64_t failed = 0;
    std::string firstFailure;
};
GLKernelState glKernelState();

} // namespace velloran::gpu::detail
