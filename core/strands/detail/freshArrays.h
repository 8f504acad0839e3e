#pragma once

#include "strands/parallelFor.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace velloran::detail {

// Fresh storage of at least this many bytes has its pages faulted in from all threads.
inline constexpr std::size_t freshStorageParallelBytes = std::size_t{1} << 20;

// Faults in the pages of [storage, storage + bytes) from all threads, on huge pages where the
// system offers them (Linux), before a writer fills it: a serial first touch of 100 MB spends
// 75 ms in page faults, this about 4 ms. Writes a zero byte into each page, so only for storage
// that holds no values yet. Ranges below freshStorageParallelBytes are left alone.
void prefaultFreshStorage(void* storage, std::size_t bytes);

// Asks for huge pages (Linux) over the whole 2 MiB pages of [storage, storage + bytes), for fresh
// storage that a pass faults in by writing it: 4 KiB faults made the Instance node's 100 MB of
// records take 80 ms on one thread instead of 34 ms. Only advice; ranges below
// freshStorageParallelBytes are left alone.
void adviseFreshHugePages(void* storage, std::size_t bytes);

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

// The argument that leaves a FreshAllocator's element as raw storage.
struct Unconstructed {};

// The standard allocator, except that an element constructed from Unconstructed keeps its raw
// bytes, for a parallel pass to construct in place: value-initialising 100 MB of records on one
// thread takes about 10 ms. Only for types whose objects exist once their bytes are written.
template <class T>
class FreshAllocator {
public:
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    using value_type = T;

    FreshAllocator() = default;
    template <class U>
    FreshAllocator(const FreshAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }

    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    void construct(U*, Unconstructed) noexcept {}

    friend bool operator==(const FreshAllocator&, const FreshAllocator&) { return true; }
};

template <class T>
using FreshVector = std::vector<T, FreshAllocator<T>>;

// One Unconstructed per step, so that a vector's range constructor leaves every element raw.
class UnconstructedIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Unconstructed;
    using difference_type = std::ptrdiff_t;
    using pointer = const Unconstructed*;
    using reference = Unconstructed;

    UnconstructedIterator() = default;
    explicit UnconstructedIterator(std::size_t index) : index_(index) {}

    Unconstructed operator*() const { return {}; }
    UnconstructedIterator& operator++() {
        ++index_;
        return *this;
    }
    UnconstructedIterator operator++(int) {
        UnconstructedIterator before = *this;
        ++index_;
        return before;
    }
    bool operator==(const UnconstructedIterator&) const = default;

private:
    std::size_t index_ = 0;
};

// n raw elements for a parallel pass that constructs every one in place (new at its address, or
// a copy of its bytes) before anything reads it. That pass faults their pages in, each thread
// its own, on huge pages where offered: a page zeroed just before it is written is still in the
// cache, unlike after prefaultFreshStorage (the Instance node took 5.7 ms instead of 8.8 ms at 8
// threads).
template <class T>
FreshVector<T> unconstructedVector(std::size_t n) {
    FreshVector<T> values(UnconstructedIterator(0), UnconstructedIterator(n));
    adviseFreshHugePages(values.data(), n * sizeof(T));
    return values;
}

// Calls make(a) for every a < count, each making one array of a group that takes `bytes` in
// all: side by side once the group reaches freshStorageParallelBytes, since a new array is
// value-initialised by one thread and arrays made at once overlap those passes. make must be
// safe to call from several threads for different a.
template <class Make>
void makeSideBySide(std::size_t count, uint64_t bytes, const Make& make) {
    if (bytes < freshStorageParallelBytes) {
        for (std::size_t a = 0; a < count; ++a)
            make(a);
        return;
    }
    parallelFor(0, count, make);
}

} // namespace velloran::detail
