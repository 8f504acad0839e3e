#pragma once

#include <cfloat>
#include <cstddef>
#include <utility>
#include <vector>

namespace velloran::abc {

enum class TimeSamplingKind { Uniform, Cyclic, Acyclic };

// The time per cycle that marks an acyclic sampling on disk.
constexpr double acyclicTimePerCycle = DBL_MAX / 32;

// Times below this distance count as equal when samples are picked by time.
constexpr double timeTolerance = 1e-5;

// On cyclic samplings, a time within this fraction of a cycle before a cycle's start counts as
// in that cycle.
constexpr double cycleBoundaryTolerance = 1e-5;

// When the samples of a property lie, in seconds: uniform (start + i x step), cyclic (a fixed
// pattern of times repeating every cycle) or acyclic (one stored time per sample). A value type.
class TimeSampling {
public:
    // Uniform, one second per sample, first sample at 0: the sampling of index 0.
    TimeSampling() = default;

    // Throws AlembicError when the step is not above 0 or either value is not finite.
    static TimeSampling uniform(double timePerSample, double startTime);
    // Two or more increasing times within one cycle; throws AlembicError otherwise.
    static TimeSampling cyclic(double timePerCycle, std::vector<double> times);
    // One or more increasing times, one per sample; throws AlembicError otherwise.
    static TimeSampling acyclic(std::vector<double> times);
    // A sampling as stored: acyclic when the time per cycle is acyclicTimePerCycle, uniform with
    // one time, else cyclic. Throws AlembicError when the time per cycle is not above 0 or there
    // is no time.
    static TimeSampling stored(double timePerCycle, std::vector<double> times);

    TimeSamplingKind kind() const { return kind_; }
    double timePerCycle() const { return timePerCycle_; }
    const std::vector<double>& storedTimes() const { return times_; }

    // The time of sample i. Throws AlembicError for an acyclic index past the stored times.
    double sampleTime(std::size_t index) const;

    // (index, time) of the last of n samples at or before t, of the first at or after t, and
    // of the nearest (a tie goes to the earlier); times within timeTolerance count as equal,
    // and times outside the samples give the first or last. On cyclic samplings the cycle is
    // picked first, with cycleBoundaryTolerance at its ends, then the sample inside it, so a
    // floor may lie up to that fraction of a cycle after t. With n = 0 each gives (0, 0).
    std::pair<std::size_t, double> floorIndex(double t, std::size_t n) const;
    std::pair<std::size_t, double> ceilIndex(double t, std::size_t n) const;
    std::pair<std::size_t, double> nearIndex(double t, std::size_t n) const;

    // Equal kind and times, and times per cycle within 1e-9: such samplings are stored once.
    bool operator==(const TimeSampling& other) const;

private:
    // Uniform and acyclic: the floor before the tolerance steps.
    std::size_t floorGuess(double t, std::size_t n) const;
    std::size_t cyclicFloor(double t, std::size_t n) const;

    TimeSamplingKind kind_ = TimeSamplingKind::Uniform;
    double timePerCycle_ = 1.0;
    std::vector<double> times_{0.0};
};

} // namespace velloran::abc
