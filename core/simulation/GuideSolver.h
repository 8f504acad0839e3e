#pragma once

#include <cstdint>
#include <memory>

namespace velloran {

struct GuideSet;
struct SimInputs;
struct SimSettings;

// The dynamics engine behind the Simulate node: a position-based solver of the guides as
// elastic rods under gravity, drag, wind and the head's motion. It owns the whole simulation
// state between frames; one thread at a time, no locks.
class GuideSolver {
public:
    // The state between frames (simulation/detail/GuideSolverImpl.h).
    struct Impl;

    // Not started, every setting at its default.
    GuideSolver();
    ~GuideSolver();
    GuideSolver(GuideSolver&&) noexcept;
    GuideSolver& operator=(GuideSolver&&) noexcept;

    // Resets the state and builds it from the start frame's inputs, the guides at rest in their
    // input shape. A frame rate not above 0 is 24; null guides are no guides.
    void start(const SimSettings& settings, double fps, int32_t startFrame,
               const SimInputs& inputs);
    // Started, with the same guide count and, guide by guide, the same ids and point counts.
    bool simulates(const GuideSet& guides) const;
    bool started() const;
    // The frame number the state is at.
    int32_t frame() const;

    // The state, for the phases of a step and for inspection.
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace velloran
