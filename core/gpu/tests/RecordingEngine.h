/*
 * Implements LookEngine in plain memory, so that a test can run engine code and then look at the
 * calls it made. A test first sets the answers, such as notReady, bufferLimit or givenTicks, then
 * runs the code and reads the lists. Uploads, updates, reservations and target binds really change
 * the byte vectors, while dispatches and copies are only noted and leave the buffers as they are.
 * clearRecords separates one phase of a test from the next.
 */
#pragma once

#include "gpu/LookBlock.h"
#include "gpu/LookEngine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

namespace velloran::gpu::test {

// A look engine without a GPU: buffers are byte vectors, and the writes, reservations,
// dispatches, copies and constant blocks are recorded, so that the shared engine operations
// can be checked call by call.
class RecordingEngine : public LookEngine {
public:
    // Shared by uploads, updates and reserves; the offset is 0 for all but updates.
    struct Write {
        int slot;
        uint64_t offset;
        uint64_t bytes;
    };
    struct Dispatch {
        int kernel;
        // An index into constants, not a copy of the block, so it has to be looked up before the
        // next uploadConstants replaces them.
        uint64_t block;
        LookBindings bindings;
        uint32_t groupsX;
        uint32_t groupsY;
    };
    struct Copy {
        int source;
        int target;
        uint64_t bytes;
        uint64_t sourceOffset;
        uint64_t targetOffset;
    };
    struct Borrow {
        int slot;
        // Not owned; it may be followed only while the sibling is alive.
        LookEngine* sibling;
        int siblingSlot;
    };

    // Keyed by slot. An entry counts as a buffer even when it is empty, because hasBuffer asks
    // only for the key.
    std::map<int, std::vector<uint8_t>> buffers;
    std::vector<Write> uploads;
    std::vector<Write> updates;
    std::vector<Write> reserves;
    std::vector<int> released;
    std::vector<Borrow> borrows;
    std::vector<Dispatch> dispatches;
    std::vector<Copy> copies;
    std::vector<gpu::LookBlock> constants; // the blocks of the last uploadConstants
    LookTargets boundTargets;              // what the last bindTargets was given
    int saveStates = 0;
    int publishes = 0;
    std::vector<uint64_t> timestamps;
    uint64_t restoredWith = 0;
    uint64_t bufferLimit = 0;         // upload and reserveBuffer refuse more bytes; 0 = no limit
    // One bit per kernel number, so 5 (binary 101) holds back kernels 0 and 2. Kernel numbers must
    // stay below 64, here and in waited.
    uint64_t notReady = 0;            // kernels kernelReady answers false for
    uint64_t waited = 0;              // kernels kernelReady was asked to wait for
    std::vector<uint64_t> givenTicks; // what readTimings returns
    double givenFrequency = 1e9;
    bool ticksReady = true;

    LookBackend backend() const override { return LookBackend::OpenGL; }
    void* nativeDevice() const override { return nullptr; }
    void releaseTargets() override {}
    void finish() override {}
    uint64_t bufferBytes() const override { return 0; }
    bool kernelReady(int kernel, bool wait) override {
        // The wait is noted even for a kernel that is ready. Waiting does not clear the bit in
        // notReady, so a kernel held back there still answers false.
        if (wait)
            waited |= uint64_t{1} << kernel;
        return !((notReady >> kernel) & 1u);
    }
    std::unique_ptr<LookEngine> createSibling() override {
        return std::make_unique<RecordingEngine>();
    }
    void borrowBuffer(int slot, LookEngine* sibling, int siblingSlot) override {
        // The cast gives null for a null sibling or another kind of engine, and both end in the
        // same exception as a missing buffer.
        auto* other = dynamic_cast<RecordingEngine*>(sibling);
        if (!other || !other->hasBuffer(siblingSlot))
            throw std::runtime_error("GPU preview: a sibling's buffer to borrow is missing");
        // Takes a copy of the bytes, so what the sibling writes later does not appear here.
        buffers[slot] = other->buffers[siblingSlot];
        borrows.push_back({slot, sibling, siblingSlot});
    }
    void upload(int slot, const void* data, uint64_t bytes, bool) override {
        // Checked first, so that a refused upload changes neither the buffer nor the list.
        checkBindable(bytes);
        buffers[slot].assign(static_cast<const uint8_t*>(data),
                             static_cast<const uint8_t*>(data) + bytes);
        uploads.push_back({slot, 0, bytes});
    }
    void updateBuffer(int slot, uint64_t offset, const void* data, uint64_t bytes) override {
        // The slot must already have a buffer, or at() throws. The caller keeps offset plus bytes
        // within its size, as an update never grows it.
        std::memcpy(buffers.at(slot).data() + offset, data, bytes);
        updates.push_back({slot, offset, bytes});
    }
    void reserveBuffer(int slot, uint64_t bytes) override {
        checkBindable(bytes);
        std::vector<uint8_t>& buffer = buffers[slot];
        // Only ever grows: reserving 64 bytes over a buffer of 100 leaves 100. Old bytes stay and
        // new ones are zero. The list below notes the size asked for, not the size reached.
        buffer.resize(std::max<uint64_t>(buffer.size(), bytes));
        reserves.push_back({slot, 0, bytes});
    }
    bool hasBuffer(int slot) const override { return buffers.count(slot) != 0; }
    void releaseBuffer(int slot) override {
        buffers.erase(slot);
        // Noted even if the slot held nothing.
        released.push_back(slot);
    }
    // Like the OpenGL engine: the engine's own buffers stand in for targets not given.
    bool bindTargets(const LookTargets& targets, bool all, uint64_t targetBytes,
                     uint64_t uvBytes) override {
        boundTargets = targets;
        // Slot 9 is sized on every bind, slots 10 to 12 only with all. Unlike reserveBuffer, this
        // can also shrink a buffer.
        for (int slot = 9; slot <= (all ? 12 : 9); ++slot)
            buffers[slot].resize(targetBytes);
        // Slot 18 exists only while UV widths are bound, so that hasBuffer(18) tells whether the
        // last bind had them.
        if (targets.uvWidths)
            buffers[18].resize(uvBytes);
        else
            buffers.erase(18);
        return targets.positions != nullptr;
    }
    void publishTargets(bool, uint64_t) override { ++publishes; }
    void copyBuffer(int source, int target, uint64_t bytes, uint64_t sourceOffset,
                    uint64_t targetOffset) override {
        // No bytes move, so the target reads back as it was before.
        copies.push_back({source, target, bytes, sourceOffset, targetOffset});
    }
    void uploadConstants(const void* blocks, uint64_t count, uint64_t stride) override {
        constants.resize(count);
        // Blocks may lie further apart than their own size: with a stride of 256, block 2 starts
        // at byte 512. Only the LookBlock itself is taken from each, without the padding.
        for (uint64_t i = 0; i < count; ++i)
            std::memcpy(&constants[i], static_cast<const uint8_t*>(blocks) + i * stride,
                        sizeof(gpu::LookBlock));
    }
    void dispatch(int kernel, uint64_t block, const LookBindings& bindings, uint32_t groupsX,
                  uint32_t groupsY) override {
        dispatches.push_back({kernel, block, bindings, groupsX, groupsY});
    }
    bool saveState() override {
        ++saveStates;
        return true;
    }
    void timestamp(uint64_t index) override { timestamps.push_back(index); }
    void restoreState(uint64_t count) override { restoredWith = count; }
    bool readTimings(bool wait, std::vector<uint64_t>& ticks, double& frequency) override {
        // Without ready ticks a call that does not wait returns false and leaves both outputs
        // untouched; a waiting call gets the ticks regardless.
        if (!ticksReady && !wait)
            return false;
        ticks = givenTicks;
        frequency = givenFrequency;
        return true;
    }
    std::vector<uint8_t> readBuffer(int slot, uint64_t bytes) override {
        std::vector<uint8_t> data = buffers[slot];
        // Works on a copy, so cutting or zero-filling it to the size asked for leaves the buffer's
        // own size alone.
        data.resize(bytes);
        return data;
    }

    // The dispatches of one kernel, in order.
    std::vector<Dispatch> dispatchesOf(int kernel) const {
        std::vector<Dispatch> found;
        for (const Dispatch& d : dispatches) {
            if (d.kernel == kernel)
                found.push_back(d);
        }
        return found;
    }
    // The constant block a dispatch read.
    const gpu::LookBlock& blockOf(const Dispatch& d) const { return constants.at(d.block); }
    // Forgets every recorded call (not the buffers).
    void clearRecords() {
        // boundTargets, restoredWith and waited keep their values, as do the answers set by the
        // test.
        uploads.clear();
        updates.clear();
        reserves.clear();
        released.clear();
        borrows.clear();
        dispatches.clear();
        copies.clear();
        constants.clear();
        timestamps.clear();
        saveStates = 0;
        publishes = 0;
    }

private:
    void checkBindable(uint64_t bytes) const {
        // A buffer of exactly the limit still passes.
        if (bufferLimit != 0 && bytes > bufferLimit)
            throw std::runtime_error("GPU preview: a buffer is larger than the GPU binds");
    }
};

// Whether the engine recorded an upload to the slot.
inline bool uploaded(const RecordingEngine& engine, int slot) {
    // Looks at full uploads only; updates and reservations of the slot do not count, nor do
    // uploads made before the last clearRecords.
    return std::any_of(engine.uploads.begin(), engine.uploads.end(),
                       [slot](const auto& u) { return u.slot == slot; });
}

} // namespace velloran::gpu::test
