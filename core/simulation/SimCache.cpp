/*
 * Keeps the guides a solver has produced, keyed by frame number, and drives that solver forward.
 * configure drops the frames when the settings or the rate differ, start puts the solver at the
 * start frame, and step adds later frames through storeFrame, which reads the frame number and
 * guides back from the solver. Stamps and revisions come from process-wide atomic counters, so a
 * value is issued once, and only fork repeats one by copying it.
 */
#include "simulation/SimCache.h"

#include "guides/GuideSet.h"
#include "simulation/GuideSolver.h"
#include "strands/hash.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace velloran {

namespace {

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

SimSolverFactory& solverFactory() {
    static SimSolverFactory factory;
    return factory;
}

uint64_t nextFrameStamp() {
    static std::atomic<uint64_t> counter{0};
    return hashCombine(0xdd1707bfcfb4cd53ull, counter.fetch_add(1) + 1);
}

uint64_t nextRevision() {
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1) + 1;
}

double millisecondsSince(std::chrono::steady_clock::time_point begin) {
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
           1e6;
}

// Falls back to a GuideSolver when no factory is set or the factory returns null. The mutex stays
// locked while the factory runs, so a factory must not construct a default SimCache or call
// setSimSolverFactory, which would lock it again.
std::unique_ptr<SimSolver> makeSolver() {
    std::lock_guard<std::mutex> lock(factoryMutex());
    std::unique_ptr<SimSolver> solver = solverFactory() ? solverFactory()() : nullptr;
    return solver ? std::move(solver) : std::make_unique<GuideSolver>();
}

} // namespace

void setSimSolverFactory(SimSolverFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex());
    solverFactory() = std::move(factory);
}

std::string simCacheKey(const std::string& nodeName) { return "sim:" + nodeName; }

SimCache::SimCache() : settingsHash_(0), solver_(makeSolver()), revision_(nextRevision()) {}
SimCache::SimCache(std::unique_ptr<SimSolver> solver) : solver_(std::move(solver)) {}
SimCache::~SimCache() = default;
// The move leaves the source without a solver, so a moved-from cache must be assigned again before
// start, step or fork.
SimCache::SimCache(SimCache&&) noexcept = default;
SimCache& SimCache::operator=(SimCache&&) noexcept = default;

void SimCache::configure(const SimSettings& settings, double framesPerSecond) {
    const double rate = framesPerSecond > 0.0 ? framesPerSecond : 24.0;
    const uint64_t hash = settings.hash();
    if (hash != settingsHash_ || rate != framesPerSecond_)
        clear();
    // Assigned even when the hash matches, because the hash leaves fields out: live is never
    // folded in, nor is waterLevel while water and rain are off.
    settings_ = settings;
    settingsHash_ = hash;
    framesPerSecond_ = rate;
}

void SimCache::clear() {
    frames_.clear();
    lastStepMs_ = 0.0;
    changed();
}

void SimCache::changed() { revision_ = nextRevision(); }

// Stored guides stay shared between both caches while the solver is cloned. The private
// constructor sets only the solver, so a new member has to be copied here by hand.
std::unique_ptr<SimCache> SimCache::fork() const {
    std::unique_ptr<SimSolver> solver = solver_->clone();
    if (!solver)
        return nullptr;
    std::unique_ptr<SimCache> copy(new SimCache(std::move(solver)));
    copy->settings_ = settings_;
    copy->settingsHash_ = settingsHash_;
    copy->framesPerSecond_ = framesPerSecond_;
    copy->frames_ = frames_;
    copy->lastStepMs_ = lastStepMs_;
    copy->revision_ = revision_;
    return copy;
}

double SimCache::start(const SimInputs& inputs, uint64_t inputsKey) {
    const auto begin = std::chrono::steady_clock::now();
    frames_.clear();
    // Comes before the solver runs, so a start that throws does not leave the old revision on the
    // emptied frames.
    changed();
    solver_->start(settings_, framesPerSecond_, settings_.startFrame, inputs);
    storeFrame(inputsKey);
    lastStepMs_ = millisecondsSince(begin);
    return lastStepMs_;
}

bool SimCache::step(const SimInputs& inputs, uint64_t inputsKey, int32_t count) {
    if (!solver_->started() || !inputs.guides || !solver_->simulates(*inputs.guides)) {
        clear();
        return false;
    }
    const int32_t frames = count < 1 ? 1 : count;
    const auto begin = std::chrono::steady_clock::now();
    // A step that throws still leaves the solver changed.
    changed();
    // Only the last frame gets the inputs key: a count of 3 stores 0, 0 and inputsKey. The solver
    // must already stand at the finished frame when it calls progress, since storeFrame asks it
    // for its frame.
    solver_->step(inputs, frames,
                  [&](int32_t done) { storeFrame(done == frames ? inputsKey : 0); });
    lastStepMs_ = millisecondsSince(begin) / frames;
    return true;
}

void SimCache::storeFrame(uint64_t inputsKey) {
    frames_[solver_->frame()] = Frame{solver_->currentGuides(), nextFrameStamp(), inputsKey};
    changed();
}

std::shared_ptr<const GuideSet> SimCache::guidesAt(int32_t frame) const {
    const auto it = frames_.find(frame);
    return it == frames_.end() ? nullptr : it->second.guides;
}

uint64_t SimCache::frameStamp(int32_t frame) const {
    const auto it = frames_.find(frame);
    return it == frames_.end() ? 0 : it->second.stamp;
}

uint64_t SimCache::frameInputKey(int32_t frame) const {
    const auto it = frames_.find(frame);
    return it == frames_.end() ? 0 : it->second.inputsKey;
}

int32_t SimCache::lastFrame() const {
    return frames_.empty() ? settings_.startFrame - 1 : frames_.rbegin()->first;
}

// Relies on the map's ascending order: frames 1, 2, 3 and 7 give (1, 3) and (7, 7).
std::vector<std::pair<int32_t, int32_t>> SimCache::cachedRanges() const {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (const auto& entry : frames_) {
        if (!ranges.empty() && ranges.back().second + 1 == entry.first)
            ranges.back().second = entry.first;
        else
            ranges.emplace_back(entry.first, entry.first);
    }
    return ranges;
}

// An estimate: a guide with 10 points and one 10-value attribute counts 224 + 120 + 40 = 384
// bytes. Guides shared with a fork count in full in both caches.
uint64_t SimCache::memoryBytes() const {
    uint64_t bytes = 0;
    for (const auto& entry : frames_) {
        if (!entry.second.guides)
            continue;
        for (const Guide& guide : entry.second.guides->guides) {
            bytes += 224 + 12 * guide.points.size();
            for (const auto& attribute : guide.pointAttributes)
                bytes += 4 * attribute.second.size();
        }
    }
    return bytes;
}

} // namespace velloran
