#pragma once

#include "simulation/SimCache.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velloran {

struct GuideSet;

// The dynamics engine behind the Simulate node: a position-based solver of the guides as
// elastic rods under gravity, drag, wind and the head's motion. It owns the whole simulation
// state between frames; one thread at a time, no locks.
class GuideSolver : public SimSolver {
public:
    // The state between frames (simulation/detail/GuideSolverImpl.h).
    struct Impl;

    // Not started, every setting at its default.
    GuideSolver();
    ~GuideSolver() override;
    GuideSolver(GuideSolver&&) noexcept;
    GuideSolver& operator=(GuideSolver&&) noexcept;

    // Resets the state and builds it from the start frame's inputs, the guides at rest in their
    // input shape. A frame rate not above 0 is 24; null guides are no guides.
    void start(const SimSettings& settings, double fps, int32_t startFrame,
               const SimInputs& inputs) override;
    // Started, with the same guide count and, guide by guide, the same ids and point counts.
    bool simulates(const GuideSet& guides) const override;
    bool started() const override;
    // The frame number the state is at.
    int32_t frame() const override;

    // Advances max(frames, 1) frames to the frame of these inputs, calling progress (when set)
    // with the frames done after each. Throws std::invalid_argument "GuideSolver::step: not
    // started" or "GuideSolver::step: other guides than the ones simulated" with the state
    // unchanged. Anything thrown inside the step leaves the solver not started.
    void step(const SimInputs& inputs, int32_t frames,
              const std::function<void(int32_t)>& progress) override;
    // A new set of the simulated guides at the current frame (blended by strength when some is
    // partial), with a per-point "wetness" while wetness is tracked.
    std::shared_ptr<const GuideSet> currentGuides() const override;
    // The whole state copied: the copy steps as this one would.
    std::unique_ptr<SimSolver> clone() const override;

    // The state, for the phases of a step and for inspection.
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace velloran
