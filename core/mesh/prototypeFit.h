#pragma once

#include <cstdint>

namespace velloran {

struct InstancePrototype;

// How a prototype fills its frame for the scale mesh: its lowest y, its length along y, its
// height and a hash of what its vertices depend on.
struct PrototypeFit {
    const InstancePrototype* prototype = nullptr; // null: drawn as a quad
    float minY = 0.0f;
    float length = 1.0f;
    float thickness = 0.1f;
    uint64_t hash = 0;
};

// The fit of the prototype: the default fit for null, a mesh without positions or indices, or
// one whose indices are not whole triangles of its own vertices;
// otherwise its y extent (1 when flat), its largest z (0.1 of the length when not above 0) and
// its hash with every normal folded in.
PrototypeFit prototypeFit(const InstancePrototype* prototype);

} // namespace velloran
