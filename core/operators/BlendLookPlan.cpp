/*
 * Mixes the colour and look channels of two strand sets, a and b, in two stages.
 * buildBlendLookPlan resolves the channels by name and opens the outputs through the caller's
 * callback; apply then handles one strand through raw pointers. The plan does not own those
 * arrays, so both sets and the opened vectors must stay alive and unresized until the last apply.
 * Strand i and point o + k index a and b alike, so both need the same layout.
 */
#include "operators/BlendLookPlan.h"

#include "strands/StrandSet.h"

namespace velloran {

namespace {

// Order matters: entries 0, 1 and 2 receive x, y and z of the mixed colour.
constexpr std::array<const char*, 3> colorNames = {"colorR", "colorG", "colorB"};
constexpr const char* lookNames[] = {"melanin", "melaninRedness", "specular", "roughness", "tilt"};

// Either all three pointers are set or all are null, which lets pointColourAt test only the first.
std::array<const float*, 3> pointColour(const StrandSet& strands) {
    std::array<const float*, 3> channels{};
    if (hasColorChannels(strands, true))
        for (std::size_t c = 0; c < 3; ++c)
            channels[c] = strands.pointChannel(colorNames[c])->data();
    return channels;
}

Vec3f pointColourAt(const std::array<const float*, 3>& channels, uint64_t p, Vec3f fallback) {
    return channels[0] ? Vec3f{channels[0][p], channels[1][p], channels[2][p]} : fallback;
}

} // namespace

// The two melanin values take precedence over the default the set declares. With melanin 0.8 on a,
// none on b and a weight of 0.5, apply writes 0.8 + (0.35 - 0.8) * 0.5 = 0.575.
float lookChannelDefault(const std::string& name, const StrandSet& strands) {
    if (name == "melanin")
        return 0.35f;
    if (name == "melaninRedness")
        return 0.2f;
    return strands.strandChannelDefault(name);
}

BlendLookPlan buildBlendLookPlan(const StrandSet& a, const StrandSet& b, bool perPointNeeded,
                                 const OutputChannelOpener& open) {
    BlendLookPlan plan;
    plan.aSource = colorChannels(a);
    plan.bSource = colorChannels(b);
    const bool ha = hasColorChannels(a, false);
    const bool hb = hasColorChannels(b, false);
    plan.colour = ha || hb;
    if (plan.colour) {
        for (std::size_t c = 0; c < 3; ++c) {
            std::vector<float>* out =
                open(false, colorNames[c], ha, b.strandChannelDefault(colorNames[c]));
            // A failed open clears ok and leaves a null pointer, and apply writes outColour
            // without testing it, so ok has to be checked before apply runs.
            plan.ok = plan.ok && out;
            plan.outColour[c] = out ? out->data() : nullptr;
        }
        const bool pa = hasColorChannels(a, true);
        const bool pb = hasColorChannels(b, true);
        // perPointNeeded opens point colours even when neither set has them: weights that vary
        // along a strand cannot be expressed by one strand colour.
        if (pa || pb || perPointNeeded) {
            plan.aPointColour = pointColour(a);
            plan.bPointColour = pointColour(b);
            for (std::size_t c = 0; c < 3; ++c) {
                const char* name = colorNames[c];
                const float fallback = pb   ? b.pointChannelDefault(name)
                                       : ha ? a.strandChannelDefault(name)
                                            : b.strandChannelDefault(name);
                std::vector<float>* out = open(true, name, pa, fallback);
                plan.ok = plan.ok && out;
                plan.outPointColour[c] = out ? out->data() : nullptr;
            }
        }
    }
    for (const char* name : lookNames) {
        const std::vector<float>* aValues = a.strandChannel(name);
        const std::vector<float>* bValues = b.strandChannel(name);
        if (!aValues && !bValues)
            continue;
        std::vector<float>* out =
            open(false, name, aValues != nullptr, b.strandChannelDefault(name));
        plan.ok = plan.ok && out;
        // Skipping a failed channel keeps the out pointer of each Look non-null, so apply needs no
        // test.
        if (!out)
            continue;
        // The fallbacks cross over: a channel missing on a is read with b's default, and the
        // reverse.
        plan.looks.push_back({out->data(), aValues ? aValues->data() : nullptr,
                              bValues ? bValues->data() : nullptr, lookChannelDefault(name, b),
                              lookChannelDefault(name, a)});
    }
    return plan;
}

void BlendLookPlan::apply(uint64_t i, float x, uint64_t o, uint64_t n,
                          const float* pointWeights) const {
    for (const Look& look : looks) {
        const float va = look.aValues ? look.aValues[i] : look.aFallback;
        const float vb = look.bValues ? look.bValues[i] : look.bFallback;
        look.out[i] = va + (vb - va) * x;
    }
    if (!colour)
        return;
    const Vec3f ca = strandColor(aSource, i);
    const Vec3f cb = strandColor(bSource, i);
    const Vec3f mixed = ca + (cb - ca) * x;
    outColour[0][i] = mixed.x;
    outColour[1][i] = mixed.y;
    outColour[2][i] = mixed.z;
    if (!outPointColour[0])
        return;
    for (uint64_t k = 0; k < n; ++k) {
        const float h = pointWeights[k];
        const Vec3f pa = pointColourAt(aPointColour, o + k, ca);
        Vec3f mixedPoint = pa;
        // A zero weight keeps a's colour exactly and leaves b unread.
        if (h != 0.0f) {
            const Vec3f pb = pointColourAt(bPointColour, o + k, cb);
            mixedPoint = pa + (pb - pa) * h;
        }
        outPointColour[0][o + k] = mixedPoint.x;
        outPointColour[1][o + k] = mixedPoint.y;
        outPointColour[2][o + k] = mixedPoint.z;
    }
}

} // namespace velloran
