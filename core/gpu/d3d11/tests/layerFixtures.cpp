/*
 * Runs a look engine on the device of the base fixture and turns each rule violation the layer
 * logged into a test failure. The engine is made after the base SetUp and released before the base
 * TearDown.
 */
#include "layerFixtures.h"

#include "gpu/d3d11/D3D11LookEngine.h"

#include <algorithm>

namespace velloran::gpu::test {

using namespace d3d11;

void D3D11EngineTest::SetUp() {
    LayerTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so the device may be null
    // here.
    if (!HasFatalFailure())
        engine = createD3D11LookEngine(device.get());
}

void D3D11EngineTest::TearDown() {
    engine.reset();
    // Read after the engine is gone, to catch violations of its destructor too, and before the
    // base TearDown clears the log.
    for (const std::string& violation : layerHooks().violations())
        ADD_FAILURE() << "Direct3D rule broken: " << violation;
    LayerTest::TearDown();
}

Ref<ID3D11Buffer> D3D11EngineTest::viewportBuffer(uint64_t bytes, UINT bindFlags, UINT miscFlags) {
    D3D11_BUFFER_DESC desc;
    desc.ByteWidth = static_cast<UINT>(bytes);
    desc.BindFlags = bindFlags;
    desc.MiscFlags = miscFlags;
    return makeBuffer(desc);
}

std::vector<LayerCall> D3D11EngineTest::callsOf(const std::string& operation) const {
    std::vector<LayerCall> found;
    for (const LayerCall& call : layerHooks().calls()) {
        if (call.operation == operation)
            found.push_back(call);
    }
    return found;
}

// At most 64 words fit; those not given stay zero.
std::vector<uint32_t> lookBlock(std::initializer_list<uint32_t> words) {
    std::vector<uint32_t> block(64, 0);
    std::copy(words.begin(), words.end(), block.begin());
    return block;
}

} // namespace velloran::gpu::test
