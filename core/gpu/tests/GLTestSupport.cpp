/*
 * Supplies the setup that GPU tests share: a fresh context, an optional engine, replaced kernel
 * sources, a scratch folder and a probe run that returns floats. The kernel sources are state
 * outside the fixtures, so GLTest resets them with an empty list both before and after a test. The
 * engine is made after the context and destroyed before it, because it needs that context to be
 * current. runProbe fills the buffers, dispatches kernel 0 and reads its output back.
 */
#include "GLTestSupport.h"
#include "testEngine.h"

#include "gpu/LookSlots.h"
#include "gpu/detail/GLSLTexts.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace velloran::gpu::test {

std::vector<std::string> probeSources(uint64_t mask) {
    std::vector<std::string> sources(kernelCount);
    for (int k = 0; k < kernelCount; ++k) {
        // Bit k selects kernel k: a mask of 5 puts the probe at 0 and 2 and leaves the other
        // entries empty.
        if ((mask >> k) & 1u)
            sources[k] = glHelperProbeSource();
    }
    return sources;
}

std::unique_ptr<LookEngine> probeEngine(std::string_view name) {
    const char* text = nullptr;
    for (std::size_t i = 0; i < detail::glslTextCount; ++i) {
        if (std::string_view(detail::glslTexts[i].name) == name)
            text = detail::glslTexts[i].text;
    }
    if (!text) {
        ADD_FAILURE() << "no embedded kernel text " << name;
        return nullptr;
    }
    std::vector<std::string> sources(kernelCount);
    sources[0] = text;
    detail::replaceGLKernelSources(sources);
    std::unique_ptr<LookEngine> engine = createGLLookEngine();
    if (!engine->kernelReady(0, true)) {
        ADD_FAILURE() << name << " did not compile";
        return nullptr;
    }
    return engine;
}

ScratchFolder::ScratchFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("velloran_gpu_" + name + "_" + std::to_string(::getpid()))) {
    // The process id keeps parallel runs apart, but ids get reused, so a leftover folder is
    // cleared first. Two live objects with the same name in one process share a path, and the
    // second empties the first's folder.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code does not throw on a file system error; an exception leaving
    // a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void LookBlock::setFloat(int word, float value) { words[word] = std::bit_cast<uint32_t>(value); }

void GLTest::SetUp() {
    ::setenv("VELLORAN_GL_CACHE", "0", 1);
    ::unsetenv("VELLORAN_GL_SALT");
    detail::replaceGLKernelSources({});
    context = std::make_unique<GLTestContext>();
    ASSERT_TRUE(context->ok()) << context->reason();
}

void GLTest::TearDown() {
    detail::replaceGLKernelSources({});
    detail::limitGLStorageBlock(0);
    context.reset();
}

void GLEngineTest::SetUp() {
    GLTest::SetUp();
    // A failed ASSERT returns only from GLTest::SetUp, so without this check the engine would be
    // created with no context.
    if (HasFatalFailure())
        return;
    engine = makeTestEngine();
}

void GLEngineTest::TearDown() {
    engine.reset();
    GLTest::TearDown();
}

std::vector<float> GLTest::runProbe(LookEngine& engine, uint32_t which,
                                    const std::vector<float>& items, const LookBlock& extra,
                                    const std::vector<float>& ramps) {
    // Items must come in whole groups of four floats, since a remainder is not counted.
    const uint64_t count = items.size() / 4;
    LookBlock block = extra;
    // Words 2, 8 and 44 are written after the copy, so values that extra holds there are lost.
    block.set(2, static_cast<uint32_t>(count)); // gPointCount
    block.set(8, which);                        // gFlag.x
    block.set(44, 1024);                        // gDispatch.x
    engine.uploadConstants(block.words.data(), 1, sizeof block.words);
    engine.upload(slot::points, items.data(), 4 * items.size(), false);
    engine.reserveBuffer(slot::scratch0, 4 * items.size());
    // Without ramps a single zero is uploaded, so the upload never has size zero.
    const std::vector<float> rampWords = ramps.empty() ? std::vector<float>{0.0f} : ramps;
    engine.upload(slot::ramps, rampWords.data(), 4 * rampWords.size(), false);
    LookBindings bindings;
    bindings.in = slot::points;
    bindings.out = slot::scratch0;
    // One group covers 64 items, rounded up: 65 items give (65 + 63) / 64 = 2 groups.
    engine.dispatch(0, 0, bindings, static_cast<uint32_t>((count + 63) / 64), 1);
    const std::vector<uint8_t> bytes = engine.readBuffer(slot::scratch0, 4 * items.size());
    std::vector<float> result(items.size());
    std::memcpy(result.data(), bytes.data(), bytes.size());
    return result;
}

} // namespace velloran::gpu::test
