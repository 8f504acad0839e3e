/*
 * On Linux, requests of 2 MiB or more come from anonymous mappings trimmed to huge-page alignment,
 * and smaller ones from operator new, which serves every size on other systems. No header records
 * the route: freeing picks it from the byte count, so a block must be freed with the size it was
 * requested with.
 */
#include "app/lookdev/detail/LargeBufferAllocator.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velloran::app::detail {
namespace {

constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

std::size_t wholeHugePages(std::size_t bytes) {
    return (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
}

} // namespace

#if defined(__linux__)

void* allocateLargeBuffer(std::size_t bytes) {
    if (bytes < hugePageBytes)
        return ::operator new(bytes);
    // Mapped one huge page over, then trimmed to the aligned whole pages.
    const std::size_t size = wholeHugePages(bytes);
    void* mapped = mmap(nullptr, size + hugePageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    if (aligned > start)
        munmap(mapped, aligned - start);
    // The extra huge page is split between head and tail: a mapping at 5 MiB aligns to 6, so 1 MiB
    // goes from each end. An already aligned start leaves the whole extra page here.
    if (const std::size_t tail = hugePageBytes - (aligned - start); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, size, MADV_HUGEPAGE); // advice only: 4 KiB pages serve when it is refused
    return block;
}

void freeLargeBuffer(void* block, std::size_t bytes) noexcept {
    if (bytes < hugePageBytes)
        ::operator delete(block);
    else
        munmap(block, wholeHugePages(bytes));
}

#else

void* allocateLargeBuffer(std::size_t bytes) { return ::operator new(bytes); }

void freeLargeBuffer(void* block, std::size_t) noexcept { ::operator delete(block); }

#endif

} // namespace velloran::app::detail
