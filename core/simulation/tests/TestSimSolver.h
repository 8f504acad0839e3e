#pragma once

#include "simulation/SimCache.h"

#include <memory>

namespace velloran::test {

// Deterministic stand-in: every step lifts each non-root point by 0.1 in y.
class TestSimSolver : public SimSolver {
public:
    void start(const SimSettings& settings, double framesPerSecond, int32_t startFrame,
               const SimInputs& inputs) override;
    bool started() const override { return guides_ != nullptr; }
    bool simulates(const GuideSet& guides) const override;
    void step(const SimInputs& inputs, int32_t count,
              const std::function<void(int32_t)>& progress) override;
    int32_t frame() const override { return frame_; }
    std::shared_ptr<const GuideSet> currentGuides() const override;

private:
    std::shared_ptr<GuideSet> guides_;
    int32_t frame_ = 0;
};

// Installs the test solver as every new cache's solver while it lives.
class TestSimSolverScope {
public:
    TestSimSolverScope();
    ~TestSimSolverScope();
};

} // namespace velloran::test
