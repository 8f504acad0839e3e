#pragma once

#include <cstdint>

namespace velloran::gpu {

// The buffer slots one dispatch binds; -1 binds no buffer, except `offsets`, where -1 means
// slot 0. The strand data (slot 1), ramps (3), fields (4) and point strands (19, unless `out`
// is 19) are bound by the backend itself.
struct LookBindings {
    int32_t in = -1;
    int32_t out = -1;
    int32_t out2 = -1;
    int32_t out3 = -1;
    int32_t aux0 = -1;
    int32_t aux1 = -1;
    int32_t aux2 = -1;
    int32_t image = 0; // non-zero: the point texture is image 0
    int32_t offsets = -1;
};

} // namespace velloran::gpu
