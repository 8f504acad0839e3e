#pragma once

#include "simulation/SimCache.h"

#include <memory>
#include <vector>

namespace velloran::test {

// What a started or stepped solver was given: its frame afterwards, the frames stepped (0 for a
// start) and the y of the first input guide's last point (0 without one).
struct SolverCall {
    int32_t frame = 0;
    int32_t count = 0;
    float inputTipY = 0.0f;

    bool operator==(const SolverCall&) const = default;
};

// Deterministic stand-in: every step lifts each non-root point by 0.1 in y.
class TestSimSolver : public SimSolver {
public:
    // Every call of every test solver since the last TestSimSolverScope began.
    static std::vector<SolverCall>& calls();

    void start(const SimSettings& settings, double framesPerSecond, int32_t startFrame,
               const SimInputs& inputs) override;
    bool started() const override { return guides_ != nullptr; }
    bool simulates(const GuideSet& guides) const override;
    void step(const SimInputs& inputs, int32_t count,
              const std::function<void(int32_t)>& progress) override;
    int32_t frame() const override { return frame_; }
    std::shared_ptr<const GuideSet> currentGuides() const override;
    // Each step makes new guides, so the copy may share the current ones.
    std::unique_ptr<SimSolver> clone() const override {
        return std::make_unique<TestSimSolver>(*this);
    }

private:
    std::shared_ptr<GuideSet> guides_;
    int32_t frame_ = 0;
};

// The test solver that cannot be copied: a cache of it cannot be forked.
class UncopiedTestSimSolver : public TestSimSolver {
public:
    std::unique_ptr<SimSolver> clone() const override { return nullptr; }
};

// Installs the test solver as every new cache's solver while it lives.
class TestSimSolverScope {
public:
    TestSimSolverScope();
    ~TestSimSolverScope();
};

} // namespace velloran::test
