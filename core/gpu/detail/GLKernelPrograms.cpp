/*
 * Keeps the compute programs of one OpenGL context, one a kernel, and brings each from pending to
 * ready or failed. The constructor hands cached binaries to the driver and compiles the rest, on a
 * worker with a shared context if the platform has one, otherwise on this thread. Later calls to
 * advance and kernelReady collect the results. finish or the worker's job settles a kernel, saves
 * its new binary and publishes the outcome, which also goes into a state shared by the whole
 * process. A marker buffer shows whether the current context is still the one these programs
 * belong to.
 */
#include "gpu/detail/GLKernelPrograms.h"

#include "gpu/GLKernelTable.h"
#include "gpu/GLPlatform.h"
#include "gpu/GLProgramCache.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velloran::gpu::detail {

namespace {

// Any fixed value serves: it only makes the marker's bytes unlikely in someone else's buffer.
constexpr uint64_t markerConstant = 0x56454c4c4f52414eull;
constexpr int64_t advanceIntervalNs = 30'000'000;

// Results gathered from the programs of all contexts, guarded by its own mutex because workers
// write to it too.
struct ProcessKernelState {
    std::mutex mutex;
    GLKernelState state;
};

ProcessKernelState& processState() {
    static ProcessKernelState state;
    return state;
}

struct ProgramsMap {
    std::mutex mutex;
    std::map<void*, std::shared_ptr<GLKernelPrograms>> byContext;
};

ProgramsMap& programsMap() {
    // The programs' workers publish into the process state until they stop: it must outlive
    // the map, so it is made first.
    processState();
    static ProgramsMap map;
    return map;
}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* driverString(const GLFunctions& gl, GLenum name) {
    return reinterpret_cast<const char*>(gl.GetString(name));
}

} // namespace

GLKernelPrograms::GLKernelPrograms(const GLFunctions& gl, void* context)
    : gl_(gl), context_(context) {
    static std::atomic<uint64_t> counter{0};
    // The address alone could come back with a later object, so a count is mixed in. Multiplying
    // by an odd number keeps different counts different.
    markerWords_ = {reinterpret_cast<uint64_t>(this),
                    (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull ^ markerConstant};
    gl_.CreateBuffers(1, &marker_);
    gl_.NamedBufferStorage(marker_, sizeof markerWords_, markerWords_.data(), 0);
    parallel_ = gl_.MaxShaderCompilerThreads != nullptr;

    GLint formats = 0;
    gl_.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    const std::filesystem::path folder = glCacheFolder(formats);
    const char* vendor = driverString(gl_, GL_VENDOR);
    const char* renderer = driverString(gl_, GL_RENDERER);
    const char* version = driverString(gl_, GL_VERSION);
    std::vector<std::string> sources = glKernelSources();
    // Only hands the binaries over. Asking for a link status could block on the driver, so that
    // waits until all are given.
    for (int k = 0; k < kernelCount; ++k) {
        Kernel& kernel = kernels_[k];
        kernel.source = std::move(sources[k]);
        kernel.program = gl_.CreateProgram();
        if (kernel.source.empty())
            continue;
        if (!folder.empty())
            kernel.cacheFile =
                folder / glCacheFileName(kernelTableName(k),
                                         glCacheKey(kernel.source, vendor, renderer, version));
        if (kernel.cacheFile.empty())
            continue;
        if (const std::optional<GLProgramBinary> binary = readGLProgramBinary(kernel.cacheFile)) {
            gl_.ProgramBinary(kernel.program, binary->format, binary->bytes.data(),
                              static_cast<GLsizei>(binary->bytes.size()));
            kernel.binaryGiven = true;
        }
    }
    std::vector<int> fromSource;
    for (int k = 0; k < kernelCount; ++k) {
        // A kernel without source is published as failed at once, through settle's first branch.
        if (kernels_[k].source.empty())
            finish(k);
        else if (!kernels_[k].binaryGiven)
            fromSource.push_back(k);
    }
    compileFromSource(fromSource);
    if (!parallel_) {
        for (int k = 0; k < kernelCount; ++k) {
            // One call may not be enough: a refused binary makes the first finish start a compile,
            // and the second settles it. The loop also ends when that compile went to the worker.
            while (kernels_[k].status == pending && !kernels_[k].onWorker)
                finish(k);
        }
    }
}

GLKernelPrograms::~GLKernelPrograms() {
    // First of all, since a job in hand still uses this object's members.
    worker_.reset();
    // Object names are plain numbers that another context may use for its own things, so they are
    // deleted only when the right context is current and the marker is still there.
    if (stale || glPlatform().currentContext() != context_ || !fresh())
        return;
    for (const Kernel& kernel : kernels_) {
        if (kernel.shader)
            gl_.DeleteShader(kernel.shader);
        gl_.DeleteProgram(kernel.program);
    }
    gl_.DeleteBuffers(1, &marker_);
}

// A new context can turn up at the address of a destroyed one, so the pointer proves nothing and
// the marker's contents are compared. If the name now belongs to a smaller buffer, the read fails
// and leaves zeros, which cannot match because the first word is this object's address.
bool GLKernelPrograms::fresh() const {
    if (!gl_.IsBuffer(marker_))
        return false;
    std::array<uint64_t, 2> words{};
    gl_.GetNamedBufferSubData(marker_, 0, sizeof words, words.data());
    return words == markerWords_;
}

void GLKernelPrograms::compileFromSource(const std::vector<int>& kernels) {
    if (kernels.empty())
        return;
    if (!workerAsked_) {
        // Asked once only. After a worker was lost or let go, later compiles stay on this thread.
        workerAsked_ = true;
        if (const GLPlatform& platform = glPlatform(); platform.makeWorker)
            worker_ = platform.makeWorker();
    }
    if (!worker_) {
        allowParallelCompiles();
        for (int k : kernels)
            startFromSource(k);
        return;
    }
    // Flagged before the first job is posted, so that this thread leaves these kernels to the
    // worker.
    for (int k : kernels)
        kernels_[k].onWorker = true;
    // The programs this context made must exist for the worker's.
    gl_.Flush();
    // A job a kernel: letting the worker go waits for the job in hand, and one kernel takes
    // a CPU rasteriser up to a second.
    for (int k : kernels)
        worker_->post([this, k](bool contextCurrent) { compileOnWorker(k, contextCurrent); });
}

// On the worker's thread. Its context sees the programs this one made; glFinish before the
// kernel is published, so that the linked program is complete when this context binds it.
void GLKernelPrograms::compileOnWorker(int k, bool contextCurrent) {
    if (!contextCurrent) {
        {
            std::lock_guard lock(settledMutex_);
            // Set under the mutex that waitForWorker holds while it tests the flag, so the wake-up
            // cannot be missed.
            workerLost_ = true;
        }
        settled_.notify_all();
        return;
    }
    startFromSource(k);
    const std::string error = settle(k);
    gl_.Finish();
    {
        std::lock_guard lock(settledMutex_);
        publish(k, error);
    }
    settled_.notify_all();
}

// A worker whose context could not be made current has touched none of its kernels: they
// compile here, as without a worker.
void GLKernelPrograms::takeBackFromWorker() {
    // Ends the worker's thread before its kernels are touched here. With no worker left,
    // compileFromSource takes its direct path. Calling this again is harmless, as no kernel is
    // flagged any more.
    worker_.reset();
    std::vector<int> kernels;
    for (int k = 0; k < kernelCount; ++k) {
        if (kernels_[k].onWorker && kernels_[k].status == pending)
            kernels.push_back(k);
        kernels_[k].onWorker = false;
    }
    compileFromSource(kernels);
}

void GLKernelPrograms::waitForWorker(int k) {
    {
        std::unique_lock lock(settledMutex_);
        // Wakes for this kernel's result or for the loss of the worker. In the second case the
        // kernel is still pending and is taken back below.
        settled_.wait(lock, [&] { return kernels_[k].status != pending || workerLost_; });
    }
    if (kernels_[k].status == pending)
        takeBackFromWorker();
}

void GLKernelPrograms::allowParallelCompiles() {
    if (parallel_ && !threadsSet_) {
        gl_.MaxShaderCompilerThreads(0xFFFFFFFFu);
        threadsSet_ = true;
    }
}

// Only starts the work: no status is queried here, so a driver that compiles in parallel can go on
// while further kernels are started.
void GLKernelPrograms::startFromSource(int k) {
    Kernel& kernel = kernels_[k];
    kernel.shader = gl_.CreateShader(GL_COMPUTE_SHADER);
    const GLchar* text = kernel.source.c_str();
    const GLint length = static_cast<GLint>(kernel.source.size());
    gl_.ShaderSource(kernel.shader, 1, &text, &length);
    gl_.CompileShader(kernel.shader);
    // Must come before the link, as the hint takes effect there. save reads the binary back later.
    gl_.ProgramParameteri(kernel.program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    gl_.AttachShader(kernel.program, kernel.shader);
    gl_.LinkProgram(kernel.program);
}

std::string GLKernelPrograms::infoLog(GLuint object, bool program) const {
    GLint length = 0;
    if (program)
        gl_.GetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        gl_.GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing null. With 0 reported there is still one byte to
    // write to, and the resize below gives an empty string.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (program)
        gl_.GetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    else
        gl_.GetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Settles a pending kernel on this thread, blocking if the driver is not done. The kernel can
// still be pending afterwards, when its binary was refused and a compile was started instead.
void GLKernelPrograms::finish(int k) {
    Kernel& kernel = kernels_[k];
    if (kernel.status != pending)
        return;
    if (kernel.binaryGiven) {
        kernel.binaryGiven = false;
        GLint linked = GL_FALSE;
        gl_.GetProgramiv(kernel.program, GL_LINK_STATUS, &linked);
        // A driver may refuse a binary it wrote itself, for instance after an update, so the
        // kernel starts over with a new program and its source.
        if (!linked) {
            gl_.DeleteProgram(kernel.program);
            kernel.program = gl_.CreateProgram();
            compileFromSource({k});
            return;
        }
        kernel.restored = true;
        publish(k, std::string());
        return;
    }
    publish(k, settle(k));
}

// Asks for the results, which waits for the driver, and returns the error text, empty on success.
// Runs on the worker's thread for kernels given to it.
std::string GLKernelPrograms::settle(int k) {
    Kernel& kernel = kernels_[k];
    if (kernel.source.empty())
        return std::string(kernelTableName(k)) + " did not compile: not built yet";
    GLint linked = GL_FALSE;
    gl_.GetProgramiv(kernel.program, GL_LINK_STATUS, &linked);
    GLint compiled = GL_FALSE;
    gl_.GetShaderiv(kernel.shader, GL_COMPILE_STATUS, &compiled);
    std::string error;
    // Tested before the link, because a failed compile also fails the link and its log holds the
    // real cause.
    if (!compiled)
        error =
            std::string(kernelTableName(k)) + " did not compile: " + infoLog(kernel.shader, false);
    else if (!linked)
        error = std::string(kernelTableName(k)) + " did not link: " + infoLog(kernel.program, true);
    gl_.DeleteShader(kernel.shader);
    kernel.shader = 0;
    if (error.empty())
        save(k);
    return error;
}

// Called once a kernel, as pending_ counts down here. The worker calls it with settledMutex_ held
// and it then takes the process mutex, so the two must not be taken in the opposite order.
void GLKernelPrograms::publish(int k, const std::string& error) {
    Kernel& kernel = kernels_[k];
    --pending_;
    ProcessKernelState& process = processState();
    std::lock_guard lock(process.mutex);
    if (!error.empty()) {
        kernel.error = error;
        kernel.status = failed;
        // One bit a kernel: k = 3 sets the value 8. Bits are only added, so a kernel that failed
        // in one context and linked in another has both set.
        process.state.failed |= uint64_t{1} << k;
        if (process.state.firstFailure.empty())
            process.state.firstFailure = error;
    } else {
        kernel.status = ready;
        process.state.ready |= uint64_t{1} << k;
    }
}

// The cache is an optimisation: whatever goes wrong here, the kernel is still ready.
void GLKernelPrograms::save(int k) {
    const Kernel& kernel = kernels_[k];
    if (kernel.cacheFile.empty())
        return;
    try {
        GLint length = 0;
        gl_.GetProgramiv(kernel.program, GL_PROGRAM_BINARY_LENGTH, &length);
        if (length <= 0)
            return;
        GLProgramBinary binary;
        binary.bytes.resize(static_cast<std::size_t>(length));
        GLsizei returned = 0;
        GLenum format = 0;
        gl_.GetProgramBinary(kernel.program, length, &returned, &format, binary.bytes.data());
        if (returned <= 0)
            return;
        // The driver may write less than it announced, so only the bytes it returned are stored.
        binary.bytes.resize(static_cast<std::size_t>(returned));
        binary.format = format;
        writeGLProgramBinary(kernel.cacheFile, kernelTableName(k), binary);
    } catch (...) {
    }
}

void GLKernelPrograms::advance() {
    if (stale)
        return;
    const int64_t now = nowNs();
    // Limits the polling to once in 30 ms: a call 10 ms after the last one returns without
    // touching OpenGL. A zero lastAdvance_ lets the call through.
    if (lastAdvance_ != 0 && now - lastAdvance_ < advanceIntervalNs)
        return;
    lastAdvance_ = now;
    if (!fresh()) {
        // From here on the object makes no more progress, and its destructor leaves the OpenGL
        // names alone.
        stale = true;
        return;
    }
    if (workerLost_)
        takeBackFromWorker();
    for (int k = 0; k < kernelCount; ++k) {
        if (kernels_[k].status != pending || kernels_[k].onWorker)
            continue;
        // Stays true without the parallel extension, so finish is called and may block. With it, a
        // kernel still compiling is passed over until a later call.
        GLint done = GL_TRUE;
        if (parallel_)
            gl_.GetProgramiv(kernels_[k].program, GL_COMPLETION_STATUS_KHR, &done);
        if (done)
            finish(k);
    }
    // With every kernel settled the worker has nothing left to do, so its thread and context are
    // let go.
    if (pending_ == 0)
        worker_.reset();
}

// Settles the cached binaries without waiting for compiles. A refused one moves on to its source
// and may remain pending.
void GLKernelPrograms::finishGivenBinaries() {
    for (int k = 0; k < kernelCount; ++k) {
        if (kernels_[k].status == pending && kernels_[k].binaryGiven)
            finish(k);
    }
}

// With wait, returns only when the kernel is settled; without it, false means not ready yet. A
// failed kernel throws its stored error on every call.
bool GLKernelPrograms::kernelReady(int k, bool wait) {
    Kernel& kernel = kernels_[k];
    if (kernel.status == pending) {
        if (wait) {
            // Checked again each round, since a kernel can change hands: a refused binary may go
            // to the worker, and a lost worker gives its kernels back.
            while (kernel.status == pending) {
                if (kernel.onWorker)
                    waitForWorker(k);
                else
                    finish(k);
            }
        } else if (kernel.binaryGiven) {
            finish(k);
        }
        if (kernel.status == pending)
            advance();
        else if (pending_ == 0)
            worker_.reset();
    }
    if (kernel.status == failed)
        throw std::runtime_error("GPU preview: " + kernel.error);
    return kernel.status == ready;
}

// True only if every kernel came from a cached binary; one that was compiled, failed or is still
// pending makes it false.
bool GLKernelPrograms::allRestored() const {
    for (const Kernel& kernel : kernels_) {
        if (!kernel.restored)
            return false;
    }
    return true;
}

// The context must be current, because a new entry makes OpenGL calls in its constructor. The map
// stays locked meanwhile, so two threads cannot build programs for the same context twice.
std::shared_ptr<GLKernelPrograms> glKernelProgramsFor(const GLFunctions& gl, void* context,
                                                      bool checkFresh) {
    ProgramsMap& map = programsMap();
    std::lock_guard lock(map.mutex);
    std::shared_ptr<GLKernelPrograms>& entry = map.byContext[context];
    if (entry && checkFresh && !entry->fresh()) {
        // Marked first, because other holders may keep the old object alive and its destructor
        // must not delete names in the new context.
        entry->stale = true;
        entry.reset();
    }
    if (!entry)
        entry = std::make_shared<GLKernelPrograms>(gl, context);
    return entry;
}

// Returns a copy taken under the lock, so the caller can read it while workers go on publishing.
GLKernelState glKernelState() {
    ProcessKernelState& process = processState();
    std::lock_guard lock(process.mutex);
    return process.state;
}

} // namespace velloran::gpu::detail
