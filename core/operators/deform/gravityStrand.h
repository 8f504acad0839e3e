#pragma once

#include <cstdint>
#include <string>

namespace velloran {

class ScalarField;
class ScalpMesh;
class StrandSet;
class VectorField;
struct Ramp;

// One evaluation's gravity, read-only while strands droop. The fields are queried on `input`,
// the strands they were validated against.
struct GravitySettings {
    const ScalarField& strength;
    const VectorField& direction;
    const StrandSet& input;
    const ScalpMesh* scalp = nullptr;
    // The scalp colour set holding a painted direction per root, used when useColorSet.
    const std::string& colorSet;
    bool useColorSet = false;
    float stiffness = 1.0f;
    const Ramp& stiffnessProfile;
};

// Droops strand s from the root toward gravity as a chain, in one pass: each segment turns by
// a share of its angle to gravity that grows with the hair below it and shrinks with the
// stiffness there, and carries the turns before it. Segment lengths and the root are kept.
void gravityStrand(const GravitySettings& gravity, StrandSet& strands, uint64_t s);

} // namespace velloran
