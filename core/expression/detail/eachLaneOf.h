#pragma once

namespace velloran::detail {

// out[i] = apply(left[i], right(i)) four lanes at a time, each group's loads before its stores
// so that the compiler packs them into vector instructions of the same bits (out may be left).
template <class Right, class Apply>
void eachLaneOf(float* out, const float* left, Right right, int count, Apply apply) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        float a[4];
        float b[4];
        for (int j = 0; j < 4; ++j) {
            a[j] = left[i + j];
            b[j] = right(i + j);
        }
        for (int j = 0; j < 4; ++j)
            out[i + j] = apply(a[j], b[j]);
    }
    for (; i < count; ++i)
        out[i] = apply(left[i], right(i));
}

} // namespace velloran::detail
