// Where the kernels compile: on the platform's worker, and back on the context's own thread
// when the worker's context cannot be made current.
#include "GLTestSupport.h"
#include "planFixtures.h"

#include "gpu/GLPlatform.h"
#include "gpu/detail/GLKernelPrograms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace velloran::gpu {
namespace {

using test::GLTest;
using test::kernelBit;
using test::thrownBy;

// These are globals because countedLink is handed out as a bare function pointer and can carry no
// state of its own. The counters are atomic since links may come from the worker's thread.
std::thread::id testThread;
std::atomic<int> linksHere{0};
std::atomic<int> linksElsewhere{0};
PFNGLLINKPROGRAMPROC systemLink = nullptr;

// Counts by the calling thread, then passes the call on, so programs still link for real.
void countedLink(GLuint program) {
    ++(std::this_thread::get_id() == testThread ? linksHere : linksElsewhere);
    systemLink(program);
}

// The system's platform with its links counted by thread, and the given worker.
GLPlatform countingPlatform(std::function<std::unique_ptr<GLWorker>()> makeWorker) {
    // Taken by value and captured by value below, so the lookups keep going to the system's
    // platform after the counting one has been installed.
    const GLPlatform system = glPlatform();
    // The caller's thread becomes "here" and both counters restart, so each engine made through
    // engineWith is counted on its own.
    testThread = std::this_thread::get_id();
    linksHere = 0;
    linksElsewhere = 0;
    systemLink = reinterpret_cast<PFNGLLINKPROGRAMPROC>(system.getProcAddress("glLinkProgram"));
    return {system.currentContext,
            [system](const char* name) -> void* {
                // Only this one name is swapped; other lookups go straight through.
                return std::strcmp(name, "glLinkProgram") == 0
                           ? reinterpret_cast<void*>(&countedLink)
                           : system.getProcAddress(name);
            },
            std::move(makeWorker)};
}

// Made with the counting platform, which is then put back.
std::unique_ptr<LookEngine> engineWith(std::function<std::unique_ptr<GLWorker>()> makeWorker,
                                       std::vector<std::string> sources) {
    // The platform and the sources must both be in place before the engine is created.
    setGLPlatform(countingPlatform(std::move(makeWorker)));
    detail::replaceGLKernelSources(std::move(sources));
    std::unique_ptr<LookEngine> engine = createGLLookEngine();
    setGLPlatform({});
    return engine;
}

constexpr uint64_t twoProbes = kernelBit(0) | kernelBit(24);

TEST_F(GLTest, KernelsFromSourceLinkOnTheWorker) {
    auto engine = engineWith(glPlatform().makeWorker, test::probeSources(twoProbes));
    EXPECT_TRUE(engine->kernelReady(0, true));
    EXPECT_TRUE(engine->kernelReady(24, true));
    // Waiting for a kernel must not pull its link onto the waiting thread: both links belong to
    // the worker.
    EXPECT_EQ(linksHere.load(), 0);
    EXPECT_EQ(linksElsewhere.load(), 2);
}

TEST_F(GLTest, ACompileErrorOnTheWorkerNamesTheKernel) {
    std::vector<std::string> sources = test::probeSources(kernelBit(0));
    // Kernel 3 uses an undeclared name, so it fails while compiling. Kernel 0 beside it is valid
    // and must still become ready.
    sources[3] = "#version 450\nlayout(local_size_x = 1) in;\nvoid main() { notDeclared = 1; }\n";
    auto engine = engineWith(glPlatform().makeWorker, sources);
    EXPECT_TRUE(engine->kernelReady(0, true));
    const std::string message = thrownBy([&] { engine->kernelReady(3, true); });
    const std::string start =
        "GPU preview: " + std::string(kernelTableName(3)) + " did not compile: ";
    // Only the start is compared, because the text after it is the driver's own and differs
    // between drivers.
    EXPECT_EQ(message.substr(0, start.size()), start);
    EXPECT_GT(message.size(), start.size()) << "the driver's log follows";
    EXPECT_NE(detail::glKernelState().failed & kernelBit(3), 0u);
    EXPECT_EQ(linksHere.load(), 0);
}

// Runs every job at once, reporting its context not current.
class ContextlessWorker final : public GLWorker {
public:
    // The job runs inside post, on the thread that posted it, so there is no second thread in this
    // test and no queue to drain.
    void post(std::function<void(bool)> job) override { job(false); }
};

TEST_F(GLTest, KernelsOfAWorkerWithoutItsContextLinkHere) {
    for (const bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "waited for" : "polled");
        // Each pass gets a new context, with the old one destroyed first, so the second pass
        // cannot find kernels left by the first.
        context.reset();
        context = std::make_unique<test::GLTestContext>();
        ASSERT_TRUE(context->ok()) << context->reason();
        auto engine = engineWith([] { return std::make_unique<ContextlessWorker>(); },
                                 test::probeSources(twoProbes));
        bool ready = false;
        // Bounds the polled pass to about 10.5 seconds, 300 times 35 ms, so kernels that never get
        // ready fail the test instead of hanging it.
        for (int attempt = 0; attempt < 300 && !ready; ++attempt) {
            if (!wait) {
                pollGLKernelCompiles();
                std::this_thread::sleep_for(std::chrono::milliseconds(35));
            }
            ready = engine->kernelReady(0, wait) && engine->kernelReady(24, wait);
        }
        EXPECT_TRUE(ready);
        // Two per pass and not four after the second, since engineWith restarts the counters.
        EXPECT_EQ(linksHere.load(), 2);
        EXPECT_EQ(linksElsewhere.load(), 0);
    }
}

} // namespace
} // namespace velloran::gpu
