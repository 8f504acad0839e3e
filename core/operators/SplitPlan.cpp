/*
 * Turns the weights into running shares of [0, 1) and finds the interval a strand's value falls
 * in. The value depends on the strand's id and the seed, or on select, so in random mode a
 * strand's index does not affect its output.
 */
#include "operators/SplitPlan.h"

#include "graph/GraphError.h"
#include "graph/ParamSet.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <cmath>

namespace velloran {

namespace {

constexpr uint64_t drawSalt = 0x5b11;
constexpr const char* weightNames[splitOutputCount] = {"weightA", "weightB", "weightC", "weightD"};
constexpr double weightDefaults[splitOutputCount] = {1.0, 1.0, 0.0, 0.0};

// Above 1 becomes 1 and below 0 becomes 0; NaN stays NaN and so falls back.
float clampKeepingNaN(float u) {
    if (u > 1.0f)
        return 1.0f;
    return u < 0.0f ? 0.0f : u;
}

} // namespace

int32_t SplitPlan::outputFor(const StrandSet& strands, uint64_t i) const {
    if (fallback < 0)
        return 0;
    const float u = select ? clampKeepingNaN(select->atStrand(strands, i))
                           : unitFloat(hashCombine(strands.ids.get()[i], seed ^ drawSalt));
    // The default weights 1, 1, 0, 0 give shares 0.5, 1, 1, 1 and fallback 1: a value of 0.3 goes
    // to a, 0.5 to b, and 1, which is below no share, to the fallback b.
    float below = 0.0f;
    for (std::size_t k = 0; k < splitOutputCount; ++k) {
        if (u < share[k] && share[k] > below)
            return static_cast<int32_t>(k);
        below = share[k];
    }
    return fallback;
}

SplitPlan splitPlan(const ParamSet& params, const ScalpMesh* scalp, const StrandSet& strands) {
    const std::string mode = params.getString("mode", "random");
    if (mode != "random" && mode != "map")
        throw GraphError("Split: mode must be random or map");
    SplitPlan plan;
    float sum = 0.0f;
    for (std::size_t k = 0; k < splitOutputCount; ++k) {
        const auto weight = static_cast<float>(params.getNumber(weightNames[k], weightDefaults[k]));
        if (std::isfinite(weight))
            sum += weight;
        plan.share[k] = sum;
        if (weight > 0.0f)
            plan.fallback = static_cast<int32_t>(k);
    }
    // Leaves before the division by a sum that may be 0. The default plan's fallback of -1 makes
    // outputFor answer a.
    if (plan.fallback < 0)
        return SplitPlan{};
    for (float& share : plan.share)
        share /= sum;
    if (mode == "map") {
        ScalarField select(params, "select", scalp, nullptr);
        select.validate(strands);
        plan.select = std::move(select);
    }
    plan.seed = static_cast<uint64_t>(params.getInt("seed", 0));
    return plan;
}

} // namespace velloran
