/*
 * Recycles large vectors of one element type between the code that releases them and the code that
 * requests them. Two lists under one mutex own the spares as raw pointers: recycle feeds the
 * released ones, keepSpares those made ahead, and take searches both for an exact element count.
 * Arrays are filled and freed outside the lock, so that slow memory work does not hold up other
 * users of the pool.
 */
#include "strands/detail/ArrayPool.h"

#include "strands/detail/freshArrays.h"

#include <algorithm>

namespace velloran::detail {

template <class T>
ArrayPool<T>& ArrayPool<T>::instance() {
    // Never destroyed: arrays may still be released while static destructors run.
    static ArrayPool* pool = new ArrayPool;
    return *pool;
}

template <class T>
ArrayPool<T>::ArrayPool() {
    // Room for the third entry before eviction, so recycle never allocates.
    spares_.reserve(3);
}

template <class T>
std::unique_ptr<std::vector<T>> ArrayPool<T>::take(std::size_t n) {
    // Neither list holds arrays below the threshold, so the lock is skipped: 1,048,575 floats are
    // 4 bytes short of 4 MiB and give null.
    if (n * sizeof(T) < poolThresholdBytes)
        return nullptr;
    std::lock_guard lock(mutex_);
    for (std::vector<std::vector<T>*>* list : {&kept_, &spares_})
        for (auto it = list->begin(); it != list->end(); ++it) {
            if ((*it)->size() == n) {
                std::unique_ptr<std::vector<T>> spare(*it);
                list->erase(it);
                return spare;
            }
        }
    return nullptr;
}

template <class T>
void ArrayPool<T>::recycle(std::vector<T>* array) noexcept {
    if (array == nullptr)
        return;
    if (array->size() * sizeof(T) < poolThresholdBytes) {
        delete array;
        return;
    }
    std::vector<T>* victim = nullptr;
    {
        std::lock_guard lock(mutex_);
        spares_.push_back(array);
        if (spares_.size() == 3) {
            // Releasing C while A and B are held evicts A and leaves B and C.
            victim = spares_.front();
            spares_.erase(spares_.begin());
        }
    }
    delete victim;
}

template <class T>
std::size_t ArrayPool<T>::keepSpares(std::size_t n, std::size_t count) {
    if (n * sizeof(T) < poolThresholdBytes)
        return 0;
    const auto sized = [n](const std::vector<T>* spare) { return spare->size() == n; };
    std::size_t held = 0;
    {
        std::lock_guard lock(mutex_);
        // The count is a target over both lists: with one match held and a count of 3, two are
        // made.
        held = static_cast<std::size_t>(std::count_if(kept_.begin(), kept_.end(), sized) +
                                        std::count_if(spares_.begin(), spares_.end(), sized));
    }
    std::size_t made = 0;
    for (; held + made < count; ++made) {
        // Faulted in by this thread alone, on huge pages where offered: spares are made beside a
        // running pass, whose loops would otherwise share the pool's threads with the touch.
        auto spare = std::make_unique<std::vector<T>>();
        spare->reserve(n);
        // The advice has to come between reserve and resize, while the pages are untouched,
        // because resize writes every element.
        adviseFreshHugePages(spare->data(), n * sizeof(T));
        spare->resize(n);
        std::lock_guard lock(mutex_);
        kept_.push_back(spare.release());
    }
    return made;
}

template <class T>
void ArrayPool<T>::releaseKept() {
    std::vector<std::vector<T>*> released;
    {
        std::lock_guard lock(mutex_);
        released.swap(kept_);
    }
    for (std::vector<T>* spare : released)
        delete spare;
}

template <class T>
uint64_t ArrayPool<T>::spareBytes() {
    std::lock_guard lock(mutex_);
    uint64_t bytes = 0;
    for (const std::vector<std::vector<T>*>* list : {&kept_, &spares_})
        for (const std::vector<T>* spare : *list)
            bytes += static_cast<uint64_t>(spare->capacity()) * sizeof(T);
    return bytes;
}

template <class T>
void ArrayPool<T>::releaseSpare() {
    std::vector<std::vector<T>*> released;
    // The swap makes this buffer the pool's own, so it needs the same room for three; otherwise a
    // later recycle could allocate inside noexcept.
    released.reserve(3);
    {
        std::lock_guard lock(mutex_);
        released.swap(spares_);
    }
    for (std::vector<T>* spare : released)
        delete spare;
    // releaseKept locks the same non-recursive mutex, so it runs after the scope above has ended.
    releaseKept();
}

template class ArrayPool<float>;
template class ArrayPool<Vec3f>;
template class ArrayPool<StrandRoot>;
template class ArrayPool<uint64_t>;

} // namespace velloran::detail
