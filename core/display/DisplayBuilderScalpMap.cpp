#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/scalpDisplayMesh.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

namespace velloran {

namespace {

constexpr uint32_t scalpMapGroup = 7;
constexpr uint32_t scalpMapLayer = 15;
constexpr uint64_t scalpMapKeySeed = 0x5ca1b3a9d15b1a70ull;

} // namespace

void DisplayBuilder::buildScalpMapLayer(const DisplayInputs& inputs) {
    const ScalpMapView& map = inputs.scalpMap;
    const ScalpMesh* scalp = map.name.empty() ? nullptr : inputs.scalp.get();
    uint64_t key = hashCombine(hashCombine(scalpMapKeySeed, map.revision),
                               hashCombine(scalp ? scalp->contentKey() : uint64_t{0}, uint64_t{0}));
    // The revision a host derives may leave the viewed channel out (a texture map's does), so
    // the channel is folded in here.
    key = hashRawBytes(key, map.channel.data(), map.channel.size());
    key = hashCombine(key, static_cast<uint64_t>(static_cast<int64_t>(map.channels)));
    if (!groupChanged(scalpMapGroup, key))
        return;
    storeLayer(scalpMapLayer, scalpDisplayMesh(scalp, map));
}

} // namespace velloran
