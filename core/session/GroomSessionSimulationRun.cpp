/*
 * Steps simulations frame by frame and decides which frames a request still needs. simulate and
 * prepareSimulations both end in runSimulation, which can move the session to each frame's time
 * and then puts the inputs back from a snapshot. simulationNeed sorts a record into Read, Check,
 * Step or Run, and the request methods branch on that answer. simulationsDetach fills the target
 * list that detachSimulations takes. Targets must come with upstream simulations first, because a
 * later one reads the guides an earlier one has just made.
 */
#include "session/GroomSession.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "guides/GuideSet.h"
#include "session/DetachedSimulation.h"
#include "session/splitFrame.h"
#include "strands/frameRate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <tuple>

namespace velloran {

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

std::string restartMessage(const std::string& node, int32_t startFrame) {
    return "Simulate '" + node +
           "': its guides changed (another count, other IDs or points per guide); it starts "
           "again from frame " +
           std::to_string(startFrame);
}

} // namespace

GroomSession::InputSnapshot GroomSession::inputSnapshot() const {
    // The values are matched to the fields of InputSnapshot by position, so a new input has to be
    // added in the right place here and also in restoreInputs.
    return {groom_.scalp,     groom_.scalps,    groom_.guides,   groom_.cacheGuides,
            cacheGuidesHash_, groom_.colliders, groom_.controls, groom_.scalpHistory};
}

// Does nothing unless moved is set, so it can be called on each frame and again at the end at no
// cost. Messages gathered for the other time are dropped before the inputs are prepared again for
// now.
void GroomSession::restoreInputs(bool& moved, const InputSnapshot& snapshot,
                                 std::vector<std::string>& warnings,
                                 std::vector<SessionMessage>& messages, double now) {
    if (!moved)
        return;
    groom_.scalp = snapshot.scalp;
    groom_.scalps = snapshot.scalps;
    groom_.guides = snapshot.guides;
    groom_.cacheGuides = snapshot.cacheGuides;
    cacheGuidesHash_ = snapshot.cacheGuidesHash;
    groom_.colliders = snapshot.colliders;
    groom_.controls = snapshot.controls;
    groom_.scalpHistory = snapshot.scalpHistory;
    // Cleared before prepareInputs runs: if that throws, the handler in runSimulation calls this
    // method again and returns at once instead of repeating the failure.
    moved = false;
    warnings.clear();
    messages.clear();
    prepareInputs(now, warnings, messages);
}

// Publishes the guides of every record, not just those of the current targets, since a target may
// read a simulation that is already up to date. A record with no guides at this time publishes
// null with key 0.
void GroomSession::setSimulationInputs(GraphInputs& inputs, double time) const {
    for (const auto& [name, record] : simulations_) {
        auto [guides, key] = simulatedGuidesAt(*record, time);
        inputs.set(simCacheKey(name), PortValue(std::move(guides)), key);
    }
}

SimulationResult GroomSession::simulate(int32_t endFrame, const SimulationProgress& progress) {
    SimulationResult result;
    if (!liveGraph_) {
        result.messages.push_back(graphNote_.empty() ? "the groom has no graph" : graphNote_);
        return result;
    }
    std::vector<std::string> warnings;
    std::vector<SessionMessage> messages;
    // The order matters: the inputs are prepared first, simulationsFor then configures the caches,
    // and the checks clear frames made from other inputs. Only after that does nextFrame tell
    // runSimulation the right place to begin.
    prepareInputs(sessionTime_, warnings, messages);
    const std::vector<SimulationTarget> targets = simulationsFor({});
    GraphInputs inputs;
    setGraphInputs(inputs);
    for (const SimulationTarget& target : targets)
        checkSimulationInputs(target, sessionTime_, inputs);
    runSimulation(targets, endFrame, sessionTime_, progress, result);
    return result;
}

void GroomSession::runSimulation(const std::vector<SimulationTarget>& targets, int32_t endFrame,
                                 double now, const SimulationProgress& progress,
                                 SimulationResult& result) {
    const auto begin = std::chrono::steady_clock::now();
    if (targets.empty())
        return;
    int32_t first = targets.front().simulation->nextFrame();
    // The run begins at the earliest frame any target lacks. With next frames 10 and 14 and an end
    // frame of 20 it covers 10 to 20, a total of 11, and the second target is passed over until
    // frame 14.
    for (const SimulationTarget& target : targets)
        first = std::min(first, target.simulation->nextFrame());
    if (first > endFrame)
        return;
    const int total = endFrame - first + 1;
    const InputSnapshot snapshot = inputSnapshot();
    bool moved = false;
    std::vector<std::string> otherWarnings;
    std::vector<SessionMessage> otherMessages;
    std::vector<bool> restarted(targets.size(), false);

    const auto runFrame = [&](int32_t m) {
        const double t = framesToSeconds(m, frameRate_);
        // The frame time comes from a conversion, so it is compared with a tolerance relative to
        // now, but not below 1e-9 s. At 100 s the tolerance is 1e-7 s.
        const bool same = std::abs(t - now) <= 1e-9 * std::max(1.0, std::abs(now));
        // Tells whether the inputs belong to time t. Without a hook, or when the hook declines,
        // the frame is stepped with the inputs of now.
        bool atTime = same;
        if (same || !timeHook_) {
            restoreInputs(moved, snapshot, otherWarnings, otherMessages, now);
        } else {
            const bool wasMoved = moved;
            // Set before the hook is called, so that a hook that throws after changing some inputs
            // still has them put back. If it returns false, the earlier value is restored, and the
            // inputs go back only if a previous frame had moved them.
            moved = true;
            if (timeHook_(t)) {
                atTime = true;
                otherWarnings.clear();
                otherMessages.clear();
                prepareInputs(t, otherWarnings, otherMessages);
            } else {
                moved = wasMoved;
                restoreInputs(moved, snapshot, otherWarnings, otherMessages, now);
            }
        }
        GraphInputs inputs;
        setGraphInputs(inputs);
        setSimulationInputs(inputs, t);
        const EvalContext context = simulationContext(t, inputs);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const SimulationTarget& target = targets[i];
            SessionSimulation& record = *target.simulation;
            const int32_t next = record.nextFrame();
            // A target sits out once it has restarted in this run, or while it already holds this
            // frame.
            if (restarted[i] || next > m)
                continue;
            uint64_t key = 0;
            const SimInputs simInputs = this->simInputs(target, context, &key);
            const bool holdsFrames = record.cache.frameCount() != 0;
            // With inputs that are not from this time, a changed key does not step the frame
            // unless it is the last one. The gap is then covered by a single step: with next frame
            // 11 and end frame 14, frames 11 to 13 are skipped and frame 14 steps with a count of
            // 4.
            if (holdsFrames && !atTime && m < endFrame && key != record.lastStepKey)
                continue;
            // Key 0 marks a frame made from the inputs of another time. expectedInputsKey
            // disregards such a key, so the frame is not cleared for failing to match its own
            // time's inputs.
            const uint64_t storedKey = atTime ? key : 0;
            if (!holdsFrames) {
                // An empty cache can begin only at its start frame, so other frames pass without a
                // result for this target.
                if (m != record.cache.settings().startFrame)
                    continue;
                record.cache.start(simInputs, storedKey);
            } else if (!record.cache.step(simInputs, storedKey, m - next + 1)) {
                result.messages.push_back(
                    restartMessage(target.name, record.cache.settings().startFrame));
                // The step was refused, so the target is left alone for the rest of this run while
                // the others go on.
                restarted[i] = true;
                continue;
            }
            // Keeps the real key even when 0 was stored with the frame, because the skip test
            // above compares against it.
            record.lastStepKey = key;
            auto [guides, guidesKey] = simulatedGuidesAt(record, t);
            // Replaces the guides published before the loop. The context points at these inputs,
            // so the targets after this one read the frame just made rather than what was there
            // before it.
            inputs.set(simCacheKey(target.name), PortValue(std::move(guides)), guidesKey);
        }
    };

    try {
        for (int32_t m = first; m <= endFrame; ++m) {
            runFrame(m);
            // Counts frames passed, including those in which no target took a step.
            ++result.frames;
            // Progress counts from 1 to total. Returning false stops after the current frame, and
            // the frames made so far stay in the caches.
            if (progress && !progress(m - first + 1, total)) {
                result.cancelled = true;
                break;
            }
        }
    } catch (...) {
        // The first failure reaches the caller; one while putting the inputs back is reported
        // with the next evaluation.
        try {
            restoreInputs(moved, snapshot, otherWarnings, otherMessages, now);
        } catch (const std::exception& restoreError) {
            pendingMessages_.push_back({restoreError.what(), true});
        }
        throw;
    }
    // The last frame may have left the session at another time, also after a cancel, so the inputs
    // go back before the caller evaluates at now.
    restoreInputs(moved, snapshot, otherWarnings, otherMessages, now);
    result.milliseconds += millisecondsSince(begin);
}

void GroomSession::prepareSimulations(const EvaluationRequest& request,
                                      std::vector<SessionMessage>& messages) {
    // Cleared before the early returns, so that a request without a graph, or one made during a
    // stroke, does not show guides from the previous request.
    for (auto& entry : simulations_) {
        entry.second->shownGuides = nullptr;
        entry.second->shownKey = 0;
    }
    if (!liveGraph_ || strokeInProgress())
        return;
    const std::vector<SimulationTarget> targets = simulationsFor(request.viewNode);
    if (targets.empty())
        return;
    // simulationContext reads these two, so they must be set before the first check. They also
    // stay in use for a later simulate call, which brings no request of its own.
    keptDensity_ = request.density;
    keptPointBudget_ = request.pointBudget;
    const double t = request.time;
    double fraction = 0.0;
    const int32_t frame = splitFrame(t, frameRate_, &fraction);
    try {
        for (const SimulationTarget& target : targets) {
            SessionSimulation& record = *target.simulation;
            if (simulationNeed(record, t) != SimulationNeed::Read) {
                GraphInputs inputs;
                setGraphInputs(inputs);
                checkSimulationInputs(target, t, inputs);
                // Asked again: the check may have cleared the frames.
                const SimulationNeed need = simulationNeed(record, t);
                if (need == SimulationNeed::Step || need == SimulationNeed::Run) {
                    // A time between two frames needs the frame on each side: 12.25 asks for
                    // frames up to 13, while exactly 12 asks for 12.
                    const int32_t wanted = fraction > 0.0 ? frame + 1 : frame;
                    SimulationResult run;
                    // Running one target at a time is enough, as the targets upstream of it were
                    // brought up to date in earlier turns of this loop.
                    runSimulation({target}, wanted, t, nullptr, run);
                    for (std::string& text : run.messages)
                        messages.push_back({std::move(text), false});
                }
            }
            std::tie(record.shownGuides, record.shownKey) = simulatedGuidesAt(record, t);
        }
    } catch (const std::exception& error) {
        // The failure becomes an error message instead of stopping the evaluation. Targets the
        // loop did not reach keep the null guides set at the top.
        messages.push_back({std::string("simulation: ") + error.what(), true});
    }
}

// Read means that no simulating or checking is needed: the time lies before the start frame or a
// bake covers it. Check means the frames are there, or live is off, but the inputs may have
// changed. Step is a single next frame hit exactly. With frames up to 12 cached, time 13.0 is a
// Step, while 12.5 and 20.0 are a Run.
GroomSession::SimulationNeed GroomSession::simulationNeed(const SessionSimulation& record,
                                                          double time) const {
    double fraction = 0.0;
    const int32_t frame = splitFrame(time, frameRate_, &fraction);
    if (frame < record.cache.settings().startFrame || useBaked(record, time))
        return SimulationNeed::Read;
    const int32_t wanted = fraction > 0.0 ? frame + 1 : frame;
    if (!record.cache.settings().live ||
        (record.cache.hasFrame(frame) && record.cache.hasFrame(wanted)))
        return SimulationNeed::Check;
    return fraction == 0.0 && record.nextFrame() == frame ? SimulationNeed::Step
                                                          : SimulationNeed::Run;
}

// Gives one range that spans the targets which would step, without stepping them. Next frames 10
// and 14 with a wanted frame of 20 give 10 to 20. If nothing would step, the default range comes
// back. It is not const because simulationsFor configures the caches.
SimulationSteps GroomSession::framesToSimulate(const EvaluationRequest& request) {
    SimulationSteps steps;
    if (!liveGraph_ || strokeInProgress())
        return steps;
    double fraction = 0.0;
    const int32_t frame = splitFrame(request.time, frameRate_, &fraction);
    const int32_t wanted = fraction > 0.0 ? frame + 1 : frame;
    bool any = false;
    for (const SimulationTarget& target : simulationsFor(request.viewNode)) {
        const SimulationNeed need = simulationNeed(*target.simulation, request.time);
        const int32_t next = target.simulation->nextFrame();
        // A run to a frame before the simulated ones steps nothing.
        if ((need != SimulationNeed::Step && need != SimulationNeed::Run) || next > wanted)
            continue;
        steps.first = any ? std::min(steps.first, next) : next;
        steps.last = any ? std::max(steps.last, wanted) : wanted;
        any = true;
    }
    return steps;
}

// Tells whether the request can go on with detached simulations. Having no targets counts as yes,
// and the target list is filled even when the answer is no.
bool GroomSession::simulationsDetach(const EvaluationRequest& request, bool mayStep,
                                     std::vector<SimulationTarget>& targets) {
    targets = simulationsFor(request.viewNode);
    for (const SimulationTarget& target : targets) {
        const SimulationNeed need = simulationNeed(*target.simulation, request.time);
        // One step, of the only simulation: a later one would read guides not made yet.
        if (need == SimulationNeed::Run ||
            (need == SimulationNeed::Step && (!mayStep || targets.size() != 1)))
            return false;
    }
    return true;
}

// Makes a DetachedSimulation for each target that needs more than a read, and puts guides that
// already exist into simulated. On false, both outputs may be partly filled, so the caller must
// not go on with them.
bool GroomSession::detachSimulations(const EvaluationRequest& request,
                                     const std::vector<SimulationTarget>& targets,
                                     GraphInputs& simulated,
                                     std::vector<DetachedSimulation>& simulations) {
    if (targets.empty())
        return true;
    keptDensity_ = request.density;
    keptPointBudget_ = request.pointBudget;
    const double t = request.time;
    const int32_t frame = splitFrame(t, frameRate_, nullptr);
    for (const SimulationTarget& target : targets) {
        SessionSimulation& record = *target.simulation;
        const SimulationNeed need = simulationNeed(record, t);
        if (need != SimulationNeed::Read) {
            DetachedSimulation simulation;
            simulation.node = target.name;
            simulation.id = target.id;
            simulation.time = t;
            simulation.frame = frame;
            // Pointed at the record's inputs by the caller.
            simulation.context = simulationContext(t, simulated);
            simulation.expectedKey = expectedInputsKey(record, t);
            simulation.scalp = graphScalp_;
            if (following_ && followRestScalp_)
                simulation.restScalp = followRestScalp_;
            if (need == SimulationNeed::Step) {
                // Only a step gets a cache, forked so that the record's own one is not advanced
                // here. The revision tells which state of the record's cache the fork was taken
                // from.
                simulation.cache = record.cache.fork();
                if (!simulation.cache)
                    return false;
                simulation.baseRevision = record.cache.revision();
            }
            simulations.push_back(std::move(simulation));
            // The guides of this frame do not exist until the fork is stepped, so there is nothing
            // to publish yet.
            if (need == SimulationNeed::Step)
                continue;
        }
        std::shared_ptr<const GuideSet> guides;
        uint64_t key = 0;
        try {
            std::tie(guides, key) = simulatedGuidesAt(record, t);
        } catch (const std::exception&) {
            return false;
        }
        // Unlike setSimulationInputs, this leaves the input unset when the record has no guides at
        // this time.
        if (guides)
            simulated.set(simCacheKey(target.name), std::move(guides), key);
    }
    return true;
}

} // namespace velloran
