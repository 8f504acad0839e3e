/*
 * Compares two bindings chunk by chunk in parallel and lists the strands to shape again. Each
 * chunk fills its own list, and joining the lists in chunk order gives ascending strand numbers
 * without a sort.
 */
#include "operators/interpolate/changedStrands.h"

#include "operators/interpolate/Binding.h"
#include "operators/interpolate/sameBinding.h"
#include "strands/parallelFor.h"

namespace velloran {

namespace {

// A guide past the end of the flags counts as unchanged.
bool onChangedGuide(const BindingChunk& chunk, std::size_t s, std::span<const uint8_t> changed) {
    for (uint32_t e = chunk.offsets[s]; e < chunk.offsets[s + 1]; ++e) {
        const uint32_t g = chunk.guideAt(e);
        if (g < changed.size() && changed[g] != 0)
            return true;
    }
    return false;
}

} // namespace

std::vector<uint32_t> changedStrands(const Binding& binding, const Binding& cached,
                                     std::span<const uint8_t> guideChanged) {
    std::vector<std::vector<uint32_t>> perChunk(binding.chunks.size());
    parallelFor(0, binding.chunks.size(), [&](std::size_t c) {
        const BindingChunk& chunk = *binding.chunks[c];
        const std::size_t first = c * bindingChunkSize;
        const std::size_t n = chunk.offsets.size() - 1;
        std::vector<uint32_t>& list = perChunk[c];
        const bool known = c < cached.chunks.size();
        // The same pointer means the same entries, so the comparison per strand can be skipped.
        const bool shared = known && cached.chunks[c] == binding.chunks[c];
        // Roots past the end of the cached chunk (a shorter last chunk) are new too.
        const std::size_t cachedRoots = known ? cached.chunks[c]->offsets.size() - 1 : 0;
        for (std::size_t s = 0; s < n; ++s) {
            const std::size_t r = first + s;
            // If the cached chunk holds 88 roots and this one 100, s from 88 to 99 is listed
            // without looking further.
            bool listed = s >= cachedRoots;
            if (!listed && !shared)
                listed = !sameStrandBinding(binding, cached, r);
            // Asked in rebuilt chunks as well: equal entries still give a different strand when a
            // guide they use has changed.
            if (!listed)
                listed = chunk.bound[s] != 0 && onChangedGuide(chunk, s, guideChanged);
            if (listed)
                list.push_back(uint32_t(r));
        }
    });
    std::vector<uint32_t> strands;
    for (const std::vector<uint32_t>& list : perChunk)
        strands.insert(strands.end(), list.begin(), list.end());
    return strands;
}

} // namespace velloran
