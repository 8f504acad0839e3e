#include "cards/StrandSample.h"

#include "strands/Polyline.h"
#include "strands/StrandSet.h"

namespace velloran {

void strandSamplesInto(const StrandSet& strands, const std::vector<uint64_t>& group,
                       const std::vector<Vec3f>& spine, std::size_t count,
                       std::vector<Vec3f>& resampled, std::vector<StrandSample>& samples) {
    samples.resize(group.size() * count);
    resampled.resize(count);
    StrandSample* out = samples.data();
    for (uint64_t s : group) {
        resamplePolylineInto(strands.strandPoints(s), strands.strandPointCount(s), resampled.data(),
                             count, 1.0f);
        std::size_t station = 0;
        for (const Vec3f& p : resampled) {
            float nearest = lengthSquared(p - spine[station]);
            while (station + 1 < spine.size()) {
                const float next = lengthSquared(p - spine[station + 1]);
                if (!(next <= nearest))
                    break;
                nearest = next;
                ++station;
            }
            *out++ = {station, p - spine[station]};
        }
    }
}

std::vector<StrandSample> strandSamples(const StrandSet& strands,
                                        const std::vector<uint64_t>& group,
                                        const std::vector<Vec3f>& spine, std::size_t count) {
    std::vector<Vec3f> resampled;
    std::vector<StrandSample> samples;
    strandSamplesInto(strands, group, spine, count, resampled, samples);
    return samples;
}

} // namespace velloran
