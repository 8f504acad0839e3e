#pragma once

#include <cstdint>

namespace velloran::app {

struct HairChannels;

// The writers of what the hair shaders read, one strand at a time. They read only the view and
// write only their strand's texels, so strands may be written concurrently.

// Strand s's point texels from pointTexels (its first point's texel) and its three strand
// texels from strandTexels. Point p: (position, s) and (unit tangent, width or 0.01).
// Strand: (melanin or 0.35, redness or 0.2, random in [0, 1), first point), (colour or the
// default colour, point count), (root normal, 1 for a feather's shaft or barb else 0).
void writeHairStrandTexels(const HairChannels& view, uint64_t strand, float* pointTexels,
                           float* strandTexels);

// Strand s's colour texels from colorTexels (its first point's texel): the point colour, else
// the strand colour, else the default colour, and the look value (iridescence alone below 3.5,
// else lookQuantKey of iridescence and wetness).
void writeHairColorTexels(const HairChannels& view, uint64_t strand, float* colorTexels);

} // namespace velloran::app
