/*
 * Prepares large new allocations for their first write. Both functions ask for huge pages on
 * Linux; prefaultFreshStorage then also touches every 4 KiB page in parallel chunks.
 */
#include "strands/detail/freshArrays.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velloran::detail {

namespace {

constexpr std::uintptr_t touchedPageBytes = 4096;
// One huge page per chunk, so that no two threads fault the same one.
constexpr std::uintptr_t hugePageBytes = std::uintptr_t{2} << 20;

void adviseHugePages(std::uintptr_t begin, std::uintptr_t end) {
#if defined(__linux__)
    // Rounds inwards to whole huge pages: a range from 3 MiB to 9 MiB is advised from 4 to 8 MiB.
    const std::uintptr_t first = (begin + hugePageBytes - 1) & ~(hugePageBytes - 1);
    const std::uintptr_t last = end & ~(hugePageBytes - 1);
    // Only advice: without huge pages the parallel touch still spreads the faults.
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)end;
#endif
}

} // namespace

void adviseFreshHugePages(void* storage, std::size_t bytes) {
    if (bytes < freshStorageParallelBytes)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(storage);
    adviseHugePages(begin, begin + bytes);
}

void prefaultFreshStorage(void* storage, std::size_t bytes) {
    if (bytes < freshStorageParallelBytes)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(storage);
    const std::uintptr_t end = begin + bytes;
    adviseHugePages(begin, end);
    // Rounds down, so chunks follow huge page borders: 3 MiB to 9 MiB gives four chunks starting
    // at 2 MiB.
    const std::uintptr_t firstChunk = begin & ~(hugePageBytes - 1);
    const std::size_t chunks = (end - firstChunk + hugePageBytes - 1) / hugePageBytes;
    parallelFor(0, chunks, [&](std::size_t c) {
        // Clamped to the range, since the zero bytes must not land in neighbouring storage.
        const std::uintptr_t from = std::max(begin, firstChunk + c * hugePageBytes);
        const std::uintptr_t to = std::min(end, firstChunk + (c + 1) * hugePageBytes);
        // Starts at the possibly unaligned address, then steps to page starts: 0x1010 is followed
        // by 0x2000. The volatile write keeps the touch from being optimised away.
        for (std::uintptr_t page = from; page < to;
             page = (page + touchedPageBytes) & ~(touchedPageBytes - 1))
            *reinterpret_cast<volatile char*>(page) = 0;
    });
}

} // namespace velloran::detail
