#pragma once

#include <cstddef>
#include <vector>

namespace velloran::detail {

// Fresh storage of at least this many bytes has its pages faulted in from all threads.
inline constexpr std::size_t freshStorageParallelBytes = std::size_t{1} << 20;

// Faults in the pages of [storage, storage + bytes) from all threads, on huge pages where the
// system offers them (Linux), before a writer fills it: a serial first touch of 100 MB spends
// 75 ms in page faults, this about 4 ms. Writes a zero byte into each page, so only for storage
// that holds no values yet. Ranges below freshStorageParallelBytes are left alone.
void prefaultFreshStorage(void* storage, std::size_t bytes);

// Grows values to n elements, the new ones value-initialised, their pages faulted in in
// parallel first. Nothing when values already holds n or more.
template <class T>
void resizeFresh(std::vector<T>& values, std::size_t n) {
    const std::size_t old = values.size();
    if (n <= old)
        return;
    values.reserve(n);
    prefaultFreshStorage(values.data() + old, (n - old) * sizeof(T));
    values.resize(n);
}

} // namespace velloran::detail
