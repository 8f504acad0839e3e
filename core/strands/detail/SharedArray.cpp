/*
 * Implements copy-on-write with a shared_ptr to a vector and an atomic flag that lets a writer
 * skip the lock. Copying a handle clears the flag on both sides; makePrivate sets it again, by
 * claiming the vector when no other holder is left or by copying it. A false flag therefore means
 * only that the vector may be shared, and the use count decides. Vectors are wrapped with the
 * pool's deleter, so the last holder's release offers them to ArrayPool, where later copies and
 * allocations look first.
 */
#include "strands/detail/SharedArray.h"

#include "strands/detail/freshArrays.h"
#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"

#include <tbb/task_arena.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace velloran::detail {

namespace {

// One counter for all element types, since it stands outside the template.
std::atomic<uint64_t> stolenArrays{0};

// Counted in elements, not bytes: a chunk of floats is 256 KiB.
constexpr std::size_t fillChunk = 65536;
constexpr std::size_t rebuildThresholdBytes = std::size_t{1} << 20;

// n value-initialised elements on pages faulted in in parallel. Never under an array mutex: a
// thread waiting for the parallel touch may take up a chunk that locks the same mutex.
template <class T>
std::unique_ptr<std::vector<T>> valueInitialisedArray(std::size_t n) {
    auto array = std::make_unique<std::vector<T>>();
    resizeFresh(*array, n);
    return array;
}

// A private array of n elements: a pooled spare with stale contents, or value-initialised.
template <class T>
std::unique_ptr<std::vector<T>> newArray(std::size_t n, bool* pooled) {
    std::unique_ptr<std::vector<T>> array = ArrayPool<T>::instance().take(n);
    if (pooled != nullptr)
        *pooled = array != nullptr;
    if (!array)
        array = valueInitialisedArray<T>(n);
    return array;
}

template <class T>
std::shared_ptr<std::vector<T>> pooledHandle(std::unique_ptr<std::vector<T>> array) {
    // On a failed control-block allocation the deleter takes the array back.
    return std::shared_ptr<std::vector<T>>(array.release(), ToArrayPool<T>{});
}

// Gives moved-from handles a real empty vector, so that data_ is not left null and get can
// dereference it unchecked.
template <class T>
std::shared_ptr<std::vector<T>> emptyHandle() {
    return pooledHandle(std::make_unique<std::vector<T>>());
}

// Compares bytes, not values: -0.0f equals 0.0f but differs in the sign bit, so it still gets
// written by a fill.
template <class T>
bool isValueInitialised(const T& value) {
    const T initial{};
    return std::memcmp(&value, &initial, sizeof(T)) == 0;
}

} // namespace

template <class T>
SharedArray<T>::SharedArray() : data_(emptyHandle<T>()), unique_(true) {
    // Elements are compared and copied as raw bytes, which is valid only for trivially copyable
    // types.
    static_assert(std::is_trivially_copyable_v<T>);
}

template <class T>
SharedArray<T>::SharedArray(const SharedArray& other) : data_(other.data_), unique_(false) {
    // The source loses its flag too; otherwise its next write would go straight into the vector
    // now shared with this handle.
    other.unique_.store(false);
}

template <class T>
SharedArray<T>::SharedArray(SharedArray&& other) noexcept
    : data_(std::move(other.data_)), unique_(other.unique_.load()) {
    other.data_ = emptyHandle<T>();
    other.unique_.store(true);
}

template <class T>
SharedArray<T>& SharedArray<T>::operator=(const SharedArray& other) {
    if (this == &other)
        return *this;
    data_ = other.data_;
    unique_.store(false);
    other.unique_.store(false);
    return *this;
}

template <class T>
SharedArray<T>& SharedArray<T>::operator=(SharedArray&& other) noexcept {
    // Without this check a self-move would end by replacing the contents with an empty array.
    if (this == &other)
        return *this;
    data_ = std::move(other.data_);
    unique_.store(other.unique_.load());
    other.data_ = emptyHandle<T>();
    other.unique_.store(true);
    return *this;
}

// Drops this handle's hold on the old vector but leaves unique_ alone; callers set the flag once
// the new array is in place.
template <class T>
void SharedArray<T>::replace(std::unique_ptr<std::vector<T>> array) {
    data_ = pooledHandle(std::move(array));
}

template <class T>
std::vector<T>& SharedArray<T>::makePrivate(std::mutex& mutex, bool keepContents) {
    if (unique_.load())
        return *data_;
    std::lock_guard lock(mutex);
    // Another thread of the same writer may have made the array private while this one waited for
    // the lock.
    if (unique_.load())
        return *data_;
    // A count of 1 means the other holders have gone. If A was copied to B and B was then
    // destroyed, A's flag is still false, but its next write claims the vector without a copy.
    if (data_.use_count() != 1) {
        const std::vector<T>& current = *data_;
        const std::size_t bytes = current.size() * sizeof(T);
        std::unique_ptr<std::vector<T>> array = ArrayPool<T>::instance().take(current.size());
        if (!array && keepContents && bytes <= rebuildThresholdBytes) {
            array = std::make_unique<std::vector<T>>(current);
        } else {
            // A large array is faulted in and copied by loops of their own, isolated: this thread
            // holds the lock, and a chunk of the caller's loop taken while it waits would wait for
            // the lock forever.
            tbb::this_task_arena::isolate([&] {
                if (!array)
                    array = valueInitialisedArray<T>(current.size());
                if (keepContents)
                    parallelCopy(array->data(), current.data(), bytes);
            });
        }
        replace(std::move(array));
    }
    // Stored last, because a thread that sees true at the top uses data_ without the lock and must
    // find the finished array there.
    unique_.store(true);
    return *data_;
}

template <class T>
std::vector<T>& SharedArray<T>::mutate(std::mutex& mutex) {
    return makePrivate(mutex, true);
}

template <class T>
std::vector<T>& SharedArray<T>::detach(std::mutex& mutex) {
    return makePrivate(mutex, false);
}

template <class T>
std::vector<T>& SharedArray<T>::reset() {
    replace(std::make_unique<std::vector<T>>());
    unique_.store(true);
    return *data_;
}

// Takes no mutex, so no other thread may be using this handle during the call.
template <class T>
T* SharedArray<T>::allocate(std::size_t n, bool* pooled) {
    replace(newArray<T>(n, pooled));
    unique_.store(true);
    return data_->data();
}

template <class T>
T* SharedArray<T>::assignFilled(std::size_t n, const T& value, bool keepUninitialised) {
    bool pooled = false;
    T* out = allocate(n, &pooled);
    // A pooled spare still holds old values, so even a zero fill has to run on it.
    if (keepUninitialised || (!pooled && isValueInitialised(value)))
        return out;
    // Rounds the chunk count up: 100,000 elements give two chunks, 0 to 65,535 and 65,536 to
    // 99,999. Zero elements give none.
    parallelFor(0, (n + fillChunk - 1) / fillChunk, [out, n, &value](std::size_t k) {
        std::fill(out + k * fillChunk, out + std::min(n, (k + 1) * fillChunk), value);
    });
    return out;
}

template <class T>
std::vector<T>& SharedArray<T>::assignUniqueCopy(const std::vector<T>& source) {
    const std::size_t bytes = source.size() * sizeof(T);
    std::unique_ptr<std::vector<T>> copy = ArrayPool<T>::instance().take(source.size());
    // Without a spare, 200,000 floats (800,000 bytes) are copy-constructed, while 300,000
    // (1,200,000 bytes) go through the parallel copy.
    if (!copy && bytes <= rebuildThresholdBytes) {
        copy = std::make_unique<std::vector<T>>(source);
    } else {
        if (!copy)
            copy = valueInitialisedArray<T>(source.size());
        parallelCopy(copy->data(), source.data(), bytes);
    }
    // The old vector is dropped only after the copy is complete, since takeFrom may pass this
    // handle's own vector as the source.
    replace(std::move(copy));
    unique_.store(true);
    return *data_;
}

template <class T>
std::vector<T>& SharedArray<T>::takeFrom(SharedArray& other) {
    if (&other == this) {
        if (data_.use_count() == 1)
            unique_.store(true);
        else
            assignUniqueCopy(*data_);
        return *data_;
    }
    // Other holders still read that vector, so it cannot be moved away from them.
    if (other.data_.use_count() != 1)
        return assignUniqueCopy(*other.data_);
    // Made before anything changes, so that a failed allocation leaves both handles as they were.
    std::shared_ptr<std::vector<T>> empty = emptyHandle<T>();
    stolenArrays.fetch_add(1);
    data_ = std::move(other.data_);
    unique_.store(true);
    other.data_ = std::move(empty);
    other.unique_.store(true);
    return *data_;
}

template <class T>
std::vector<T>& SharedArray<T>::appendFrom(const std::vector<T>& source, std::mutex& mutex) {
    const std::size_t oldSize = data_->size();
    const std::size_t combined = oldSize + source.size();
    // With 200,000 shared floats and 100,000 more, the result takes 1,200,000 bytes and is built
    // at once: the old values first, the source from index 200,000. Both copies together overwrite
    // every element, so stale pooled contents do no harm.
    if (!source.empty() && !unique_.load() && data_.use_count() != 1 &&
        combined * sizeof(T) >= rebuildThresholdBytes) {
        // Each element copied once, instead of a copy on write followed by growing.
        std::unique_ptr<std::vector<T>> array = newArray<T>(combined, nullptr);
        parallelCopy(array->data(), data_->data(), oldSize * sizeof(T));
        parallelCopy(array->data() + oldSize, source.data(), source.size() * sizeof(T));
        replace(std::move(array));
        unique_.store(true);
        return *data_;
    }
    // An empty source also comes this way, so the handle ends up private in either case.
    std::vector<T>& values = mutate(mutex);
    values.insert(values.end(), source.begin(), source.end());
    return values;
}

// Lets a handle write in place again without copying; when others still hold the vector, the flag
// stays as it was.
template <class T>
bool SharedArray<T>::claimIfSole() {
    if (data_.use_count() != 1)
        return false;
    unique_.store(true);
    return true;
}

uint64_t stolenArrayCount() { return stolenArrays.load(); }

// An element type added here needs its ArrayPool instantiation as well, since the deleter and the
// copies use that pool.
template class SharedArray<float>;
template class SharedArray<Vec3f>;
template class SharedArray<StrandRoot>;
template class SharedArray<uint64_t>;

} // namespace velloran::detail
