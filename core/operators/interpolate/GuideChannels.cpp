/*
 * Gathers the guides' named values into tables that strands can read by guide index. Names are
 * collected first, from usable and unusable guides alike, so a channel stays when the guide
 * carrying it stops being usable. One table per name is then filled in the order of the usable
 * guides, the per-point tables in parallel.
 */
#include "operators/interpolate/GuideChannels.h"

#include "guides/Guide.h"
#include "strands/Polyline.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

} // namespace

GuideChannels guideChannels(std::span<const Guide> allGuides, std::span<const Guide* const> usable,
                            std::size_t rowLength) {
    GuideChannels channels;
    for (const Guide& guide : allGuides) {
        for (const auto& [name, value] : guide.attributes)
            addOnce(channels.strandNames, name);
        // An array that is empty on each guide carrying it yields no name, hence no channel.
        for (const auto& [name, values] : guide.pointAttributes)
            if (!values.empty())
                addOnce(channels.pointNames, name);
    }
    const auto valueOf = [](const Guide& guide, const std::string& name) {
        const auto it = guide.attributes.find(name);
        return it == guide.attributes.end() ? 0.0f : it->second;
    };
    for (const std::string& name : channels.strandNames) {
        std::vector<float>& values = channels.strandValues.emplace_back(usable.size());
        for (std::size_t g = 0; g < usable.size(); ++g)
            values[g] = valueOf(*usable[g], name);
    }
    channels.pointValues.resize(channels.pointNames.size());
    // Sizing before the parallel loop keeps the buffers in place; each guide then writes just its
    // own slice, for rowLength 16 and guide 3 the samples 48 to 63.
    for (std::vector<float>& table : channels.pointValues)
        table.assign(usable.size() * rowLength, 0.0f);
    parallelFor(
        0, usable.size(),
        [&](std::size_t g) {
            const Guide& guide = *usable[g];
            for (std::size_t k = 0; k < channels.pointNames.size(); ++k) {
                const std::string& name = channels.pointNames[k];
                float* out = channels.pointValues[k].data() + g * rowLength;
                const auto it = guide.pointAttributes.find(name);
                if (it != guide.pointAttributes.end() && !it->second.empty())
                    resampleValuesAlong(guide.points.data(), guide.points.size(), it->second.data(),
                                        it->second.size(), out, rowLength);
                else
                    std::fill(out, out + rowLength, valueOf(guide, name));
            }
        },
        8);
    return channels;
}

} // namespace velloran
