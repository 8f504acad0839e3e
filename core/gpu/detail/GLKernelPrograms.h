#pragma once

#include "gpu/KernelNames.h"
#include "gpu/detail/GLFunctions.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace velloran::gpu::detail {

// The 64 kernel programs of one OpenGL context, shared by every engine and sibling on it.
// Each kernel is pending, then ready or failed; a binary restored from the cache is checked
// when it is finished and compiled from source when the driver rejects it. Used on the
// context's thread only.
class GLKernelPrograms {
public:
    // Made on the current context: restores what the cache holds and starts compiling the
    // rest (finishing all at once without parallel compilation).
    GLKernelPrograms(const GLFunctions& gl, void* context);
    GLKernelPrograms(const GLKernelPrograms&) = delete;
    GLKernelPrograms& operator=(const GLKernelPrograms&) = delete;
    ~GLKernelPrograms();

    // Whether the marker buffer still answers with its 16 bytes: false once the context
    // handle belongs to a new context.
    bool fresh() const;
    // Finishes the kernels whose compile completed; at most once per 30 ms, never when stale.
    void advance();
    // Finishes every kernel whose cached binary awaits its link check.
    void finishGivenBinaries();
    // Whether the kernel can be dispatched; `wait` blocks until it is no longer pending.
    // Throws "GPU preview: <its error>" for a failed kernel.
    bool kernelReady(int kernel, bool wait);

    unsigned program(int kernel) const { return kernels_[kernel].program; }
    int pendingCount() const { return pending_; }
    bool allRestored() const;
    void* context() const { return context_; }
    bool stale = false;

private:
    enum Status { pending = 0, ready = 1, failed = 2 };
    struct Kernel {
        GLuint program = 0;
        GLuint shader = 0;
        Status status = pending;
        bool binaryGiven = false;
        bool restored = false;
        std::string error;
        std::string source;
        std::filesystem::path cacheFile;
    };

    void startFromSource(int kernel);
    void finish(int kernel);
    void save(int kernel);
    std::string infoLog(GLuint object, bool program) const;

    GLFunctions gl_;
    void* context_ = nullptr;
    GLuint marker_ = 0;
    std::array<uint64_t, 2> markerWords_{};
    bool parallel_ = false;
    bool threadsSet_ = false;
    std::array<Kernel, kernelCount> kernels_;
    int pending_ = kernelCount;
    int64_t lastAdvance_ = 0;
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
