#include "app/panels/progressFraction.h"

#include <algorithm>

namespace velloran::app {

double progressFraction(uint64_t done, uint64_t total) {
    if (total == 0)
        return 0.0;
    return std::clamp(double(done) / double(total), 0.0, 1.0);
}

uint64_t progressPercent(uint64_t done, uint64_t total) {
    if (total == 0)
        return 0;
    // 128 bits: 100 x done overflows 64 bits from done ~ 1.8e17 on.
    __extension__ using Wide = unsigned __int128;
    return uint64_t(Wide(done) * 100u / total);
}

} // namespace velloran::app
