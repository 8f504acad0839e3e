/*
 * Finds the nearest part line and side for the roots in parallel, or hands back the previous
 * binding's vector, shared and not copied.
 */
#include "operators/interpolate/rootPartSides.h"

#include "guides/PartLines.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/buildBinding.h"
#include "strands/parallelFor.h"

namespace velloran {

std::shared_ptr<const std::vector<RootPartSide>> rootPartSides(const BindingInputs& inputs) {
    const PartLines* parts = inputs.settings.parts;
    if (parts == nullptr)
        return nullptr;
    const Binding* previous = inputs.previous.get();
    const std::vector<Vec3f>& positions = *inputs.rootPositions;
    // The size is compared as well as the key, so a reused vector has an element for every current
    // root.
    if (previous != nullptr && previous->key == inputs.key && previous->rootParts &&
        previous->rootParts->size() == positions.size())
        return previous->rootParts;
    const std::vector<uint8_t>& states = *inputs.rootStates;
    // Elements start at their defaults and each iteration writes only its own, so the workers need
    // no lock.
    auto sides = std::make_shared<std::vector<RootPartSide>>(positions.size());
    parallelFor(
        0, positions.size(),
        [&](std::size_t r) {
            if (states[r] == 0)
                return;
            const PartHit hit = parts->nearest(positions[r], {});
            (*sides)[r] = {hit.line, hit.side};
        },
        256);
    return sides;
}

} // namespace velloran
