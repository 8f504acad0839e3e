/*
 * Builds small baked guide frames and writes them to Alembic archives in the test folder, so that
 * tests have real cache files to read. twoGuides makes the data and writeBake turns a list of such
 * frames into samples of one curves object with its strand ids and optional wetness.
 */
#include "simulationCacheFiles.h"

#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/TimeSampling.h"
#include "testing/TestFolder.h"

#include <gtest/gtest.h>

namespace velloran::simtest {

BakedFrame twoGuides(float z, bool wet) {
    BakedFrame frame{{5, 6}, {{0, 0, z}, {0, 1, z}, {1, 0, z}, {1, 1, z}}, {}, 2};
    if (wet)
        frame.wetness = {z, z + 0.5f, z, z + 0.5f};
    return frame;
}

std::string scratchPath(const std::string& name) { return (test::testFolder() / name).string(); }

std::string writeBake(const std::string& file, const std::string& name,
                      const std::vector<BakedFrame>& frames, double start, double step) {
    const std::string path = scratchPath(file);
    abc::ArchiveWriter writer(path);
    const uint32_t ts = writer.addTimeSampling(abc::TimeSampling::uniform(step, start));
    abc::CurvesWriter curves = writer.top().addCurves(name, ts);
    abc::GeomParamWriter ids =
        curves.addParam("strandId", abc::ParamType::UInt64, abc::GeometryScope::Uniform);
    abc::GeomParamWriter wetness;
    for (const BakedFrame& frame : frames) {
        // The same point count is repeated for each guide, so a frame's points must number ids
        // times pointsPerGuide: 2 guides of 2 need 4.
        const std::vector<int32_t> counts(frame.ids.size(), frame.pointsPerGuide);
        curves.set({frame.points, counts, std::nullopt, std::nullopt});
        ids.set(std::span<const uint64_t>(frame.ids));
        if (!frame.wetness.empty()) {
            // The parameter is created at the first frame that has wetness, so a wholly dry bake
            // carries no such parameter.
            if (!wetness.valid())
                wetness =
                    curves.addParam("wetness", abc::ParamType::Float, abc::GeometryScope::Vertex);
            wetness.set(std::span<const float>(frame.wetness));
        }
    }
    // Closed before the path is returned, so the caller can open a finished file.
    writer.close();
    return path;
}

} // namespace velloran::simtest
