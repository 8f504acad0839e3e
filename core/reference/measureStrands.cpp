/*
 * Reads brightness profiles across the hair and splits each into fine strand detail and a coarser
 * clump band. For each seed the profile grows from the seed to both sides until it leaves the
 * matte or reaches its limit. The detail is compared with a parallel profile further along the
 * hair, and the band is searched for a repeating distance. Each measure goes into its own list,
 * and the medians of the lists form the result.
 */
#include "reference/measureStrands.h"

#include "reference/autocorrelationPeak.h"
#include "reference/detail/fieldGrid.h"
#include "reference/detrend.h"
#include "reference/gaussianBlur.h"
#include "reference/median.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran {

namespace {

// Root mean square distance from the mean, dividing by the count; 0 for no values.
float deviation(const std::vector<float>& values) {
    if (values.empty())
        return 0.0f;
    double mean = 0.0;
    for (float v : values)
        mean += v;
    mean /= static_cast<double>(values.size());
    double variance = 0.0;
    for (float v : values)
        variance += (v - mean) * (v - mean);
    return static_cast<float>(std::sqrt(variance / static_cast<double>(values.size())));
}

// Element by element over the length of a; b must be at least as long.
std::vector<float> minus(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        out[i] = a[i] - b[i];
    return out;
}

// The contrasts and the continuity get one entry per accepted profile, periods and regularity only
// one for each profile with a clear peak.
struct Lists {
    std::vector<float> periods, clumpContrast, strandContrast, regularity, continuity;
};

} // namespace

StrandStats measureStrands(const RefImage& photo, const OrientationField& field,
                           const RefImage& matte) {
    StrandStats stats;
    const int32_t w = field.width, h = field.height;
    if (photo.empty() || w < 1 || h < 1)
        return stats;
    const int32_t step = std::max(6, std::max(w, h) / 48);
    // A field 2000 pixels wide gives a reach of 200, so at most 401 samples. At the smallest reach
    // of 32, a seed with one side wholly off the matte yields 33 samples and is dropped by the
    // minimum of 40 below.
    const int32_t reach = std::max(32, std::max(w, h) / 10);
    const auto logValue = [&](float x, float y) {
        // In log intensity a change of exposure only adds a constant, so contrasts of bright and
        // dark photos compare. The lower bound keeps the logarithm finite on black pixels.
        return std::log(std::max(detail::imageOverField(photo, field, x, y), 0.001f));
    };
    Lists lists;
    std::vector<float> negative, profile, along;
    for (int32_t j = 0; j * step + step / 2 < h; ++j)
        for (int32_t i = 0; i * step + step / 2 < w; ++i) {
            const float sx = static_cast<float>(i * step + step / 2) + 0.5f;
            const float sy = static_cast<float>(j * step + step / 2) + 0.5f;
            float dx = 0.0f, dy = 0.0f, confidence = 0.0f;
            if (!detail::onFieldMatte(matte, field, sx, sy) ||
                !field.sample(sx, sy, dx, dy, confidence) || confidence < 0.1f)
                continue;
            const float ax = -dy, ay = dx; // across the strands
            negative.clear();
            int32_t first = 0;
            for (int32_t u = 1; u <= reach; ++u) {
                const float x = sx - static_cast<float>(u) * ax,
                            y = sy - static_cast<float>(u) * ay;
                // Stopping at the first gap keeps the samples contiguous, so that a distance in
                // samples is a distance in pixels.
                if (!detail::onFieldMatte(matte, field, x, y))
                    break;
                negative.push_back(logValue(x, y));
                // The offset of the profile's first sample once the negative side is reversed:
                // profile[k] lies at first + k.
                first = -u;
            }
            profile.assign(negative.rbegin(), negative.rend());
            profile.push_back(logValue(sx, sy));
            for (int32_t u = 1; u <= reach; ++u) {
                const float x = sx + static_cast<float>(u) * ax,
                            y = sy + static_cast<float>(u) * ay;
                if (!detail::onFieldMatte(matte, field, x, y))
                    break;
                profile.push_back(logValue(x, y));
            }
            const std::size_t n = profile.size();
            if (n < 40)
                continue;
            ++stats.profiles;

            const std::vector<float> smooth = blurSignal(profile, 1.5f);
            const std::vector<float> detail = minus(profile, smooth);
            lists.strandContrast.push_back(deviation(detail));

            // The same offsets six pixels further along the hair.
            const float qx = sx + 6.0f * dx, qy = sy + 6.0f * dy;
            along.clear();
            // Starting at the same offset makes along[k] the neighbour of profile[k]. The break
            // leaves a prefix of at most n samples, so the index into detail below stays in range.
            for (int32_t u = first; u < first + static_cast<int32_t>(n); ++u) {
                const float x = qx + static_cast<float>(u) * ax,
                            y = qy + static_cast<float>(u) * ay;
                if (!detail::onFieldMatte(matte, field, x, y))
                    break;
                along.push_back(logValue(x, y));
            }
            float continuity = 0.0f;
            if (!along.empty()) {
                const std::vector<float> alongDetail = minus(along, blurSignal(along, 1.5f));
                double sum = 0.0;
                for (std::size_t k = 0; k < alongDetail.size(); ++k)
                    sum += static_cast<double>(alongDetail[k]) * detail[k];
                const double mean = sum / static_cast<double>(alongDetail.size());
                // The root brings the mean product back to the scale of a contrast: detail of plus
                // and minus 0.1 that matches in both profiles gives 0.01, then 0.1. Unrelated
                // detail averages out near 0, and opposed detail counts as 0.
                continuity = mean > 0.0 ? static_cast<float>(std::sqrt(mean)) : 0.0f;
            }
            lists.continuity.push_back(continuity);

            std::vector<float> band = smooth;
            detrend(band);
            // Subtracting a much wider blur removes slow shading and leaves the clump scale. The
            // width follows the profile, 20 for 120 samples, but does not go below 8.
            band =
                minus(band, blurSignal(band, static_cast<float>(std::max<std::size_t>(n / 6, 8))));
            lists.clumpContrast.push_back(deviation(band));

            const AutocorrelationPeak peak = autocorrelationPeak(band, 4);
            // Profiles without a clear peak still count in stats.profiles, which lowers the
            // periodic fraction but leaves the median period alone.
            if (peak.lag > 0 && peak.correlation > 0.1) {
                lists.periods.push_back(static_cast<float>(peak.lag));
                lists.regularity.push_back(static_cast<float>(peak.correlation));
            }
        }
    if (stats.profiles > 0)
        stats.periodicFraction =
            static_cast<float>(lists.periods.size()) / static_cast<float>(stats.profiles);
    stats.clumpPeriod = median(std::move(lists.periods));
    stats.clumpContrast = median(std::move(lists.clumpContrast));
    stats.strandContrast = median(std::move(lists.strandContrast));
    stats.clumpRegularity = median(std::move(lists.regularity));
    stats.strandContinuity = median(std::move(lists.continuity));
    return stats;
}

} // namespace velloran
