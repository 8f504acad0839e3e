#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

struct CustomTubeShape;

// A guide's tube: its cross-section shape and the value lists along the guide (value k of n at
// the share k / (n - 1) of the guide).
struct TubeSpec {
    uint8_t shape = 0;                    // 0 round, 1 ribbon, 2 teardrop, 3 blade; 0 with custom
    std::vector<float> width{0.1f, 0.1f}; // half-width along the guide
    std::vector<float> aspect{1.0f};      // height as a multiple of the width
    std::vector<float> twist{0.0f};       // rotation about the guide, radians
    std::shared_ptr<const CustomTubeShape> custom; // replaces the built-in shape when set
    std::vector<float> extraTwist; // added to twist when sampled; in no hash or JSON text
};

// The seed with the tube's shape (built-in index, or the custom shape's name and hash) and its
// width, aspect and twist lists folded in. Leaves extraTwist out. Pure.
uint64_t tubeSpecHash(uint64_t seed, const TubeSpec& tube);

} // namespace velloran
