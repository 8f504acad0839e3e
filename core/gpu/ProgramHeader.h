#pragma once

#include <cstdint>

namespace velloran::gpu {

// Where the preparation put one mapped slot's field program in the program words (slot 20):
// offsets and counts in 32-bit words, instructions four words each.
struct ProgramHeader {
    bool active = false;
    uint32_t codeOffset = 0;
    uint32_t codeCount = 0; // instructions
    uint32_t inputsOffset = 0;
    uint32_t inputCount = 0; // per strand
    uint32_t previewedOffset = 0;
    uint32_t previewedCount = 0;
    uint32_t stackDepth = 0;
    bool readsShape = false;
    bool readsLongest = false;
    bool readsSource = false;
    bool readsLift = false; // some instruction pushes the strand measure "lift"
    float low = 0.0f;
    float high = 1.0f;
};

static_assert(sizeof(ProgramHeader) == 44, "a program header is 44 bytes");

} // namespace velloran::gpu
