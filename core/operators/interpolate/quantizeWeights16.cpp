/*
 * Turns float weights into integer shares of 65536, then hands out or takes back single units
 * until the shares sum exactly. Entries whose share ends at zero are squeezed out of the caller's
 * arrays.
 */
#include "operators/interpolate/quantizeWeights16.h"

#include "operators/interpolate/Binding.h"

#include <array>
#include <cmath>

namespace velloran {

namespace {

constexpr int64_t fullWeight = 65536;

} // namespace

std::size_t quantizeWeights16(uint32_t* references, const float* weights, float* values,
                              std::size_t count, uint16_t* quantized) {
    std::array<std::size_t, maxBindingEntries> position{};
    std::array<int64_t, maxBindingEntries> q{};
    std::array<double, maxBindingEntries> residual{};
    std::size_t kept = 0;
    double sum = 0.0;
    for (std::size_t i = 0; i < count && kept < maxBindingEntries; ++i)
        if (weights[i] > 0.0f) {
            position[kept++] = i;
            sum += weights[i];
        }
    if (kept == 0 || !std::isfinite(sum))
        return 0;

    int64_t total = 0;
    for (std::size_t k = 0; k < kept; ++k) {
        // Three weights of 1 give 21845.33 each and round to 21845, a total of 65535; the first
        // then takes the missing unit and becomes 21846.
        const double exact =
            std::min(double(fullWeight) / sum * weights[position[k]], double(fullWeight));
        q[k] = int64_t(exact + 0.5);
        residual[k] = exact - double(q[k]);
        total += q[k];
    }
    for (; total < fullWeight; ++total) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < kept; ++k)
            if (residual[k] > residual[best])
                best = k;
        ++q[best];
        residual[best] -= 1.0;
    }
    for (; total > fullWeight; --total) {
        std::size_t best = kept;
        // A share already at zero is passed over, so no share turns negative.
        for (std::size_t k = 0; k < kept; ++k)
            if (q[k] > 0 && (best == kept || residual[k] < residual[best]))
                best = k;
        --q[best];
        residual[best] += 1.0;
    }

    std::size_t written = 0;
    for (std::size_t k = 0; k < kept; ++k) {
        if (q[k] == 0)
            continue;
        // written never exceeds position[k], so compacting in place overwrites no entry still to
        // be read.
        references[written] = references[position[k]];
        values[written] = values[position[k]];
        // Storing the share minus one lets a full 65536 fit in 16 bits as 65535.
        quantized[written] = uint16_t(q[k] - 1);
        ++written;
    }
    return written;
}

} // namespace velloran
