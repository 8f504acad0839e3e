/*
 * Cuts the flat arrays of one time sample into separate guides, each with its own copy of its
 * points.
 */
#include "simulation/readSimulationFrame.h"

#include "exchange/AlembicCurvesReader.h"
#include "guides/GuideSet.h"

namespace velloran {

std::shared_ptr<const GuideSet> readSimulationFrame(const AlembicCurvesReader& reader,
                                                    double time) {
    const StrandSet strands = reader.read(time);
    const std::vector<float>* wetness = strands.pointChannel("wetness");
    const std::vector<Vec3f>& points = strands.points.get();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const std::vector<uint64_t>& ids = strands.ids.get();
    auto guides = std::make_shared<GuideSet>();
    guides->guides.reserve(strands.strandCount());
    for (uint64_t i = 0; i < strands.strandCount(); ++i) {
        // Strand i owns the points from offsets[i] up to but not including offsets[i + 1]: offsets
        // 0, 4, 9 give strand 1 the points 4 to 8.
        const auto first = static_cast<std::ptrdiff_t>(offsets[i]);
        const auto last = static_cast<std::ptrdiff_t>(offsets[i + 1]);
        Guide& guide = guides->addGuide(
            ids[i], std::vector<Vec3f>(points.begin() + first, points.begin() + last));
        // The channel is cut with the same range, so its entry k belongs to point k of the guide.
        if (wetness != nullptr)
            guide.pointAttributes.emplace(
                "wetness", std::vector<float>(wetness->begin() + first, wetness->begin() + last));
    }
    return guides;
}

} // namespace velloran
