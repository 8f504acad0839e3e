#pragma once

#include "operators/propagate/PropagateSettings.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velloran {

// One barb of a shaft: where it grows, how long, at what angle, and its random values.
struct BarbPlan {
    // The barb's identity and output strand id.
    uint64_t key = 0;
    // Root position along the shaft as a fraction of its arc length.
    float t = 0.0f;
    float length = 0.0f;
    // From the shaft toward the barb's side, radians.
    float angle = 0.0f;
    // Around the shaft only: the barb's angle round it, radians.
    float phase = 0.0f;
    // -1 left, +1 right, 0 around.
    int32_t side = 0;
    // Down barbs 0 .. d - 1, vane barbs d .. d + c - 1.
    int32_t index = 0;
    int32_t sideEntry = 0;
    // Split group within the side entry.
    int32_t group = 0;
    bool kept = true;
    bool isDown = false;
    // Total in-vane bend over the length, radians.
    float curl = 0.0f;
    uint32_t points = 0;
    // Extent along the shaft and absolute sideways extent, before root on shaft and gathering.
    float along = 0.0f;
    float sideExtent = 0.0f;
};

// Every barb of one shaft, grouped by side entry (down barbs first, then vane barbs), in room
// the caller holds.
struct ShaftPlan {
    std::span<BarbPlan> barbs;
    // Per side entry: one past its last barb, and its number of split groups (the down barbs
    // counting as one more).
    std::array<std::size_t, maxSideEntries> entryEnd{};
    std::array<int32_t, maxSideEntries> groups{};
    // The shaft's polyline length; 0 for a shaft of fewer than 2 points or of a length that is
    // not above 0 and finite, which grows nothing.
    float shaftLength = 0.0f;
    uint64_t keptCount = 0;
    uint64_t keptPoints = 0;
    // How far the vane reaches along the shaft (at least its length, once measured) and the
    // largest sideways extent of a barb; 0 for a shaft that grows nothing.
    float reach = 0.0f;
    float halfWidth = 0.0f;

    std::size_t entryBegin(std::size_t entry) const { return entry == 0 ? 0 : entryEnd[entry - 1]; }
    int32_t groupCount() const;
};

// The most barbs planShaft plans for one shaft with these settings.
std::size_t barbRoom(const PropagateSettings& settings);

// The barbs of one shaft (id, points) with its resolved length and angle (radians), not yet
// measured, written into `room` (barbRoom(settings) barbs that outlive the plan): none for fewer
// than 2 points, no barbs to grow or a shaft length that is not above 0 and finite. Barbs at or
// below a millionth of the shaft's length are not planned.
ShaftPlan planShaft(const PropagateSettings& settings, uint64_t shaftId, const Vec3f* points,
                    std::size_t count, float lengthValue, float angleValue,
                    std::span<BarbPlan> room);

// Keeps each barb exactly when `ratio` is above the draw of its key alone, and recounts.
void thinShaftPlan(ShaftPlan& plan, float ratio);

// Sets every barb's extents and the plan's reach and half width.
void measureVane(ShaftPlan& plan, const PropagateSettings& settings);

} // namespace velloran
