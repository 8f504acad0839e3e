#pragma once

#include "strands/Vec3f.h"

#include <string>

namespace velloran {

// The shading values a groom's look nodes give besides the strands: the defaults are what a
// groom without any look node shows. The HairColor values come from one node, the iridescence
// values from one node, the flags from every node met.
struct HairLook {
    float specular = 0.3f;        // highlight strength, 0 none to 1 bright
    float roughness = 0.5f;       // highlight spread, 0 sharp to 1 broad
    float specularRandom = 0.0f;  // share by which each strand's specular varies
    float roughnessRandom = 0.0f; // share by which each strand's roughness varies
    float tilt = 3.0f;            // cuticle tilt in degrees
    std::string node;             // walk name of the HairColor node read; empty without one
    bool iridescent = false;
    Vec3f iridescenceColor{0.05f, 0.55f, 0.2f}; // structural colour face-on, linear RGB
    float iridescenceShift = 0.3f;              // hue turn from face-on to edge-on, in turns
    bool colorsByRgb = false;                   // the strands carry colours of their own
    Vec3f dye{1.0f, 1.0f, 1.0f};                // white: no dye
    bool colorBlends = false;                   // a Blend mixes differently coloured inputs
    bool wet = false;

    bool operator==(const HairLook&) const = default;
};

} // namespace velloran
