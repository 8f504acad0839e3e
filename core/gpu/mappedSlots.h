#pragma once

#include "gpu/LookChain.h"

#include <array>
#include <string>

namespace velloran {
struct GraphDocument;
}

namespace velloran::gpu {

// One kind's mapped param in a slot: its name and whether the kernel takes it per point.
struct SlotParam {
    std::string name; // empty when the slot is unused
    bool perPoint = false;
};

// The params a step reads into slots 0 and 1 (Direction: its mapped params in order).
std::array<SlotParam, 2> kindSlotParams(const GraphDocument& doc, const LookStep& step);

// The names of a step's three slots for reasons: slots 0 and 1 ("?" where none), "affect".
std::array<std::string, 3> mappedSlotNames(const GraphDocument& doc, const LookStep& step);

} // namespace velloran::gpu
