#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velloran::detail {

// Arrays of at least this many bytes are recycled through the pools.
inline constexpr std::size_t poolThresholdBytes = std::size_t{4} << 20;

// Keeps the two most recently released large arrays of one element type, with their old
// contents, for the next request of exactly the same element count, and the spares made ahead
// of a pass that will copy several arrays of one count, which releases never evict.
template <class T>
class ArrayPool {
public:
    // The process-wide pool of this element type; never destroyed.
    static ArrayPool& instance();

    // A spare of exactly n elements (the oldest one made ahead, else the oldest released), now
    // the caller's, or null.
    std::unique_ptr<std::vector<T>> take(std::size_t n);

    // Keeps a large array as a spare (evicting the oldest beyond two) or frees it; null is
    // ignored. Never throws, so deleters may call it.
    void recycle(std::vector<T>* array) noexcept;

    // Holds `count` spares of exactly n elements, released or made ahead, making the missing
    // ones now on the calling thread with their pages faulted in; arrays below the pool's
    // threshold are left alone. Returns how many were made.
    std::size_t keepSpares(std::size_t n, std::size_t count);

    // Frees the spares made ahead that no pass took; the released ones stay.
    void releaseKept();

    // Bytes held by the spares, counted by capacity.
    uint64_t spareBytes();

    // Frees every spare.
    void releaseSpare();

    ArrayPool(const ArrayPool&) = delete;
    ArrayPool& operator=(const ArrayPool&) = delete;

private:
    ArrayPool();

    std::mutex mutex_;
    std::vector<std::vector<T>*> spares_; // released, oldest first
    std::vector<std::vector<T>*> kept_;   // made ahead, oldest first
};

// Deleter of every shared array: hands the released vector to its type's pool.
template <class T>
struct ToArrayPool {
    void operator()(std::vector<T>* array) const noexcept {
        ArrayPool<T>::instance().recycle(array);
    }
};

extern template class ArrayPool<float>;
extern template class ArrayPool<Vec3f>;
extern template class ArrayPool<StrandRoot>;
extern template class ArrayPool<uint64_t>;

} // namespace velloran::detail
