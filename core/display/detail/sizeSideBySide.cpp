#include "display/detail/sizeSideBySide.h"

#include "strands/detail/freshArrays.h"
#include "strands/parallelFor.h"

namespace velloran::detail {

namespace {

// A fresh array is faulted in on huge pages from all threads: faulting it in 4 KB pages took
// 60 % of an 800 MB strand mesh fill at one thread, 2 MB pages cost little more than their
// zeroing, and one task an array left a thread with the largest ones.
template <class T>
void reserveFresh(std::vector<T>& array, std::size_t count) {
    if (array.capacity() >= count)
        return;
    array.clear();
    array.reserve(count);
    prefaultFreshStorage(array.data(), count * sizeof(T));
}

} // namespace

void sizeSideBySide(std::initializer_list<ArraySizing> arrays) {
    const ArraySizing* sizing = arrays.begin();
    parallelFor(0, arrays.size(), [&](std::size_t i) {
        const ArraySizing& a = sizing[i];
        // The fills stay here, where a zero is a constant the compiler turns into a memset: through
        // a template taking the value they were a loop, and 200,000 instance markers at 15
        // threads took 6.5 instead of 5.3 ms.
        if (a.floats) {
            reserveFresh(*a.floats, a.count);
            a.floats->assign(a.count, a.value);
        } else if (a.indices) {
            reserveFresh(*a.indices, a.count);
            a.indices->assign(a.count, 0);
        }
    });
}

} // namespace velloran::detail
