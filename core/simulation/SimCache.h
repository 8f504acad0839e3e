#pragma once

#include "simulation/SimSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velloran {

struct GuideSet;
class ScalpMesh;
struct SimMaps;

// What a simulation consumes at one frame.
struct SimInputs {
    // Never null: an empty set when nothing arrives.
    std::shared_ptr<const GuideSet> guides;
    std::shared_ptr<const ScalpMesh> scalp;
    std::vector<std::shared_ptr<const ScalpMesh>> colliders;
    std::shared_ptr<const ScalpMesh> water;
    // One per collider; -1 leaves the Simulate node's own friction.
    std::vector<float> colliderFriction;
    // Null when no mappable parameter is driven.
    std::shared_ptr<const SimMaps> maps;
};

// The solver as the frame cache drives it.
class SimSolver {
public:
    virtual ~SimSolver() = default;
    // Stands at the start frame afterwards.
    virtual void start(const SimSettings& settings, double framesPerSecond, int32_t startFrame,
                       const SimInputs& inputs) = 0;
    virtual bool started() const = 0;
    // Same guide ids and point counts as the started guides.
    virtual bool simulates(const GuideSet& guides) const = 0;
    // Calls progress(framesDone) after each frame, 1 to count.
    virtual void step(const SimInputs& inputs, int32_t count,
                      const std::function<void(int32_t)>& progress) = 0;
    virtual int32_t frame() const = 0;
    virtual std::shared_ptr<const GuideSet> currentGuides() const = 0;
    // A solver in the same state that steps on its own; null when this one cannot be copied.
    virtual std::unique_ptr<SimSolver> clone() const { return nullptr; }
};

using SimSolverFactory = std::function<std::unique_ptr<SimSolver>()>;

// The solver every new SimCache gets instead of a GuideSolver (for tests); null restores it.
void setSimSolverFactory(SimSolverFactory factory);

// "sim:" + the node name: the graph input through which a Simulate node reads its frames.
std::string simCacheKey(const std::string& nodeName);

// The simulated frames of one Simulate node and the solver that makes them. No lock: one
// thread at a time.
class SimCache {
public:
    struct Frame {
        std::shared_ptr<const GuideSet> guides;
        // Unique in the process; tells stored frames apart.
        uint64_t stamp = 0;
        // Digest of the inputs the frame was simulated from; 0 when unknown.
        uint64_t inputsKey = 0;
    };

    SimCache();
    ~SimCache();
    SimCache(SimCache&&) noexcept;
    SimCache& operator=(SimCache&&) noexcept;

    // A rate not above 0 (or NaN) is 24. Another settings hash or rate clears the frames.
    void configure(const SimSettings& settings, double framesPerSecond);
    // Keeps the solver state; a restart goes through start.
    void clear();
    // Returns the milliseconds taken; stores the start frame.
    double start(const SimInputs& inputs, uint64_t inputsKey);
    // False (and cleared) when the solver is not started or does not simulate these guides.
    bool step(const SimInputs& inputs, uint64_t inputsKey, int32_t count);
    // The same frames and a copy of the solver, to step away from this cache and take its
    // place later; null when the solver cannot be copied.
    std::unique_ptr<SimCache> fork() const;
    // Unique in the process for each state of the frames and the solver: a fork taken at one
    // revision may replace the cache only while it is still at that revision.
    uint64_t revision() const { return revision_; }

    std::shared_ptr<const GuideSet> guidesAt(int32_t frame) const;
    uint64_t frameStamp(int32_t frame) const;
    uint64_t frameInputKey(int32_t frame) const;
    bool hasFrame(int32_t frame) const { return frames_.count(frame) != 0; }
    // startFrame - 1 when nothing is cached.
    int32_t lastFrame() const;
    std::vector<std::pair<int32_t, int32_t>> cachedRanges() const;
    uint64_t memoryBytes() const;
    std::size_t frameCount() const { return frames_.size(); }

    const SimSettings& settings() const { return settings_; }
    uint64_t settingsHash() const { return settingsHash_; }
    double framesPerSecond() const { return framesPerSecond_; }
    double lastStepMs() const { return lastStepMs_; }

private:
    // A fork's: the solver copied, nothing else set.
    explicit SimCache(std::unique_ptr<SimSolver> solver);
    void storeFrame(uint64_t inputsKey);
    void changed();

    SimSettings settings_;
    uint64_t settingsHash_ = 0;
    double framesPerSecond_ = 24.0;
    std::unique_ptr<SimSolver> solver_;
    std::map<int32_t, Frame> frames_;
    double lastStepMs_ = 0.0;
    uint64_t revision_ = 0;
};

} // namespace velloran
