#pragma once

#include "strands/StrandRoot.h"

#include <bit>
#include <cstdint>

namespace velloran::detail {

// A value a field computed at a root, kept on the thread that asked.
struct KeptRootValue {
    std::uint64_t serial = 0;
    StrandRoot root;
    float value = 0.0f;
};

// A serial no other field holds; never 0.
std::uint64_t newRootValueSerial();

// The calling thread's slot for the field of that serial: a few slots, so that fields asked in
// turn (the two sides of a combine) keep theirs.
KeptRootValue& rootValueSlot(std::uint64_t serial);

// compute(), or what it gave when the thread last asked the field of that serial at a root of
// the same bits. For values that depend on the root alone: bound parameters ask at every point,
// and a strand's points share its root.
template <class Compute>
float keptRootValue(std::uint64_t serial, const StrandRoot& root, Compute compute) {
    KeptRootValue& kept = rootValueSlot(serial);
    if (kept.serial == serial && kept.root.face == root.face &&
        std::bit_cast<std::uint32_t>(kept.root.u) == std::bit_cast<std::uint32_t>(root.u) &&
        std::bit_cast<std::uint32_t>(kept.root.v) == std::bit_cast<std::uint32_t>(root.v))
        return kept.value;
    // Written after compute, which may ask another field through the same slot.
    const float value = compute();
    kept = {serial, root, value};
    return value;
}

} // namespace velloran::detail
