/*
 * Tells which params of a step go into the two mapped slots that depend on its kind, and names all
 * three slots for refusal messages. Most kinds have a fixed answer; Direction's depends on which
 * of its params are mapped in the document. The third slot is named "affect" for every kind.
 */
#include "gpu/mappedSlots.h"

#include "gpu/LookKind.h"
#include "gpu/boundParams.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"

namespace velloran::gpu {

std::array<SlotParam, 2> kindSlotParams(const GraphDocument& doc, const LookStep& step) {
    using K = LookKind;
    // Fills slot 0 and leaves slot 1 with an empty name, which marks it unused.
    const auto one = [](const char* name, bool perPoint) {
        return std::array<SlotParam, 2>{SlotParam{name, perPoint}, SlotParam{}};
    };
    switch (static_cast<LookKind>(step.kind)) {
    case K::Length:
        return {SlotParam{"keep", false}, SlotParam{"fraction", false}};
    case K::Clump:
        return {SlotParam{"strength", true}, SlotParam{"volumize", false}};
    case K::Noise:
        return {SlotParam{"amplitude", true}, SlotParam{"fraction", false}};
    case K::Curl:
        return one("radius", true);
    case K::Width:
        return one("width", true);
    case K::Flyaway:
        return {SlotParam{"stray", false}, SlotParam{"fraction", false}};
    case K::Blend:
        return one("mix", true);
    case K::Tie:
        return one("affect", true);
    case K::Bend:
        return one("angle", false);
    case K::Direction: {
        const std::vector<std::string> mapped = mappedAmong(boundParams(doc, step.node));
        std::array<SlotParam, 2> slots;
        // Slot order follows the order of `mapped`. planDirection stores positions in the same
        // kind of list as its slot numbers, so both must keep using mappedAmong on the bound
        // params. It refuses three mapped params, which would not fit in these two slots.
        for (std::size_t i = 0; i < mapped.size() && i < 2; ++i)
            slots[i] = {mapped[i], false};
        return slots;
    }
    case K::Transform:
        return one("scale", false);
    case K::Displace:
        return one("distance", true);
    case K::Twist:
        return one("turns", false);
    case K::Flow:
        return one("lift", false);
    case K::Part:
    case K::Gravity:
    case K::Wind:
    case K::SelfCollide:
    case K::Static:
    case K::Smooth:
    case K::BlendNeighbors:
    case K::Tangle:
    case K::Jiggle:
        return one("strength", false);
    // Kinds without a case get two unused slots, which mappedSlotNames shows as "?".
    default:
        return {};
    }
}

std::array<std::string, 3> mappedSlotNames(const GraphDocument& doc, const LookStep& step) {
    const std::array<SlotParam, 2> slots = kindSlotParams(doc, step);
    const auto named = [](const SlotParam& slot) { return slot.name.empty() ? "?" : slot.name; };
    // A Clump step gives "strength", "volumize", "affect"; a Curl step gives "radius", "?",
    // "affect".
    return {named(slots[0]), named(slots[1]), "affect"};
}

} // namespace velloran::gpu
