#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The point of an n-point strand that sample k of K stands for: 0 when K < 2 or n < 2, else
// k (n - 1) / (K - 1) rounded to the nearest integer, halves up. Requires k < K and
// k (n - 1) < 2^64.
inline uint64_t resampleIndex(uint64_t k, uint64_t K, uint64_t n) {
    if (K < 2 || n < 2)
        return 0;
    const uint64_t scaled = k * (n - 1);
    const uint64_t whole = scaled / (K - 1);
    const uint64_t rest = scaled % (K - 1);
    return rest >= (K - 1) - rest ? whole + 1 : whole;
}

// resampleIndex(k, K, n) for every k of K, kept while successive strands ask for the same K
// and n: the divisions were nine tenths of the clump samples' cost when made per sample and
// strand.
class ResampleIndices {
public:
    const uint64_t* of(uint64_t K, uint64_t n) {
        if (K != samples_ || n != points_ || table_.empty()) {
            samples_ = K;
            points_ = n;
            table_.resize(K == 0 ? 1 : K);
            for (uint64_t k = 0; k < K; ++k)
                table_[k] = resampleIndex(k, K, n);
        }
        return table_.data();
    }

private:
    uint64_t samples_ = 0;
    uint64_t points_ = 0;
    std::vector<uint64_t> table_;
};

} // namespace velloran
