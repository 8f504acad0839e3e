#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/SampleSelector.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran::abc {
namespace {

struct IndexCase {
    const char* sampling;
    double time;
    std::size_t floor;
    std::size_t ceil;
    std::size_t near;
};

// Uniform: start 1/24, 24 per second, 5 samples (1/24 ... 5/24).
// Cyclic: two samples per one-second cycle at 0 and 0.25, 6 samples (0, .25, 1, 1.25, 2, 2.25).
// Frame cycle: three samples per 1/24 s cycle at 0, 0.01 and 0.02, 9 samples; its boundary
// tolerance (1e-5 of a cycle, about 4e-7 s) is far below the time tolerance.
// Long cycle: four samples per 7 s cycle at 0, 1, 2 and 3, 12 samples (0 ... 3, 7 ... 10,
// 14 ... 17); its boundary tolerance (7e-5 s) is above the time tolerance.
// Acyclic: 0, 0.25, 1.0.
TimeSampling samplingNamed(const std::string& name) {
    if (name == "uniform")
        return TimeSampling::uniform(1.0 / 24.0, 1.0 / 24.0);
    if (name == "cyclic")
        return TimeSampling::cyclic(1.0, {0.0, 0.25});
    if (name == "frame cycle")
        return TimeSampling::cyclic(1.0 / 24.0, {0.0, 0.01, 0.02});
    if (name == "long cycle")
        return TimeSampling::cyclic(7.0, {0.0, 1.0, 2.0, 3.0});
    return TimeSampling::acyclic({0.0, 0.25, 1.0});
}

std::size_t countOf(const std::string& name) {
    if (name == "uniform")
        return 5;
    if (name == "cyclic")
        return 6;
    if (name == "frame cycle")
        return 9;
    if (name == "long cycle")
        return 12;
    return 3;
}

constexpr double f = 1.0 / 24.0;

const IndexCase indexCases[] = {
    {"uniform", 3 * f, 2, 2, 2},          // exactly on sample 2
    {"uniform", 3.3 * f, 2, 3, 2},        // between, nearer 2
    {"uniform", 3.7 * f, 2, 3, 3},        // between, nearer 3
    {"uniform", 3.5 * f, 2, 3, 2},        // a tie goes to the floor
    {"uniform", 0.0, 0, 0, 0},            // before the first
    {"uniform", 1.0, 4, 4, 4},            // after the last
    {"uniform", 3 * f - 0.5e-5, 2, 2, 2}, // just below a sample, within tolerance
    {"uniform", 3 * f + 0.5e-5, 2, 2, 2}, // just above, within tolerance
    {"uniform", 3 * f - 2e-5, 1, 2, 2},   // just below, outside tolerance
    {"uniform", 3 * f + 2e-5, 2, 3, 2},   // just above, outside tolerance
    {"cyclic", 1.0, 2, 2, 2},             // first sample of the second cycle
    {"cyclic", 0.5, 1, 2, 1},             // across the gap between cycles
    {"cyclic", 0.9, 1, 2, 2},
    {"cyclic", 2.1, 4, 5, 4},
    {"cyclic", 1.25 - 0.5e-5, 3, 3, 3},
    {"cyclic", 1.0 - 2e-5, 1, 2, 2},
    {"cyclic", -1.0, 0, 0, 0},
    {"cyclic", 3.0, 5, 5, 5},
    {"frame cycle", f - 1e-6, 2, 3, 3},        // within the time tolerance of the next cycle only
    {"frame cycle", f - 9e-6, 2, 3, 3},        // the same
    {"frame cycle", 2 * f - 1e-6, 5, 6, 6},    // the same one cycle later
    {"frame cycle", f - 1e-7, 3, 3, 3},        // within the boundary tolerance: the next cycle
    {"frame cycle", f + 0.01 - 5e-6, 4, 4, 4}, // within the time tolerance inside a cycle
    {"frame cycle", 0.02 + 5e-6, 2, 2, 2},     // just after a cycle's last sample
    {"frame cycle", 0.03, 2, 3, 2},            // across the gap between cycles
    {"long cycle", 7.0 - 5e-5, 4, 5, 4},       // within the boundary tolerance, not the time one
    {"long cycle", 14.0 - 6e-5, 8, 9, 8},      // the same one cycle later
    {"long cycle", 7.0 - 2e-4, 3, 4, 4},       // outside both tolerances
    {"long cycle", 8.0 - 5e-6, 5, 5, 5},       // within the time tolerance inside a cycle
    {"long cycle", 10.0 + 5e-6, 7, 7, 7},      // just after a cycle's last sample
    {"long cycle", 12.0, 7, 8, 7},             // a tie across the gap goes to the floor
    {"long cycle", 18.0, 11, 11, 11},
    {"acyclic", 0.25, 1, 1, 1},
    {"acyclic", 0.5, 1, 2, 1},
    {"acyclic", 0.7, 1, 2, 2},
    {"acyclic", 0.625, 1, 2, 1},
    {"acyclic", 1.0 - 0.5e-5, 2, 2, 2},
    {"acyclic", 0.25 + 2e-5, 1, 2, 1},
    {"acyclic", -0.5, 0, 0, 0},
    {"acyclic", 7.0, 2, 2, 2},
};

TEST(TimeSamplingTest, FloorCeilAndNearFollowTheToleranceRules) {
    for (const IndexCase& c : indexCases) {
        SCOPED_TRACE(std::string(c.sampling) + " at " + std::to_string(c.time));
        const TimeSampling ts = samplingNamed(c.sampling);
        const std::size_t n = countOf(c.sampling);
        const auto floor = ts.floorIndex(c.time, n);
        const auto ceil = ts.ceilIndex(c.time, n);
        const auto near = ts.nearIndex(c.time, n);
        EXPECT_EQ(floor.first, c.floor);
        EXPECT_EQ(ceil.first, c.ceil);
        EXPECT_EQ(near.first, c.near);
        EXPECT_EQ(floor.second, ts.sampleTime(floor.first));
        EXPECT_EQ(ceil.second, ts.sampleTime(ceil.first));
        EXPECT_EQ(near.second, ts.sampleTime(near.first));
        EXPECT_EQ(SampleSelector::atTime(c.time, TimeRule::Floor).resolve(ts, n), c.floor);
        EXPECT_EQ(SampleSelector::atTime(c.time, TimeRule::Ceil).resolve(ts, n), c.ceil);
        EXPECT_EQ(SampleSelector::atTime(c.time).resolve(ts, n), c.near);
    }
}

TEST(TimeSamplingTest, SampleTimesOfEachKind) {
    const TimeSampling uniform = samplingNamed("uniform");
    const TimeSampling cyclic = samplingNamed("cyclic");
    const TimeSampling acyclic = samplingNamed("acyclic");
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(uniform.sampleTime(i), f + static_cast<double>(i) * f);
        EXPECT_DOUBLE_EQ(cyclic.sampleTime(i),
                         (i % 2 == 0 ? 0.0 : 0.25) + static_cast<double>(i / 2));
    }
    EXPECT_EQ(acyclic.sampleTime(2), 1.0);
    EXPECT_THROW(acyclic.sampleTime(3), AlembicError);
    EXPECT_EQ(acyclic.kind(), TimeSamplingKind::Acyclic);
    EXPECT_EQ(acyclic.timePerCycle(), acyclicTimePerCycle);
}

TEST(TimeSamplingTest, FewerSamplesThanTimesAndNoSamples) {
    const TimeSampling acyclic = samplingNamed("acyclic");
    EXPECT_EQ(acyclic.floorIndex(1.0, 2).first, 1u);
    EXPECT_EQ(acyclic.nearIndex(0.2, 1).first, 0u);
    for (const char* name : {"uniform", "cyclic", "acyclic"}) {
        const TimeSampling ts = samplingNamed(name);
        for (const auto& result :
             {ts.floorIndex(0.5, 0), ts.ceilIndex(0.5, 0), ts.nearIndex(0.5, 0)}) {
            EXPECT_EQ(result.first, 0u);
            EXPECT_EQ(result.second, 0.0);
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_LT(samplingNamed("uniform").nearIndex(nan, 5).first, 5u);
}

TEST(TimeSamplingTest, InvalidSamplingsAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(TimeSampling::uniform(0.0, 0.0), AlembicError);
    EXPECT_THROW(TimeSampling::uniform(-1.0 / 24.0, 0.0), AlembicError);
    EXPECT_THROW(TimeSampling::uniform(nan, 0.0), AlembicError);
    EXPECT_THROW(TimeSampling::uniform(1.0, inf), AlembicError);
    EXPECT_THROW(TimeSampling::cyclic(1.0, {0.5}), AlembicError);
    EXPECT_THROW(TimeSampling::cyclic(1.0, {0.0, 1.0}), AlembicError);
    EXPECT_THROW(TimeSampling::cyclic(1.0, {0.5, 0.25}), AlembicError);
    EXPECT_THROW(TimeSampling::acyclic({}), AlembicError);
    EXPECT_THROW(TimeSampling::acyclic({0.0, 0.0}), AlembicError);
    EXPECT_THROW(TimeSampling::stored(0.0, {0.0}), AlembicError);
    EXPECT_THROW(TimeSampling::stored(nan, {0.0}), AlembicError);
    EXPECT_THROW(TimeSampling::stored(1.0, {}), AlembicError);
}

TEST(TimeSamplingTest, StoredKindAndEquality) {
    EXPECT_EQ(TimeSampling::stored(0.5, {0.0}).kind(), TimeSamplingKind::Uniform);
    EXPECT_EQ(TimeSampling::stored(0.5, {0.0, 0.1}).kind(), TimeSamplingKind::Cyclic);
    EXPECT_EQ(TimeSampling::stored(acyclicTimePerCycle, {0.0, 0.1}).kind(),
              TimeSamplingKind::Acyclic);
    EXPECT_EQ(TimeSampling::uniform(f, 0.0), TimeSampling::uniform(f + 1e-10, 0.0));
    EXPECT_FALSE(TimeSampling::uniform(f, 0.0) == TimeSampling::uniform(f + 1e-8, 0.0));
    EXPECT_FALSE(TimeSampling::uniform(f, 0.0) == TimeSampling::uniform(f, f));
    EXPECT_EQ(TimeSampling(), TimeSampling::uniform(1.0, 0.0));
}

} // namespace
} // namespace velloran::abc
