#pragma once

#include "gpu/LookEngine.h"

#include <cstring>
#include <map>
#include <vector>

namespace velloran::gpu::test {

// A look engine without a GPU: buffers are byte vectors, and the writes and dispatches are
// recorded, so that the shared engine operations can be checked call by call.
class RecordingEngine : public LookEngine {
public:
    struct Write {
        int slot;
        uint64_t offset;
        uint64_t bytes;
    };
    struct Dispatch {
        int kernel;
        uint64_t block;
    };

    std::map<int, std::vector<uint8_t>> buffers;
    std::vector<Write> uploads;
    std::vector<Write> updates;
    std::vector<int> released;
    std::vector<Dispatch> dispatches;
    uint64_t notReady = 0;            // kernels kernelReady answers false for
    std::vector<uint64_t> givenTicks; // what readTimings returns
    double givenFrequency = 1e9;
    bool ticksReady = true;

    LookBackend backend() const override { return LookBackend::OpenGL; }
    void* nativeDevice() const override { return nullptr; }
    void releaseTargets() override {}
    void finish() override {}
    uint64_t bufferBytes() const override { return 0; }
    bool kernelReady(int kernel, bool) override { return !((notReady >> kernel) & 1u); }
    std::unique_ptr<LookEngine> createSibling() override {
        return std::make_unique<RecordingEngine>();
    }
    void borrowBuffer(int, LookEngine*, int) override {}
    void upload(int slot, const void* data, uint64_t bytes, bool) override {
        buffers[slot].assign(static_cast<const uint8_t*>(data),
                             static_cast<const uint8_t*>(data) + bytes);
        uploads.push_back({slot, 0, bytes});
    }
    void updateBuffer(int slot, uint64_t offset, const void* data, uint64_t bytes) override {
        std::memcpy(buffers.at(slot).data() + offset, data, bytes);
        updates.push_back({slot, offset, bytes});
    }
    void reserveBuffer(int slot, uint64_t bytes) override { buffers[slot].resize(bytes); }
    bool hasBuffer(int slot) const override { return buffers.count(slot) != 0; }
    void releaseBuffer(int slot) override {
        buffers.erase(slot);
        released.push_back(slot);
    }
    bool bindTargets(const LookTargets&, bool, uint64_t, uint64_t) override { return false; }
    void publishTargets(bool, uint64_t) override {}
    void copyBuffer(int, int, uint64_t, uint64_t, uint64_t) override {}
    void uploadConstants(const void*, uint64_t, uint64_t) override {}
    void dispatch(int kernel, uint64_t block, const LookBindings&, uint32_t, uint32_t) override {
        dispatches.push_back({kernel, block});
    }
    bool saveState() override { return true; }
    void timestamp(uint64_t) override {}
    void restoreState(uint64_t) override {}
    bool readTimings(bool wait, std::vector<uint64_t>& ticks, double& frequency) override {
        if (!ticksReady && !wait)
            return false;
        ticks = givenTicks;
        frequency = givenFrequency;
        return true;
    }
    std::vector<uint8_t> readBuffer(int slot, uint64_t bytes) override {
        std::vector<uint8_t> data = buffers[slot];
        data.resize(bytes);
        return data;
    }
};

} // namespace velloran::gpu::test
