/*
 * Implements a predictable solver that logs what it is given, and a scope that installs it for new
 * caches. start copies the input guides, each step replaces them with a lifted copy, and
 * currentGuides hands out the latest set. start must run first, since simulates and step read the
 * stored guides.
 */
#include "TestSimSolver.h"

#include "guides/GuideSet.h"

namespace velloran::test {

namespace {

float tipY(const SimInputs& inputs) {
    if (!inputs.guides || inputs.guides->guides.empty() || inputs.guides->guides[0].points.empty())
        return 0.0f;
    return inputs.guides->guides[0].points.back().y;
}

} // namespace

std::vector<SolverCall>& TestSimSolver::calls() {
    // One log serves all instances, so calls from clones land in it too.
    static std::vector<SolverCall> log;
    return log;
}

void TestSimSolver::start(const SimSettings&, double, int32_t startFrame, const SimInputs& inputs) {
    guides_ = std::make_shared<GuideSet>(*inputs.guides);
    frame_ = startFrame;
    calls().push_back({frame_, 0, tipY(inputs)});
}

bool TestSimSolver::simulates(const GuideSet& guides) const {
    if (guides.guides.size() != guides_->guides.size())
        return false;
    for (std::size_t i = 0; i < guides.guides.size(); ++i) {
        const Guide& a = guides.guides[i];
        const Guide& b = guides_->guides[i];
        if (a.id != b.id || a.points.size() != b.points.size())
            return false;
    }
    return true;
}

void TestSimSolver::step(const SimInputs& inputs, int32_t count,
                         const std::function<void(int32_t)>& progress) {
    // Logged once per call, before stepping: from frame 1, a count of 3 logs frame 4.
    calls().push_back({frame_ + count, count, tipY(inputs)});
    for (int32_t done = 1; done <= count; ++done) {
        // Stepping a fresh copy leaves sets already handed out unchanged.
        auto next = std::make_shared<GuideSet>(*guides_);
        for (Guide& guide : next->guides)
            for (std::size_t p = 1; p < guide.points.size(); ++p)
                guide.points[p].y += 0.1f;
        guides_ = std::move(next);
        ++frame_;
        // By now the frame and guides already include this step.
        progress(done);
    }
}

std::shared_ptr<const GuideSet> TestSimSolver::currentGuides() const { return guides_; }

TestSimSolverScope::TestSimSolverScope() {
    TestSimSolver::calls().clear();
    setSimSolverFactory([] { return std::make_unique<TestSimSolver>(); });
}

TestSimSolverScope::~TestSimSolverScope() { setSimSolverFactory(nullptr); }

} // namespace velloran::test
