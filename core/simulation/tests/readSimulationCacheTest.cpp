/*
 * Writes small Alembic bakes with simtest::writeBake and reads them back through
 * readSimulationCache. The returned BakedSimulation carries the path, the key and a time range,
 * and its frameReader loads the guides for a given time when called. The tests cover the range,
 * static files, the choice of object by name, the error for a missing file, and calls of one
 * reader from several threads.
 */
#include "simulation/readSimulationCache.h"

#include "exchange/AlembicError.h"
#include "guides/GuideSet.h"
#include "simulationCacheFiles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velloran {
namespace {

using simtest::twoGuides;

TEST(ReadSimulationCache, HoldsThePathKeyRangeAndAFrameReader) {
    const std::string path = simtest::writeBake(
        "bake.abc", "sim", {twoGuides(0.0f, true), twoGuides(1.0f, true), twoGuides(2.0f, true)},
        1.0 / 24.0, 1.0 / 24.0);
    const std::shared_ptr<const BakedSimulation> bake =
        readSimulationCache(path, "", 0x0123456789abcdefull);
    EXPECT_EQ(bake->path, path);
    EXPECT_EQ(bake->key, 0x0123456789abcdefull);
    EXPECT_DOUBLE_EQ(bake->startTime, 1.0 / 24.0);
    // Three samples start at 1/24 and lie 1/24 apart, so the last one is at 3/24.
    EXPECT_DOUBLE_EQ(bake->endTime, 3.0 / 24.0);
    ASSERT_TRUE(bake->frameReader);
    // 2/24 is the time of the second sample, which was written with the value 1. That value comes
    // back as z and as the first wetness.
    const std::shared_ptr<const GuideSet> second = bake->frameReader(2.0 / 24.0);
    ASSERT_EQ(second->guides.size(), 2u);
    EXPECT_EQ(second->guides[0].points, (std::vector<Vec3f>{{0, 0, 1.0f}, {0, 1, 1.0f}}));
    EXPECT_EQ(second->guides[1].pointAttributes.at("wetness"), (std::vector<float>{1.0f, 1.5f}));
    // Each call reads a new set.
    EXPECT_NE(bake->frameReader(2.0 / 24.0), second);
}

TEST(ReadSimulationCache, AStaticFileServesEveryTime) {
    const std::string path =
        simtest::writeBake("static.abc", "sim", {twoGuides(3.0f, false)}, 0.0, 1.0);
    const std::shared_ptr<const BakedSimulation> bake = readSimulationCache(path, "", 0);
    // A single sample has no range of its own, so the bake gets one wide enough to take in times
    // such as the 100 below.
    EXPECT_EQ(bake->startTime, -1e9);
    EXPECT_EQ(bake->endTime, 1e9);
    EXPECT_EQ(bake->frameReader(100.0)->guides.at(1).points.at(0), (Vec3f{1, 0, 3.0f}));
}

TEST(ReadSimulationCache, TheObjectNameChoosesTheCurves) {
    const std::string path =
        simtest::writeBake("named.abc", "simA", {twoGuides(0.0f, false)}, 0.0, 1.0);
    EXPECT_EQ(readSimulationCache(path, "simA", 0)->frameReader(0.0)->guides.size(), 2u);
    // A name that matches nothing gives an empty set and not an exception.
    EXPECT_TRUE(readSimulationCache(path, "simB", 0)->frameReader(0.0)->guides.empty());
}

TEST(ReadSimulationCache, AFileThatCannotBeOpenedFailsWithItsPath) {
    const std::string missing = simtest::scratchPath("missing.abc");
    try {
        readSimulationCache(missing, "", 0);
        FAIL() << "nothing thrown";
    } catch (const AlembicError& error) {
        // rfind with position 0 tests whether the message starts with this text. What follows the
        // colon is left open.
        EXPECT_EQ(std::string(error.what()).rfind("cannot read '" + missing + "': ", 0), 0u)
            << error.what();
    }
}

TEST(ConcurrentReadSimulationCache, FramesReadOnSeveralThreadsMatchSerialReads) {
    std::vector<simtest::BakedFrame> frames;
    for (int f = 0; f < 6; ++f)
        frames.push_back(twoGuides(float(f), true));
    const std::string path = simtest::writeBake("threads.abc", "sim", frames, 0.0, 1.0);
    const std::shared_ptr<const BakedSimulation> bake = readSimulationCache(path, "", 0);
    std::vector<double> times;
    // The times run from 0 to 4.95 and the samples from 0 to 5, so most reads fall between two
    // samples.
    for (int i = 0; i < 16; ++i)
        times.push_back(i * 0.33);
    std::vector<std::vector<Vec3f>> serial;
    for (const double t : times)
        serial.push_back(bake->frameReader(t)->guides.at(1).points);
    std::vector<std::vector<Vec3f>> parallel(times.size());
    std::vector<std::thread> threads;
    // Worker 1 takes entries 1, 5, 9 and 13, and so on, so no two threads write the same element
    // and no lock is needed. The vector already has its full size, and worker is captured by value
    // because the loop goes on changing it.
    for (std::size_t worker = 0; worker < 4; ++worker)
        threads.emplace_back([&, worker] {
            for (std::size_t i = worker; i < times.size(); i += 4)
                parallel[i] = bake->frameReader(times[i])->guides.at(1).points;
        });
    // All threads must be joined before the results are compared, and a std::thread destroyed
    // while joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(parallel, serial);
}

} // namespace
} // namespace velloran
