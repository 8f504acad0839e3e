/*
 * Converts between sample indices and times for uniform, cyclic and acyclic samplings. The
 * factories validate their input and fix the kind, the time per cycle and the stored times, which
 * the lookups then rely on. Lookups by time build on floorIndex, which settles times outside the
 * samples and then searches by kind; ceilIndex and nearIndex take its result and decide whether to
 * step one sample on. The sample count comes from the caller, because one sampling can serve
 * properties of different lengths.
 */
#include "exchange/alembic/TimeSampling.h"

#include "exchange/alembic/AlembicError.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velloran::abc {

namespace {

bool increasing(const std::vector<double>& times) {
    // The negated comparison also rejects equal neighbours, so {0, 1, 1} fails.
    for (std::size_t i = 0; i < times.size(); ++i)
        if (!std::isfinite(times[i]) || (i > 0 && !(times[i] > times[i - 1])))
            return false;
    return true;
}

// q as an index in [0, last]; NaN gives 0.
std::size_t clampToIndex(double q, std::size_t last) {
    // Both bounds are tested before the cast, because converting a double that does not fit the
    // integer type is undefined behaviour.
    if (!(q > 0.0))
        return 0;
    if (q >= static_cast<double>(last))
        return last;
    return static_cast<std::size_t>(q);
}

} // namespace

TimeSampling TimeSampling::uniform(double timePerSample, double startTime) {
    if (!(timePerSample > 0.0) || !std::isfinite(timePerSample) || !std::isfinite(startTime))
        throw AlembicError("the time per sample must be a finite number above 0");
    TimeSampling ts;
    ts.timePerCycle_ = timePerSample;
    ts.times_ = {startTime};
    return ts;
}

TimeSampling TimeSampling::cyclic(double timePerCycle, std::vector<double> times) {
    if (!(timePerCycle > 0.0) || !std::isfinite(timePerCycle))
        throw AlembicError("the time per cycle must be a finite number above 0");
    // The span must be strictly shorter than the cycle, so that the last time of one cycle lies
    // before the first of the next. Times {0, 1} with a cycle of 1 are refused, as sample 1 and
    // sample 2 would both lie at 1.
    if (times.size() < 2 || !increasing(times) || !(times.back() - times.front() < timePerCycle))
        throw AlembicError("a cyclic sampling needs two or more increasing times within a cycle");
    TimeSampling ts;
    ts.kind_ = TimeSamplingKind::Cyclic;
    ts.timePerCycle_ = timePerCycle;
    ts.times_ = std::move(times);
    return ts;
}

TimeSampling TimeSampling::acyclic(std::vector<double> times) {
    if (times.empty() || !increasing(times))
        throw AlembicError("an acyclic sampling needs one or more increasing times");
    TimeSampling ts;
    ts.kind_ = TimeSamplingKind::Acyclic;
    ts.timePerCycle_ = acyclicTimePerCycle;
    ts.times_ = std::move(times);
    return ts;
}

TimeSampling TimeSampling::stored(double timePerCycle, std::vector<double> times) {
    if (!(timePerCycle > 0.0))
        throw AlembicError("a time sampling has a time per cycle that is not above 0");
    if (times.empty())
        throw AlembicError("a time sampling has no times");
    TimeSampling ts;
    ts.timePerCycle_ = timePerCycle;
    // The marker is compared before the number of times, so an acyclic sampling with a single time
    // is not taken for a uniform one.
    if (timePerCycle == acyclicTimePerCycle)
        ts.kind_ = TimeSamplingKind::Acyclic;
    else if (times.size() > 1)
        ts.kind_ = TimeSamplingKind::Cyclic;
    ts.times_ = std::move(times);
    return ts;
}

double TimeSampling::sampleTime(std::size_t index) const {
    switch (kind_) {
    case TimeSamplingKind::Uniform:
        return times_[0] + static_cast<double>(index) * timePerCycle_;
    case TimeSamplingKind::Cyclic: {
        // With times {0, 0.25} and a cycle of 1, index 5 is entry 5 % 2 = 1 of cycle 5 / 2 = 2,
        // which gives 2.25.
        const std::size_t m = times_.size();
        return times_[index % m] + timePerCycle_ * static_cast<double>(index / m);
    }
    case TimeSamplingKind::Acyclic:
        break;
    }
    if (index >= times_.size())
        throw AlembicError("sample " + std::to_string(index) + " lies past the " +
                           std::to_string(times_.size()) + " times of its acyclic sampling");
    return times_[index];
}

// Needs n above 0, since n - 1 would wrap. The uniform quotient can round to a neighbouring index,
// which floorIndex corrects afterwards.
std::size_t TimeSampling::floorGuess(double t, std::size_t n) const {
    if (kind_ == TimeSamplingKind::Uniform)
        return clampToIndex(std::trunc((t - times_[0]) / timePerCycle_), n - 1);
    const auto end = times_.begin() + static_cast<std::ptrdiff_t>(std::min(n, times_.size()));
    const auto after = std::upper_bound(times_.begin(), end, t);
    return after == times_.begin() ? 0 : static_cast<std::size_t>(after - times_.begin()) - 1;
}

// Needs n above 0. With times {0, 0.25}, a cycle of 1 and n = 6, t = 1.3 falls in cycle 1; both
// shifted times, 1 and 1.25, are at or before it, so j is 1 and the result is 1 * 2 + 1 = 3.
std::size_t TimeSampling::cyclicFloor(double t, std::size_t n) const {
    const std::size_t m = times_.size();
    const double cycles = (t - times_[0]) / timePerCycle_;
    double whole = std::floor(cycles);
    // The boundary tolerance is relative to the cycle: a time this close to the next cycle's
    // start belongs to that cycle.
    if (1.0 - (cycles - whole) <= cycleBoundaryTolerance)
        whole += 1.0;
    // (n - 1) / m is the last cycle that holds a sample.
    const std::size_t cycle = clampToIndex(whole, (n - 1) / m);
    const double shift = timePerCycle_ * static_cast<double>(cycle);
    // Inside the cycle the search is the acyclic one, never stepping into the next cycle.
    const auto after =
        std::upper_bound(times_.begin(), times_.end(), t, [shift](double time, double cycleTime) {
            return time < cycleTime + shift;
        });
    // When the tolerance has moved t into the following cycle, t still lies before that cycle's
    // first time, and the search ends at begin(); j is then 0 rather than a wrapped -1.
    std::size_t j =
        after == times_.begin() ? 0 : static_cast<std::size_t>(after - times_.begin()) - 1;
    if (j + 1 < m && std::abs(t - (times_[j + 1] + shift)) <= timeTolerance)
        ++j;
    // The last cycle may be partly filled, so the index is held to the last sample.
    return std::min(cycle * m + j, n - 1);
}

std::pair<std::size_t, double> TimeSampling::floorIndex(double t, std::size_t n) const {
    if (n == 0)
        return {0, 0.0};
    const double first = sampleTime(0);
    if (t <= first)
        return {0, first};
    // For an acyclic sampling this throws when n exceeds the stored times.
    const double lastTime = sampleTime(n - 1);
    if (t >= lastTime)
        return {n - 1, lastTime};
    if (kind_ == TimeSamplingKind::Cyclic) {
        const std::size_t k = cyclicFloor(t, n);
        return {k, sampleTime(k)};
    }
    // The guess is off by at most a step. With start 0, step 1 and n = 10, t = 2.999995 is guessed
    // as 2, but sample 3 is within timeTolerance and is chosen.
    std::size_t k = floorGuess(t, n);
    if (k > 0 && sampleTime(k) - t > timeTolerance)
        --k;
    else if (k + 1 < n && std::abs(t - sampleTime(k + 1)) <= timeTolerance)
        ++k;
    return {k, sampleTime(k)};
}

std::pair<std::size_t, double> TimeSampling::ceilIndex(double t, std::size_t n) const {
    if (n == 0)
        return {0, 0.0};
    const auto floor = floorIndex(t, n);
    // The last test covers times before the first sample: floorIndex gives sample 0 there, which
    // is already the first at or after t, and without the test the result would be sample 1.
    if (floor.first + 1 >= n || std::abs(floor.second - t) <= timeTolerance || t <= sampleTime(0))
        return floor;
    return {floor.first + 1, sampleTime(floor.first + 1)};
}

std::pair<std::size_t, double> TimeSampling::nearIndex(double t, std::size_t n) const {
    if (n == 0)
        return {0, 0.0};
    const auto floor = floorIndex(t, n);
    if (floor.first + 1 >= n)
        return floor;
    const double next = sampleTime(floor.first + 1);
    // A time before the first sample needs no case of its own, since sample 0 is nearer than
    // sample 1.
    if (std::abs(t - floor.second) <= std::abs(next - t))
        return floor;
    return {floor.first + 1, next};
}

bool TimeSampling::operator==(const TimeSampling& other) const {
    // The stored times are compared exactly; the tolerance applies to the cycle length alone.
    return kind_ == other.kind_ && std::abs(timePerCycle_ - other.timePerCycle_) <= 1e-9 &&
           times_ == other.times_;
}

} // namespace velloran::abc
