/*
 * Bakes two-guide files and reads single frames with readSimulationFrame through an
 * AlembicCurvesReader. The checks cover ids, points, wetness and the fields left empty, at sample
 * times, between samples, and for a file without wetness.
 */
#include "simulation/readSimulationFrame.h"

#include "exchange/AlembicCurvesReader.h"
#include "guides/GuideSet.h"
#include "simulationCacheFiles.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using simtest::twoGuides;

TEST(ReadSimulationFrame, GuidesCarryTheIdsPointsAndWetness) {
    const std::string path = simtest::writeBake(
        "wet.abc", "sim", {twoGuides(0.0f, true), twoGuides(2.0f, true)}, 1.0, 1.0);
    const AlembicCurvesReader reader(path, "");
    const std::shared_ptr<const GuideSet> frame = readSimulationFrame(reader, 2.0);
    ASSERT_EQ(frame->guides.size(), 2u);
    for (std::size_t g = 0; g < 2; ++g) {
        const Guide& guide = frame->guides[g];
        EXPECT_EQ(guide.id, 5u + g);
        EXPECT_EQ(guide.points, (std::vector<Vec3f>{{float(g), 0, 2.0f}, {float(g), 1, 2.0f}}));
        EXPECT_EQ(guide.pointAttributes.at("wetness"), (std::vector<float>{2.0f, 2.5f}));
        EXPECT_TRUE(guide.attributes.empty());
        // The frame's guides have no scalp face, which the root marks with -1.
        EXPECT_EQ(guide.root.face, -1);
    }
    // Between samples the points blend linearly; the wetness is the nearest sample's.
    const std::shared_ptr<const GuideSet> between = readSimulationFrame(reader, 1.25);
    EXPECT_EQ(between->guides[1].points, (std::vector<Vec3f>{{1, 0, 0.5f}, {1, 1, 0.5f}}));
    EXPECT_EQ(between->guides[1].pointAttributes.at("wetness"), (std::vector<float>{0.0f, 0.5f}));
}

TEST(ReadSimulationFrame, DryFramesGiveNoWetness) {
    const std::string path =
        simtest::writeBake("dry.abc", "sim", {twoGuides(1.0f, false)}, 0.0, 1.0);
    // The reader is a temporary that is gone after this statement, so the frame must hold its own
    // data.
    const std::shared_ptr<const GuideSet> frame =
        readSimulationFrame(AlembicCurvesReader(path, ""), 0.0);
    ASSERT_EQ(frame->guides.size(), 2u);
    // Dry guides lack the attribute altogether; they do not get zeros.
    EXPECT_TRUE(frame->guides[0].pointAttributes.empty());
    EXPECT_TRUE(frame->guides[1].pointAttributes.empty());
}

} // namespace
} // namespace velloran
