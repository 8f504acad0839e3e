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
    if (n * sizeof(T) < poolThresholdBytes)
        return nullptr;
    std::lock_guard lock(mutex_);
    for (auto it = spares_.begin(); it != spares_.end(); ++it) {
        if ((*it)->size() == n) {
            std::unique_ptr<std::vector<T>> spare(*it);
            spares_.erase(it);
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
            victim = spares_.front();
            spares_.erase(spares_.begin());
        }
    }
    delete victim;
}

template <class T>
bool ArrayPool<T>::keepSpare(std::size_t n) {
    if (n * sizeof(T) < poolThresholdBytes)
        return false;
    {
        std::lock_guard lock(mutex_);
        if (std::any_of(spares_.begin(), spares_.end(),
                        [n](const std::vector<T>* spare) { return spare->size() == n; }))
            return false;
    }
    // Faulted in by this thread alone, on huge pages where offered: spares are made beside a
    // running pass, whose loops would otherwise share the pool's threads with the touch.
    auto spare = std::make_unique<std::vector<T>>();
    spare->reserve(n);
    adviseFreshHugePages(spare->data(), n * sizeof(T));
    spare->resize(n);
    recycle(spare.release());
    return true;
}

template <class T>
uint64_t ArrayPool<T>::spareBytes() {
    std::lock_guard lock(mutex_);
    uint64_t bytes = 0;
    for (const std::vector<T>* spare : spares_)
        bytes += static_cast<uint64_t>(spare->capacity()) * sizeof(T);
    return bytes;
}

template <class T>
void ArrayPool<T>::releaseSpare() {
    std::vector<std::vector<T>*> released;
    released.reserve(3);
    {
        std::lock_guard lock(mutex_);
        released.swap(spares_);
    }
    for (std::vector<T>* spare : released)
        delete spare;
}

template class ArrayPool<float>;
template class ArrayPool<Vec3f>;
template class ArrayPool<StrandRoot>;
template class ArrayPool<uint64_t>;

} // namespace velloran::detail
