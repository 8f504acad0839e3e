#pragma once

#include "strands/detail/ArrayPool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velloran::detail {

// A copy-on-write array handle. Copies share the vector; the first write through a handle that
// may be shared makes a private copy under the owner's array mutex. Released vectors of 4 MiB
// or more go to the element type's pool.
template <class T>
class SharedArray {
public:
    // A new private empty array.
    SharedArray();
    // Shares other's vector; both handles are marked shared.
    SharedArray(const SharedArray& other);
    // Takes other's vector and flag; other becomes a new private empty array.
    SharedArray(SharedArray&& other) noexcept;
    SharedArray& operator=(const SharedArray& other);
    SharedArray& operator=(SharedArray&& other) noexcept;
    ~SharedArray() = default;

    // The array, for reading.
    const std::vector<T>& get() const { return *data_; }

    // The array, private to this handle: copied once (from a pooled spare when one fits) when it
    // may be shared, claimed without a copy when this handle turned out to be its only holder.
    // Several threads of one writer may call it on the same handle with the same mutex.
    std::vector<T>& mutate(std::mutex& mutex);

    // As mutate, but a shared array is not copied: the private array has the same size and
    // unspecified contents (a stale spare or value-initialised elements). For writers that
    // overwrite every element.
    std::vector<T>& detach(std::mutex& mutex);

    // Replaces the array by a new private empty one (not pooled).
    std::vector<T>& reset();

    // Replaces the array by a private one of n elements: a pooled spare of exactly n elements
    // with its old contents, or n value-initialised elements. *pooled tells which.
    T* allocate(std::size_t n, bool* pooled = nullptr);

    // allocate(n), then every element set to value, unless keepUninitialised, or the array is
    // new and value equals the value-initialised element bit for bit.
    T* assignFilled(std::size_t n, const T& value, bool keepUninitialised = false);

    // Replaces the array by a private copy of source (copied in parallel).
    std::vector<T>& assignUniqueCopy(const std::vector<T>& source);

    // Holds other's contents privately: moves the vector when other is its only holder (other
    // becomes a private empty array, the steal counter grows), copies it otherwise.
    std::vector<T>& takeFrom(SharedArray& other);

    // Appends source's elements; a shared array of 1 MiB or more is rebuilt in one copy.
    std::vector<T>& appendFrom(const std::vector<T>& source, std::mutex& mutex);

    // Marks the handle private when it is the only holder; returns whether it did.
    bool claimIfSole();

    // Holders of the vector.
    long useCount() const { return data_.use_count(); }

    // Whether the handle knows it is the only holder and may write in place.
    bool isUnique() const { return unique_.load(); }

private:
    std::vector<T>& makePrivate(std::mutex& mutex, bool keepContents);
    void replace(std::unique_ptr<std::vector<T>> array);

    std::shared_ptr<std::vector<T>> data_;
    mutable std::atomic<bool> unique_;
};

// Times takeFrom moved another handle's vector instead of copying it; for diagnostics.
uint64_t stolenArrayCount();

extern template class SharedArray<float>;
extern template class SharedArray<Vec3f>;
extern template class SharedArray<StrandRoot>;
extern template class SharedArray<uint64_t>;

} // namespace velloran::detail
