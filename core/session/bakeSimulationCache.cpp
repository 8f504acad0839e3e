/*
 * Writes a range of simulated guide frames to an Alembic curves file, one sample per frame. All
 * frames are fetched from the session first, then each is turned into strands and handed to the
 * writer in order. Failures are thrown as exceptions.
 */
#include "session/bakeSimulationCache.h"

#include "exchange/AlembicCurvesWriter.h"
#include "guides/GuideSet.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "strands/frameRate.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velloran {

namespace {

// Sixteen characters suffice for any int32_t, the longest being -2147483648 with 11. to_chars adds
// no terminator, so the string is built from the end pointer.
std::string decimal(int32_t value) {
    char digits[16];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

bool hasWetness(const Guide& guide) { return guide.pointAttributes.contains("wetness"); }

// One strand per guide; "wetness" for all points when any guide has it, 0 where a guide's
// values do not match its points.
StrandSet strandsOf(const GuideSet& guides) {
    StrandSet strands;
    for (const Guide& guide : guides.guides)
        strands.addStrand(guide.id, guide.points, {}, guide.root);
    if (std::none_of(guides.guides.begin(), guides.guides.end(), hasWetness))
        return strands;
    std::vector<float>& wetness = strands.addPointChannel("wetness", 0.0f);
    // Offset of the current guide's first point in the channel, which runs through all strands in
    // guide order. It advances even for guides without usable values: after guides of 3 and 5
    // points, the third starts at 8.
    std::size_t first = 0;
    for (const Guide& guide : guides.guides) {
        const auto values = guide.pointAttributes.find("wetness");
        if (values != guide.pointAttributes.end() && values->second.size() == guide.points.size())
            std::copy(values->second.begin(), values->second.end(),
                      wetness.begin() + static_cast<std::ptrdiff_t>(first));
        first += guide.points.size();
    }
    return strands;
}

} // namespace

int32_t bakeSimulationCache(const GroomSession& session, const std::string& node,
                            const std::string& path, int32_t first, int32_t last,
                            const std::function<void(int32_t, int32_t)>& progress) {
    if (last < first)
        throw std::runtime_error("bake " + node + ": no frames (" + decimal(first) + " to " +
                                 decimal(last) + ")");
    // Collected before the writer is created, so a missing frame throws before any output is
    // begun. The shared pointers keep the frames alive until they are written.
    std::vector<std::shared_ptr<const GuideSet>> frames;
    for (int32_t frame = first; frame <= last; ++frame) {
        frames.push_back(session.simulationFrames(node, frame));
        if (!frames.back())
            throw std::runtime_error("bake " + node + ": frame " + decimal(frame) +
                                     " is not simulated (Simulate Range to " + decimal(last) +
                                     " first)");
    }
    const double fps = session.frameRate();
    AlembicCurvesOptions options;
    // Asks for point channels to be written, which is where strandsOf puts the wetness.
    options.pointChannels = true;
    AlembicCurvesWriter writer(path, node, framesToSeconds(first, fps), framesToSeconds(1, fps),
                               options);
    const auto total = static_cast<int32_t>(frames.size());
    // Frames 10 to 12 give a total of 3, and progress sees (1, 3), (2, 3) and (3, 3), each after
    // its frame is written. An empty progress function is allowed.
    for (int32_t i = 0; i < total; ++i) {
        writer.writeStrands(strandsOf(*frames[static_cast<std::size_t>(i)]));
        if (progress)
            progress(i + 1, total);
    }
    writer.close();
    return total;
}

} // namespace velloran
