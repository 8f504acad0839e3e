/*
 * Compares and names graph values by the object they point to, treating an empty variant and a
 * null pointer alike.
 */
#include "graph/PortValue.h"

namespace velloran {

namespace {

const void* heldObject(const PortValue& value) {
    return std::visit(
        [](const auto& held) -> const void* {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>)
                return nullptr;
            else
                return held.get();
        },
        value);
}

} // namespace

// An empty variant equals a null pointer in any alternative, since the index is ignored when
// either side is empty. Otherwise the index must agree as well as the untyped address.
bool samePortValue(const PortValue& a, const PortValue& b) {
    const void* objectA = heldObject(a);
    const void* objectB = heldObject(b);
    if (objectA == nullptr || objectB == nullptr)
        return objectA == objectB;
    return a.index() == b.index() && objectA == objectB;
}

std::string portValueWord(const PortValue& value) {
    if (heldObject(value) != nullptr) {
        // Tied to the order of alternatives in PortValue. A held mesh, index 3, still yields
        // "nothing".
        if (value.index() == 1)
            return "strands";
        if (value.index() == 2)
            return "guides";
    }
    return "nothing";
}

} // namespace velloran
