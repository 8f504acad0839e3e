/*
 * Turns the driven simulation parameters into one value per guide point. makeSimMaps finds the
 * driven parameters, converts the guides to strands once, and samples a ScalarField for each of
 * them over those strands, leaving the other arrays empty. SimMaps::hash digests the result so
 * that changed values can be noticed.
 */
#include "simulation/SimMaps.h"

#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"
#include "simulation/SimSettings.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <cstring>
#include <variant>

namespace velloran {

namespace {

bool isDriven(const ParamSet& params, const std::string& name) {
    if (params.field(name))
        return true;
    return params.has(name) && std::holds_alternative<MapRef>(params.value(name));
}

// Validation runs before the parallel loop, so its error reaches the caller before any value is
// computed. Each strand writes only its own range, which keeps the threads apart: with offsets 0,
// 5, 8, strand 1 fills values 5 to 7.
std::vector<float> pointValues(ScalarField& field, const StrandSet& strands) {
    field.validate(strands);
    std::vector<float> values(strands.pointCount());
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const bool perPoint = field.perPoint();
    parallelFor(
        0, strands.strandCount(),
        [&](std::size_t s) {
            const uint64_t begin = offsets[s];
            const uint64_t count = offsets[s + 1] - begin;
            if (perPoint) {
                field.atStrandPoints(strands, s, values.data() + begin);
                return;
            }
            const float value = field.atStrand(strands, s);
            for (uint64_t p = 0; p < count; ++p)
                values[begin + p] = value;
        },
        64);
    return values;
}

// FNV-style fold of the array taken as little-endian 64-bit words.
uint64_t arrayHash(const std::vector<float>& values) {
    uint64_t a = 0x14650fb0739d0383ull;
    const std::size_t pairs = values.size() / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        // Packs the bit patterns, not the numbers, so 0.0 and -0.0 give different words. Five
        // values make two words, and the fifth is folded in alone below.
        const uint64_t low = std::bit_cast<uint32_t>(values[2 * i]);
        const uint64_t high = std::bit_cast<uint32_t>(values[2 * i + 1]);
        a = (a ^ (low | (high << 32))) * 0x100000001b3ull;
    }
    if (values.size() % 2 != 0)
        a = hashCombine(a, values.back());
    return a;
}

} // namespace

uint64_t SimMaps::hash() const {
    uint64_t h = 0xaaa33aca5ab26d6full;
    for (const std::vector<float>& array : values) {
        // The size goes in before the contents, and empty arrays count too, so the same values
        // under another parameter feed the hash a different sequence.
        const uint64_t c = hashCombine(h, static_cast<uint64_t>(array.size()));
        h = hashCombine(c, arrayHash(array));
    }
    return h;
}

std::shared_ptr<const SimMaps> makeSimMaps(const ParamSet& params, const GuideSet& guides,
                                           const ScalpMesh* scalp) {
    const std::array<std::string, 8>& names = simMappableParameters();
    bool anyDriven = false;
    for (const std::string& name : names)
        anyDriven = anyDriven || isDriven(params, name);
    if (!anyDriven || guides.guides.empty())
        return nullptr;
    const std::shared_ptr<const StrandSet> strands = strandsFromGuides(guides);
    auto maps = std::make_shared<SimMaps>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!isDriven(params, names[i]))
            continue;
        ScalarField field(params, names[i], scalp, &guides);
        // The index ties the array to its parameter, so values must have as many slots as
        // simMappableParameters has names.
        maps->values[i] = pointValues(field, *strands);
    }
    return maps;
}

} // namespace velloran
