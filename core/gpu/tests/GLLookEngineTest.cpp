/*
 * Tests the OpenGL engine from creation to dispatch and timing. The first tests use platforms with
 * no context, an old version or missing functions, and expect creation to refuse with a fixed
 * message. Later ones create an engine on a real context and follow kernels as they become ready,
 * then bytes through upload, copy, borrowing and readback. Kernel sources, the platform and the
 * kernel state are shared by the whole process, so tests set the sources or platform before
 * creating an engine and put a changed platform back afterwards.
 */
#include "GLTestSupport.h"
#include "planFixtures.h"

#include "gpu/GLPlatform.h"
#include "gpu/LookPlan.h"
#include "gpu/LookSlots.h"
#include "gpu/detail/GLFunctions.h"
#include "gpu/detail/GLKernelPrograms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace velloran::gpu {
namespace {

using test::GLTest;
using test::kernelBit;
using test::thrownBy;

// The shifted term changes every 512 bytes, so the bytes do not simply repeat every 256: byte 0 is
// 0 while byte 512 is 1. Data read back at a wrong offset therefore tends to differ.
std::vector<uint8_t> pattern(uint64_t bytes) {
    std::vector<uint8_t> data(bytes);
    for (uint64_t i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
    return data;
}

// A plain TEST without the GLTest fixture, so no context has been made current for it.
TEST(GLLookEngineWithoutContext, CreationNamesTheMissingContext) {
    EXPECT_EQ(thrownBy([] { createGLLookEngine(); }), "GPU preview: no OpenGL context current");
    EXPECT_FALSE(pollGLKernelCompiles());
}

TEST(GLLookEngineWithoutContext, VersionMessages) {
    EXPECT_EQ(detail::glVersionMessage(4, 4), "GPU preview: OpenGL 4.4 (the kernels need 4.5)");
    EXPECT_EQ(detail::glVersionMessage(3, 3), "GPU preview: OpenGL 3.3 (the kernels need 4.5)");
    EXPECT_EQ(detail::glVersionMessage(4, 5), "");
    EXPECT_EQ(detail::glVersionMessage(4, 6), "");
    // A higher major version passes although its minor number is below 5.
    EXPECT_EQ(detail::glVersionMessage(5, 0), "");
}

// Takes the place of glGetIntegerv and answers only the two version queries, leaving the value
// alone for others.
void reportVersion44(GLenum name, GLint* value) {
    if (name == GL_MAJOR_VERSION)
        *value = 4;
    else if (name == GL_MINOR_VERSION)
        *value = 4;
}

TEST(GLLookEngineWithoutContext, AnInjected44ContextIsRefused) {
    // Its address serves as a context that is merely not null. It is static so that the lambda,
    // which captures nothing, can use it.
    static int handle = 0;
    setGLPlatform({[] { return static_cast<void*>(&handle); },
                   [](const char* name) -> void* {
                       // Every other function is missing here, yet the message expected is the one
                       // about the version: the version must be judged before the functions are.
                       return std::strcmp(name, "glGetIntegerv") == 0
                                  ? reinterpret_cast<void*>(&reportVersion44)
                                  : nullptr;
                   },
                   {}});
    const std::string message = thrownBy([] { createGLLookEngine(); });
    // Put back before the message is compared, so a failed comparison leaves the usual platform
    // behind.
    setGLPlatform({});
    EXPECT_EQ(message, "GPU preview: OpenGL 4.4 (the kernels need 4.5)");
}

TEST_F(GLTest, AMissingEntryPointIsRefused) {
    const GLPlatform system = glPlatform();
    setGLPlatform({system.currentContext,
                   [system](const char* name) -> void* {
                       // The value 1 and not null, since Windows' wglGetProcAddress may report a
                       // failure by a small number such as 1. A check for null alone would take it
                       // for a function.
                       return std::strcmp(name, "glDispatchCompute") == 0
                                  ? reinterpret_cast<void*>(uintptr_t{1})
                                  : system.getProcAddress(name);
                   },
                   {}});
    const std::string message = thrownBy([] { createGLLookEngine(); });
    setGLPlatform({});
    EXPECT_EQ(message, "GPU preview: OpenGL compute functions missing");
}

TEST_F(GLTest, KernelsNotBuiltFailWithTheirTableName) {
    // The first failure is the process's: an earlier test may have made one.
    const std::string earlier = detail::glKernelState().firstFailure;
    // An empty mask leaves no kernel with a source, so creation itself must succeed and only
    // asking for a kernel may fail.
    detail::replaceGLKernelSources(test::probeSources(0));
    auto engine = createGLLookEngine();
    EXPECT_EQ(engine->backend(), LookBackend::OpenGL);
    EXPECT_NE(engine->nativeDevice(), nullptr);
    EXPECT_TRUE(engine->usable());
    EXPECT_FALSE(engine->kernelsRestored());
    // Kernels without a source do not count as still compiling, so polling already reports the
    // end.
    EXPECT_TRUE(pollGLKernelCompiles());
    EXPECT_EQ(thrownBy([&] { engine->kernelReady(5, false); }),
              "GPU preview: NoiseCS did not compile: not built yet");
    std::string message;
    EXPECT_FALSE(glKernelStatus(LookPlan{}, &message));
    EXPECT_EQ(message,
              "GPU preview: " + (earlier.empty()
                                     ? std::string("InterpolateCS did not compile: not built yet")
                                     : earlier));
    // The engine throws for a kernel it finds not built, here WidthCS, whereas the status above
    // repeats the first failure of the process.
    EXPECT_EQ(thrownBy([&] { engine->kernelsReady(LookPlan{}, &message); }),
              "GPU preview: WidthCS did not compile: not built yet");
}

TEST_F(GLTest, BuiltKernelsBecomeReadyEverywhere) {
    detail::replaceGLKernelSources(test::probeSources(~uint64_t{0}));
    auto engine = createGLLookEngine();
    // Waiting for each kernel in turn makes the ready mask below certain to be full.
    for (int k = 0; k < kernelCount; ++k)
        ASSERT_TRUE(engine->kernelReady(k, true)) << k;
    EXPECT_TRUE(pollGLKernelCompiles());
    EXPECT_EQ(detail::glKernelState().ready, ~uint64_t{0});
    // The failed mask is process-wide too: earlier engines of this process may have failed
    // kernels the probe now builds (each ctest case runs alone and starts with none).
    std::string message = "untouched";
    const bool failedBefore = detail::glKernelState().failed != 0;
    EXPECT_EQ(glKernelStatus(LookPlan{}, &message), !failedBefore);
    if (!failedBefore) {
        EXPECT_EQ(message, "untouched");
    }
    // Unlike the status above, the engine's own answer does not depend on failures left by earlier
    // tests.
    EXPECT_TRUE(engine->kernelsReady(LookPlan{}, &message));
    auto sibling = engine->createSibling();
    // Asked without waiting: a sibling finds the kernels ready at once and does not compile its
    // own.
    EXPECT_TRUE(sibling->kernelReady(63, false));
}

TEST_F(GLTest, WithoutParallelCompilesCreationFinishesEveryKernel) {
    const GLPlatform system = glPlatform();
    setGLPlatform({system.currentContext,
                   [system](const char* name) -> void* {
                       // Compares the 26 letters of the name without its suffix, so the KHR and
                       // the ARB function are both hidden. The empty third member also leaves the
                       // engine without a worker.
                       return std::strncmp(name, "glMaxShaderCompilerThreads", 26) == 0
                                  ? nullptr
                                  : system.getProcAddress(name);
                   },
                   {}});
    detail::replaceGLKernelSources(test::probeSources(kernelBit(3) | kernelBit(40)));
    auto engine = createGLLookEngine();
    setGLPlatform({});
    // Neither call waits, so a true answer means that creation had already finished the kernel.
    EXPECT_TRUE(engine->kernelReady(3, false));
    EXPECT_TRUE(engine->kernelReady(40, false));
    EXPECT_EQ(thrownBy([&] { engine->kernelReady(4, false); }),
              "GPU preview: ClumpCS did not compile: not built yet");
    EXPECT_TRUE(pollGLKernelCompiles());
}

// Works on plain masks and needs no context. A pending kernel is named without its CS ending. In
// the second case kernels 0 and 3 are pending too, but the failure of 24 decides the message. In
// the last one the failed kernel 40 is not among those needed and is ignored.
TEST(GLKernelStatus, PendingAndFailedKernelsInTheMessage) {
    const uint64_t needed = kernelBit(0) | kernelBit(24) | kernelBit(3);
    struct Case {
        uint64_t ready, failed;
        bool result;
        std::string message;
    };
    const Case cases[] = {
        {kernelBit(3), 0, false, "the GPU's kernels are compiling (Interpolate, Collide)"},
        {0, kernelBit(24), false, "GPU preview: CollideCS did not compile: x"},
        {kernelBit(0) | kernelBit(3) | kernelBit(24), 0, true, "untouched"},
        {kernelBit(0) | kernelBit(3) | kernelBit(24), kernelBit(40), true, "untouched"},
    };
    for (const Case& c : cases) {
        std::string message = "untouched";
        EXPECT_EQ(detail::kernelStatusOf(needed, c.ready, c.failed, "CollideCS did not compile: x",
                                         &message),
                  c.result);
        EXPECT_EQ(message, c.message);
    }
}

// An empty list means a direct write, which holds up to 262144 bytes inclusive. One byte more
// gives a single piece. A size of exactly 8 MiB gives one piece and no empty one after it.
TEST(GLWriteChunks, SmallWritesAreDirectAndLargeOnesGoInEightMebibytePieces) {
    const uint64_t mib = 1048576;
    EXPECT_TRUE(detail::glWriteChunks(262144).empty());
    EXPECT_EQ(detail::glWriteChunks(262145), (std::vector<uint64_t>{262145}));
    EXPECT_EQ(detail::glWriteChunks(20 * mib), (std::vector<uint64_t>{8 * mib, 8 * mib, 4 * mib}));
    EXPECT_EQ(detail::glWriteChunks(8 * mib), (std::vector<uint64_t>{8 * mib}));
}

TEST_F(GLTest, WritesComeBackWholeThroughStaging) {
    auto engine = createGLLookEngine();
    const uint64_t mib = 1048576;
    // The first two sizes lie on either side of the direct limit. The last one splits into four
    // pieces of 8 MiB and an uneven one of 1 MiB + 5 bytes.
    for (const uint64_t bytes : {uint64_t{262144}, uint64_t{262145}, 20 * mib, 33 * mib + 5}) {
        const std::vector<uint8_t> data = pattern(bytes);
        engine->upload(slot::points, data.data(), bytes, false);
        EXPECT_EQ(engine->readBuffer(slot::points, bytes), data) << bytes;
    }
    std::vector<uint8_t> data = pattern(20 * mib);
    engine->upload(slot::widths, data.data(), data.size(), false);
    const std::vector<uint8_t> patch(300000, 7);
    // The patch is over the direct limit as well, so this covers staging into the middle of a
    // buffer. The same patch is applied to data, so bytes changed outside the range show up in the
    // comparison.
    engine->updateBuffer(slot::widths, 1000, patch.data(), patch.size());
    std::memcpy(data.data() + 1000, patch.data(), patch.size());
    EXPECT_EQ(engine->readBuffer(slot::widths, data.size()), data);
}

TEST_F(GLTest, BuffersAreKeptBorrowedAndCopied) {
    auto engine = createGLLookEngine();
    const std::vector<uint8_t> five = {1, 2, 3, 4, 5};
    engine->upload(slot::fields, five.data(), five.size(), true);
    EXPECT_TRUE(engine->hasBuffer(slot::fields));
    // Five bytes are stored in a buffer of 8, and the engine's total counts the stored size.
    EXPECT_EQ(engine->bufferBytes(), 8u);
    EXPECT_EQ(engine->readBuffer(slot::fields, 5), five);
    engine->reserveBuffer(slot::scratch1, 8);
    // Four bytes move from byte 1 of the source to byte 4 of the target, so byte 4 there becomes
    // the source's second value, 2.
    engine->copyBuffer(slot::fields, slot::scratch1, 4, 1, 4);
    EXPECT_EQ(engine->readBuffer(slot::scratch1, 8)[4], 2);

    auto sibling = engine->createSibling();
    EXPECT_EQ(thrownBy([&] { sibling->borrowBuffer(slot::nodeBuffer(0, 0), engine.get(), 40); }),
              "GPU preview: a sibling's buffer to borrow is missing");
    sibling->borrowBuffer(slot::nodeBuffer(0, 0), engine.get(), slot::fields);
    EXPECT_EQ(sibling->readBuffer(slot::nodeBuffer(0, 0), 5), five);
    // Borrowed bytes stay on the lender's account, and releasing the borrowed slot below must
    // leave the lender's buffer alive.
    EXPECT_EQ(sibling->bufferBytes(), 0u);
    sibling->releaseBuffer(slot::nodeBuffer(0, 0));
    EXPECT_FALSE(sibling->hasBuffer(slot::nodeBuffer(0, 0)));
    EXPECT_TRUE(engine->hasBuffer(slot::fields));
    engine->releaseBuffer(slot::fields);
    EXPECT_FALSE(engine->hasBuffer(slot::fields));
    // Reading a slot without a buffer gives zeros of the length asked for and does not throw.
    EXPECT_EQ(engine->readBuffer(slot::fields, 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(GLTest, BuffersLargerThanTheDeviceBindsAreRefused) {
    // Set before the engine is made. The limit itself is still allowed: 1024 bytes pass and 1025
    // are refused.
    detail::limitGLStorageBlock(1024);
    auto engine = createGLLookEngine();
    const std::vector<uint8_t> data(1025, 1);
    engine->upload(slot::points, data.data(), 1024, false);
    engine->reserveBuffer(slot::scratch0, 1024);
    const std::string message = "GPU preview: a buffer is larger than the GPU binds";
    EXPECT_EQ(thrownBy([&] { engine->reserveBuffer(slot::scratch1, 1025); }), message);
    EXPECT_EQ(thrownBy([&] { engine->upload(slot::points, data.data(), 1025, false); }), message);
    // A refused reservation must leave the slot empty.
    EXPECT_FALSE(engine->hasBuffer(slot::scratch1));

    // Zero lifts the artificial limit, and a new engine is made to work with the device's own,
    // which is then queried directly to ask for one byte too many.
    detail::limitGLStorageBlock(0);
    auto device = createGLLookEngine();
    GLint64 limit = 0;
    detail::GLFunctions gl;
    ASSERT_TRUE(detail::loadGLFunctions(gl));
    gl.GetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &limit);
    EXPECT_EQ(thrownBy([&] { device->reserveBuffer(slot::scratch0, uint64_t(limit) + 1); }),
              message);
}

TEST_F(GLTest, TargetsAreTheViewportsOrTheEnginesOwn) {
    auto engine = createGLLookEngine();
    detail::GLFunctions gl;
    ASSERT_TRUE(detail::loadGLFunctions(gl));
    GLuint viewport = 0;
    gl.CreateBuffers(1, &viewport);
    gl.NamedBufferStorage(viewport, 64, nullptr, GL_DYNAMIC_STORAGE_BIT);
    LookTargets targets;
    // With no target given, the result is false and the engine provides a buffer in each slot from
    // positions to sides.
    EXPECT_FALSE(engine->bindTargets(targets, true, 48, 0));
    for (int slot = slot::positions; slot <= slot::sides; ++slot)
        EXPECT_TRUE(engine->hasBuffer(slot)) << slot;
    // An OpenGL buffer is a number, so it travels in the pointer member as a value and must never
    // be dereferenced.
    targets.positions = reinterpret_cast<void*>(uintptr_t{viewport});
    // The 64 bytes fill the viewport's buffer exactly; asking for 65 below is refused. The
    // engine's own normals from the first call are gone after this one.
    EXPECT_TRUE(engine->bindTargets(targets, false, 64, 0));
    EXPECT_FALSE(engine->hasBuffer(slot::normals));
    EXPECT_EQ(thrownBy([&] { engine->bindTargets(targets, false, 65, 0); }),
              "GPU preview: a target buffer is smaller than the points");
    gl.DeleteBuffers(1, &viewport);
}

TEST_F(GLTest, AnImageDispatchNeedsThePointTexture) {
    // The argument is a mask, so 1 means kernel 0 only.
    detail::replaceGLKernelSources(test::probeSources(1));
    auto engine = createGLLookEngine();
    LookBindings bindings;
    bindings.image = 1;
    EXPECT_EQ(thrownBy([&] { engine->dispatch(0, 0, bindings, 1, 1); }),
              "GPU preview: no point texture bound");
}

TEST_F(GLTest, RepeatedDispatchesAlternateTheirBlocks) {
    detail::replaceGLKernelSources(test::probeSources(1));
    auto engine = createGLLookEngine();
    // In place, block 0 runs clamp01 and block 1 sqrtExact (which also writes the plain root
    // second): blocks 0, 1, 0 leave (clamp01(sqrt(0.25)), 0).
    test::LookBlock clampBlock;
    clampBlock.set(2, 1);
    clampBlock.set(8, 3);
    clampBlock.set(44, 1);
    test::LookBlock rootBlock = clampBlock;
    rootBlock.set(8, 1);
    // Room for two blocks of 64 words, 256 bytes each, so the second one starts at word 64.
    std::array<uint32_t, 128> blocks{};
    std::memcpy(blocks.data(), clampBlock.words.data(), 256);
    std::memcpy(blocks.data() + 64, rootBlock.words.data(), 256);
    engine->uploadConstants(blocks.data(), 2, 256);
    const std::vector<float> item = {0.25f, 0, 0, 0};
    engine->upload(slot::scratch0, item.data(), 16, true);
    LookBindings bindings;
    bindings.in = slot::scratch0;
    bindings.out = slot::scratch0;
    // The first run keeps 0.25, the second writes the roots (0.5, 0.5), and the third keeps 0.5
    // and clears the second value. Using block 0 throughout would leave 0.25 in the first, and
    // stopping after two runs would leave 0.5 in the second.
    engine->dispatchRepeated(0, 0, bindings, 1, 1, 3);
    std::vector<float> out(4);
    std::memcpy(out.data(), engine->readBuffer(slot::scratch0, 16).data(), 16);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST_F(GLTest, TimestampsBecomeTimings) {
    auto engine = createGLLookEngine();
    ASSERT_TRUE(engine->saveState());
    for (uint64_t i = 0; i < 3; ++i)
        engine->timestamp(i);
    engine->restoreState(3);
    engine->timestampCount = 3;
    engine->timingsPending = true;
    // The single entry spans timestamps 0 to 2 and is counted as the final pass, which is why the
    // total must equal finalPass.
    engine->timingEntries = {{-2, 0, 2}};
    const LookTimings t = engine->timings(true);
    ASSERT_TRUE(t.valid);
    EXPECT_GE(t.finalPass, 0.0);
    EXPECT_DOUBLE_EQ(t.total, t.finalPass);

    // More than 51 timed commands: only 53 timestamps come back.
    ASSERT_TRUE(engine->saveState());
    for (uint64_t i = 0; i < 60; ++i)
        engine->timestamp(i);
    engine->restoreState(60);
    engine->timestampCount = 60;
    engine->timingsPending = true;
    // The entry refers to 60 timestamps' worth of commands, more than come back, so the whole
    // result is marked invalid and not cut short.
    EXPECT_FALSE(engine->timings(true).valid);
    std::vector<uint64_t> ticks;
    double frequency = 0;
    EXPECT_FALSE(engine->readTimings(true, ticks, frequency)); // consumed
}

TEST_F(GLTest, AGoneContextIsNamed) {
    auto engine = createGLLookEngine();
    // The context stops being current but is not destroyed, as makeCurrent below brings it back.
    context->release();
    const std::vector<uint8_t> data(8, 1);
    EXPECT_EQ(thrownBy([&] { engine->upload(slot::points, data.data(), 8, false); }),
              "GPU preview: the OpenGL context the engine was made in is gone");
    EXPECT_FALSE(engine->usable());
    // Creating a sibling meets the missing context first and gives the message of a fresh
    // creation, not the engine's own.
    EXPECT_EQ(thrownBy([&] { engine->createSibling(); }), "GPU preview: no OpenGL context current");
    context->makeCurrent();
    // The earlier refusal leaves no lasting mark: with its context current again the same engine
    // works.
    engine->upload(slot::points, data.data(), 8, false);
    EXPECT_TRUE(engine->hasBuffer(slot::points));
}

} // namespace
} // namespace velloran::gpu
