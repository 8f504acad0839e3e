#pragma once

#include "GLTestContext.h"

#include "gpu/GLKernelTable.h"
#include "gpu/GLLookEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velloran::gpu::test {

// The 64 kernel sources with the helper probe in place of the kernels of the mask (and no
// source for the others).
std::vector<std::string> probeSources(uint64_t mask);

// An OpenGL engine running the embedded probe kernel `name` (a kernel file outside the table,
// such as "HairGridProbe") as kernel 0 and no other kernel; null, with a test failure, when the
// text is missing or does not compile. Call it in a GLTest, whose TearDown restores the table.
std::unique_ptr<LookEngine> probeEngine(std::string_view name);

// An empty folder of its own under the temporary directory, removed with the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// One 256-byte Look block, written by word.
struct LookBlock {
    std::array<uint32_t, 64> words{};
    void set(int word, uint32_t value) { words[word] = value; }
    void setFloat(int word, float value);
};

// A test on a fresh OpenGL 4.5 context with the program-binary cache off and the table's
// sources; fails (not skips) when no context can be made.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the probe with helper `which` over items of four floats each; four floats back per
    // item. The engine must have the probe as kernel 0.
    std::vector<float> runProbe(LookEngine& engine, uint32_t which, const std::vector<float>& items,
                                const LookBlock& extra = {}, const std::vector<float>& ramps = {});

    std::unique_ptr<GLTestContext> context;
};

// A GL test with a fresh OpenGL look engine on its context, released before the context.
class GLEngineTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<LookEngine> engine;
};

} // namespace velloran::gpu::test
