#include "guides/TubeSpec.h"

#include "guides/CustomTubeShape.h"
#include "strands/hash.h"

namespace velloran {

uint64_t tubeSpecHash(uint64_t seed, const TubeSpec& tube) {
    uint64_t h = 0;
    if (tube.custom) {
        h = hashCombine(seed, uint64_t{0});
        h = hashString(h, tube.custom->name);
        h = hashCombine(h, tube.custom->hash);
    } else {
        h = hashCombine(seed, uint64_t{tube.shape} + 1);
    }
    for (const std::vector<float>* values : {&tube.width, &tube.aspect, &tube.twist}) {
        h = hashCombine(h, uint64_t{values->size()});
        for (const float v : *values)
            h = hashCombine(h, v);
    }
    return h;
}

} // namespace velloran
