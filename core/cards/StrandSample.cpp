/*
 * Assigns each point of a group's resampled strands to a spine station and stores its offset from
 * there. strandSamples supplies temporary buffers to strandSamplesInto, which resamples and then
 * hands the points to samplesAlongSpine.
 */
#include "cards/StrandSample.h"

#include "cards/resampleGroupStrands.h"

namespace velloran {

// The size of resampled must be a multiple of count, since the inner loop reads whole strands. A
// count of 0 empties samples.
void samplesAlongSpine(const std::vector<Vec3f>& resampled, std::size_t count,
                       const std::vector<Vec3f>& spine, std::vector<StrandSample>& samples) {
    samples.resize(count > 0 ? resampled.size() : 0);
    for (std::size_t first = 0; count > 0 && first < resampled.size(); first += count) {
        std::size_t station = 0;
        for (std::size_t i = first; i < first + count; ++i) {
            const Vec3f& p = resampled[i];
            float nearest = lengthSquared(p - spine[station]);
            while (station + 1 < spine.size()) {
                const float next = lengthSquared(p - spine[station + 1]);
                // The walk stops at the first station that is farther, even if a later one is
                // nearer. Ties advance, so repeated spine points do not hold it up.
                if (!(next <= nearest))
                    break;
                nearest = next;
                ++station;
            }
            samples[i] = {station, p - spine[station]};
        }
    }
}

void strandSamplesInto(const StrandSet& strands, const std::vector<uint64_t>& group,
                       const std::vector<Vec3f>& spine, std::size_t count,
                       std::vector<Vec3f>& resampled, std::vector<StrandSample>& samples) {
    resampleGroupStrands(strands, group, count, resampled);
    samplesAlongSpine(resampled, count, spine, samples);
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
