#pragma once

#include "gpu/LookEngine.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

namespace velloran::gpu::test {

// A look engine that runs each backend operation on two engines, first then second, and answers
// with first's results, so that any test can run two backends side by side. Where they disagree
// it adds a non-fatal test failure naming the operation: readBuffer's bytes, hasBuffer,
// bindTargets, kernelReady, or a throw of one engine alone (or different messages). When first
// throws, its exception is rethrown after second ran. The shared operations run on the mirror's
// own state; both engines only see the backend calls.
class MirrorEngine final : public LookEngine {
public:
    MirrorEngine(std::unique_ptr<LookEngine> first, std::unique_ptr<LookEngine> second);
    ~MirrorEngine() override;

    LookBackend backend() const override;
    void* nativeDevice() const override;
    bool usable() override;
    bool kernelsRestored() const override;
    void releaseTargets() override;
    void finish() override;
    uint64_t bufferBytes() const override;
    bool kernelReady(int kernel, bool wait) override;
    // A mirror of both engines' siblings, with the same hooks.
    std::unique_ptr<LookEngine> createSibling() override;
    // A mirror sibling lends first's buffer to first and second's to second.
    void borrowBuffer(int slot, LookEngine* sibling, int siblingSlot) override;
    void upload(int slot, const void* data, uint64_t bytes, bool writable) override;
    void updateBuffer(int slot, uint64_t offset, const void* data, uint64_t bytes) override;
    void reserveBuffer(int slot, uint64_t bytes) override;
    bool hasBuffer(int slot) const override;
    void releaseBuffer(int slot) override;
    // Second binds secondTargets(targets).
    bool bindTargets(const LookTargets& targets, bool all, uint64_t targetBytes,
                     uint64_t uvBytes) override;
    void publishTargets(bool all, uint64_t bytes) override;
    void copyBuffer(int source, int destination, uint64_t bytes, uint64_t sourceOffset,
                    uint64_t destinationOffset) override;
    void uploadConstants(const void* blocks, uint64_t count, uint64_t stride) override;
    void dispatch(int kernel, uint64_t block, const LookBindings& bindings, uint32_t groupsX,
                  uint32_t groupsY) override;
    void dispatchRepeated(int kernel, uint64_t firstBlock, const LookBindings& bindings,
                          uint32_t groupsX, uint32_t groupsY, uint64_t count) override;
    bool saveState() override;
    void timestamp(uint64_t index) override;
    // Ends a run: afterRun follows both engines' restoreState.
    void restoreState(uint64_t timestampCount) override;
    // First's timings alone: the two GPUs' clocks need not agree.
    bool readTimings(bool wait, std::vector<uint64_t>& ticks, double& frequency) override;
    std::vector<uint8_t> readBuffer(int slot, uint64_t bytes) override;

    std::unique_ptr<LookEngine> first;
    std::unique_ptr<LookEngine> second;
    // The viewport's objects as second takes them.
    std::function<LookTargets(const LookTargets&)> secondTargets = [](const LookTargets& t) {
        return t;
    };
    // Called at the end of every run with the targets each engine bound last, to compare what
    // both wrote into them.
    std::function<void(MirrorEngine&, const LookTargets& first, const LookTargets& second)>
        afterRun;

    // Slots whose bytes follow the order of the GPU's atomic allocations (the hair grid's node
    // blocks): read on both engines, not compared; the test compares them by content itself.
    std::set<int> orderFreeSlots;

private:
    LookTargets firstBound_;
    LookTargets secondBound_;
};

// Marks the slots order-free when the engine is a mirror; nothing otherwise.
void markOrderFreeSlots(LookEngine& engine, std::initializer_list<int> slots);

} // namespace velloran::gpu::test
