#include "display/detail/sizeSideBySide.h"

#include "strands/detail/freshArrays.h"
#include "strands/parallelFor.h"

namespace velloran::detail {

namespace {

// A fresh array is faulted in on huge pages from all threads: faulting it in 4 KB pages took
// 60 % of an 800 MB strand mesh fill at one thread, 2 MB pages cost little more than their
// zeroing, and one task an array left a thread with the largest ones.
template <class T>
void sizeArray(std::vector<T>& array, std::size_t count, const T& value) {
    if (array.capacity() < count) {
        array.clear();
        array.reserve(count);
        prefaultFreshStorage(array.data(), count * sizeof(T));
    }
    array.assign(count, value);
}

} // namespace

void sizeSideBySide(std::initializer_list<ArraySizing> arrays) {
    const ArraySizing* sizing = arrays.begin();
    parallelFor(0, arrays.size(), [&](std::size_t i) {
        const ArraySizing& a = sizing[i];
        if (a.floats)
            sizeArray(*a.floats, a.count, a.value);
        else if (a.indices)
            sizeArray(*a.indices, a.count, uint32_t{0});
    });
}

} // namespace velloran::detail
