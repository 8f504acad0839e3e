#include "app/main/keepFreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velloran::app {
namespace {

#if defined(__GLIBC__)

// Each suite runs in a process of its own: the allocator's settings of one never reach another.

// A sanitizer's allocator stands in for glibc's, which then holds nothing of the tests' blocks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool glibcAllocates = false;
#else
constexpr bool glibcAllocates = true;
#endif

// Whether one block of `bytes` is mapped apart from the heaps.
bool mappedApart(std::size_t bytes) {
    const std::size_t before = mallinfo2().hblks;
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    const bool apart = mallinfo2().hblks > before;
    std::free(block);
    return apart;
}

// The heap's bytes handed back to the system once a frame's bins are freed: many 64 KB blocks,
// written, then freed in the reverse order, so that they end at the top of the heap.
std::size_t handedBackAfterFrame(std::size_t frameBytes) {
    constexpr std::size_t block = 64 * 1024;
    std::vector<void*> bins(frameBytes / block);
    for (void*& bin : bins) {
        bin = std::malloc(block);
        std::memset(bin, 1, block);
    }
    const std::size_t during = mallinfo2().arena;
    for (auto bin = bins.rbegin(); bin != bins.rend(); ++bin)
        std::free(*bin);
    const std::size_t after = mallinfo2().arena;
    return during > after ? during - after : 0;
}

TEST(keepFreedMemory, AFramesFreedMemoryStaysForTheNextFrame) {
    if (!glibcAllocates)
        GTEST_SKIP() << "a sanitizer's allocator stands in for glibc's";
    if (allocatorTunedByUser())
        GTEST_SKIP() << "GLIBC_TUNABLES sets the allocator; keepFreedMemory leaves it";
    keepFreedMemory();
    // Blocks below 32 MB come from the heap (asked first, while its top holds little).
    EXPECT_FALSE(mappedApart(24u << 20));
    // Nothing of a 48 MB frame went back to the system.
    constexpr std::size_t frameBytes = 48u << 20;
    EXPECT_EQ(handedBackAfterFrame(frameBytes), 0u);
}

TEST(keepFreedMemoryWhenTuned, TheUsersSettingsStand) {
    if (!glibcAllocates)
        GTEST_SKIP() << "a sanitizer's allocator stands in for glibc's";
    const char* saved = std::getenv("GLIBC_TUNABLES");
    const std::string kept = saved ? saved : "";
    setenv("GLIBC_TUNABLES", "glibc.malloc.check=0", 1);
    keepFreedMemory();
    if (saved)
        setenv("GLIBC_TUNABLES", kept.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
    if (allocatorTunedByUser())
        GTEST_SKIP() << "GLIBC_TUNABLES sets the allocator for this process already";
    // The library's own threshold stands: a 24 MB block is mapped apart.
    EXPECT_TRUE(mappedApart(24u << 20));
}

#endif

} // namespace
} // namespace velloran::app
