/*
 * Allocates atlas maps as zeroed float or byte arrays, shrinks them by whole blocks, moves bands
 * of rows between them and converts texels to 8 bits. Rows are addressed in atlas numbering, and a
 * source that holds just a band is reached by subtracting its first row. Reducing adds into the
 * result in place, so it relies on the zeroed arrays the allocating functions return. The
 * member-pointer channel lists drive allocation, copying and averaging, so a channel missing from
 * its list would be left out of those loops.
 */
#include "cards/detail/cardMapTexels.h"

#include "images/sampleEncodings.h"
#include "strands/detail/freshArrays.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace velloran::detail {

namespace {

// The eight single-valued attributes, in their fixed order.
constexpr std::array<std::vector<float> CardMaps::*, 8> scalarAttributes{
    &CardMaps::depth, &CardMaps::ao,        &CardMaps::rootU,   &CardMaps::rootV,
    &CardMaps::seed,  &CardMaps::rootToTip, &CardMaps::clumpId, &CardMaps::iridescence};

// sum / |sum|, or the fallback when the length is 1e-6 or less.
void storeUnit(const float sum[3], float* out, float fx, float fy, float fz) {
    const float len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    // The raw sum is tested, not an average, so directions that cancel, such as (1, 0, 0) and (-1,
    // 0, 0), take the fallback instead of being divided by almost nothing.
    if (len > 1e-6f) {
        out[0] = sum[0] / len;
        out[1] = sum[1] / len;
        out[2] = sum[2] / len;
    } else {
        out[0] = fx;
        out[1] = fy;
        out[2] = fz;
    }
}

} // namespace

// The iridescence array is sized even when hasIridescence is false, because the reducing and
// copying loops go through it without looking at the flag. A negative width gives empty arrays.
CardMaps zeroCardMapRows(int32_t width, std::size_t rows, bool hasIridescence) {
    CardMaps maps;
    maps.size = width;
    maps.hasIridescence = hasIridescence;
    const std::size_t texels = static_cast<std::size_t>(std::max(width, 0)) * rows;
    for (auto channel : cardMapSingleChannels)
        resizeFresh(maps.*channel, texels);
    for (auto channel : cardMapVectorChannels)
        resizeFresh(maps.*channel, 3 * texels);
    return maps;
}

CardMaps zeroCardMaps(int32_t size, bool hasIridescence) {
    return zeroCardMapRows(size, static_cast<std::size_t>(std::max(size, 0)), hasIridescence);
}

CardMapBytes zeroCardMapBytes(uint32_t size, bool hasIridescence) {
    CardMapBytes bytes;
    bytes.size = size;
    // Widened before multiplying: in 32 bits, a size of 65536 would square to 0.
    const std::size_t n = static_cast<std::size_t>(size) * size;
    resizeFresh(bytes.coverage, n);
    resizeFresh(bytes.depth, n);
    resizeFresh(bytes.ao, n);
    resizeFresh(bytes.tangent, 3 * n);
    resizeFresh(bytes.color, 3 * n);
    resizeFresh(bytes.attribute, 4 * n);
    // Without iridescence this array gets no storage, so the flag must be set here whenever the
    // maps converted into these bytes have it set.
    if (hasIridescence)
        resizeFresh(bytes.iridescence, n);
    return bytes;
}

void convertCardMapTexels(const CardMaps& source, std::size_t sourceTexel, CardMapBytes& bytes,
                          std::size_t byteTexel, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t s = sourceTexel + k;
        const std::size_t t = byteTexel + k;
        bytes.coverage[t] = toUnorm8(source.coverage[s]);
        bytes.depth[t] = toUnorm8(source.depth[s]);
        bytes.ao[t] = toUnorm8(source.ao[s]);
        for (std::size_t j = 0; j < 3; ++j) {
            // Components from -1 to 1 are moved to 0 to 1, so a component of 0 is stored from 0.5.
            bytes.tangent[3 * t + j] = toUnorm8(source.tangent[3 * s + j] * 0.5f + 0.5f);
            // Colour is the one channel given the sRGB curve; the others are stored linearly.
            bytes.color[3 * t + j] = toUnorm8(linearToSrgb(source.color[3 * s + j]));
        }
        bytes.attribute[4 * t] = toUnorm8(source.rootU[s]);
        bytes.attribute[4 * t + 1] = toUnorm8(source.rootV[s]);
        bytes.attribute[4 * t + 2] = toUnorm8(source.seed[s]);
        bytes.attribute[4 * t + 3] = toUnorm8(source.rootToTip[s]);
        // The flag of the source decides, not that of the bytes; bytes allocated without the
        // channel would be written out of bounds here.
        if (source.hasIridescence)
            bytes.iridescence[t] = toUnorm8(source.iridescence[s]);
    }
}

void reduceCardMapRows(const CardMaps& source, std::size_t sourceFirstRow, int32_t factor,
                       CardMaps& result, std::size_t firstRow, std::size_t endRow) {
    const auto n = static_cast<std::size_t>(factor);
    const auto width = static_cast<std::size_t>(source.size);
    const auto m = static_cast<std::size_t>(result.size);
    const float area = static_cast<float>(n * n);
    // Each result row is written by one task alone and the source is just read, so the sums need
    // no locking.
    parallelFor(
        firstRow, endRow,
        [&](std::size_t a) {
            for (std::size_t i = 0; i < m; ++i) {
                const std::size_t f = a * m + i;
                // Index into the source band of row r, column q in the block. With n = 2, width =
                // 8, sourceFirstRow = 4, a = 3 and i = 1, texel(1, 0) is (6 + 1 - 4) * 8 + 2 = 26.
                // A band starting after row a * n would wrap the unsigned subtraction.
                const auto texel = [&](std::size_t r, std::size_t q) {
                    return (a * n + r - sourceFirstRow) * width + i * n + q;
                };
                float covered = 0.0f;
                for (std::size_t r = 0; r < n; ++r)
                    for (std::size_t q = 0; q < n; ++q)
                        covered += source.coverage[texel(r, q)];
                // Values are weighted by coverage so that empty texels don't dilute them:
                // coverages 1, 0, 0, 0 with depths 0.8, 0, 0, 0 give depth 0.8, not 0.2. A block
                // with almost no coverage takes the plain mean, which avoids dividing by a tiny
                // sum.
                const bool weighted = covered > 1e-6f;
                float tangent[3] = {0.0f, 0.0f, 0.0f};
                float normal[3] = {0.0f, 0.0f, 0.0f};
                float weightSum = 0.0f;
                for (std::size_t r = 0; r < n; ++r)
                    for (std::size_t q = 0; q < n; ++q) {
                        const std::size_t s = texel(r, q);
                        const float w = weighted ? source.coverage[s] : 1.0f;
                        for (auto channel : scalarAttributes)
                            (result.*channel)[f] += w * (source.*channel)[s];
                        for (std::size_t j = 0; j < 3; ++j) {
                            result.color[3 * f + j] += w * source.color[3 * s + j];
                            tangent[j] += w * source.tangent[3 * s + j];
                            normal[j] += w * source.normal[3 * s + j];
                        }
                        // Thickness is averaged over the whole block, empty texels included, just
                        // as coverage is, so it takes no weight.
                        result.thickness[f] += source.thickness[s];
                        weightSum += w;
                    }
                result.coverage[f] = covered / area;
                result.thickness[f] /= area;
                // weightSum is the block's coverage when weighted and its texel count otherwise.
                const float g = weightSum > 0.0f ? 1.0f / weightSum : 0.0f;
                for (auto channel : scalarAttributes)
                    (result.*channel)[f] *= g;
                for (std::size_t j = 0; j < 3; ++j)
                    result.color[3 * f + j] *= g;
                // Normalising removes the scale of the sum, so the directions are not multiplied
                // by g.
                storeUnit(tangent, &result.tangent[3 * f], 0.0f, 1.0f, 0.0f);
                storeUnit(normal, &result.normal[3 * f], 0.0f, 0.0f, 1.0f);
            }
        },
        cardMapRowGrain);
}

void copyCardMapRows(const CardMaps& source, std::size_t sourceFirstRow, CardMaps& result,
                     std::size_t firstRow, std::size_t endRow) {
    // Also keeps endRow - firstRow from wrapping when the range is reversed.
    if (firstRow >= endRow)
        return;
    const auto width = static_cast<std::size_t>(result.size);
    // Offset of the first copied row within the band: atlas row 20 of a band starting at row 16,
    // 512 texels wide, begins at 4 * 512 = 2048.
    const std::size_t from = (firstRow - sourceFirstRow) * width;
    const std::size_t count = (endRow - firstRow) * width;
    for (auto channel : cardMapSingleChannels)
        std::memcpy((result.*channel).data() + firstRow * width, (source.*channel).data() + from,
                    count * sizeof(float));
    for (auto channel : cardMapVectorChannels)
        std::memcpy((result.*channel).data() + 3 * firstRow * width,
                    (source.*channel).data() + 3 * from, 3 * count * sizeof(float));
}

} // namespace velloran::detail
