#pragma once

#include "guides/ProfilePoint.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

struct CustomTubeShape;
struct TubeProfile;

// A tube's cross-section at one place along its guide.
struct TubeSample {
    float width = 0.0f;  // half-width
    float aspect = 1.0f; // height as a multiple of the width
    float twist = 0.0f;  // radians, extra twist included

    // Profile coordinates of a planar offset in the unturned cross-section plane; the divisors
    // are kept at 1e-6 or more.
    ProfilePoint toProfile(float dx, float dy, float scale) const;
    // The planar offset (dx, dy, 0) of a profile point.
    Vec3f fromProfile(float x, float y, float scale) const;
};

// A guide's tube: its cross-section shape and the value lists along the guide (value k of n at
// the share k / (n - 1) of the guide).
struct TubeSpec {
    uint8_t shape = 0;                    // 0 round, 1 ribbon, 2 teardrop, 3 blade; 0 with custom
    std::vector<float> width{0.1f, 0.1f}; // half-width along the guide
    std::vector<float> aspect{1.0f};      // height as a multiple of the width
    std::vector<float> twist{0.0f};       // rotation about the guide, radians
    std::shared_ptr<const CustomTubeShape> custom; // replaces the built-in shape when set
    std::vector<float> extraTwist; // added to twist when sampled; in no hash or JSON text

    // The lists read at the share s of the guide (clamped to [0, 1]); an empty list gives 0.1,
    // 1, 0 and 0. The aspect is clamped to [0.01, 100].
    float widthAt(float s) const;
    float aspectAt(float s) const;
    float twistAt(float s) const;
    float extraTwistAt(float s) const;
    // Width, clamped aspect and twist plus extra twist at s.
    TubeSample sample(float s) const;

    void scaleWidth(float factor);
    // The built-in round shape without a custom one.
    bool isRound() const { return shape == 0 && !custom; }
    // The shape a new tube has: round, no custom shape.
    bool hasDefaultShape() const { return isRound(); }
    // Both custom shapes of one name, or both built-in with the same index.
    bool sameShape(const TubeSpec& other) const;
    // Whether the cross-section differs from a plain circle: a custom or non-round shape, an
    // aspect not exactly 1 or a twist not exactly 0 (NaN counts as different).
    bool isShaped() const;
    // isShaped, or a width not exactly 0.1.
    bool varies() const;
    // The custom shape's name, else the built-in one's.
    const std::string& shapeName() const;
    // The custom shape's profile, else the built-in one's.
    const TubeProfile& profile() const;
    // A point inside the cross-section, in profile coordinates, drawn from the seed.
    ProfilePoint randomPoint(uint64_t seed) const;
};

// The list read at share s: fallback for no values, the value for one, else linear between
// the two values around s (clamped to [0, 1]; NaN counts as 0).
float sampleTubeValues(const std::vector<float>& values, float s, float fallback);

// n values read at the shares i / (n - 1); one value read at 0 for n = 1, none for 0.
std::vector<float> resampleTubeValues(const std::vector<float>& values, uint64_t n, float fallback);

// The seed with the tube's shape (built-in index, or the custom shape's name and hash) and its
// width, aspect and twist lists folded in. Leaves extraTwist out. Pure.
uint64_t tubeSpecHash(uint64_t seed, const TubeSpec& tube);

} // namespace velloran
