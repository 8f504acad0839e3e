#pragma once

namespace velloran {

struct PlumeFeather;
struct PlumeSettings;

// Whether feather a lies above feather b: by rank, or with autoDirection against the pair's
// mean direction; ties put the greater id on top.
bool liesAbove(const PlumeFeather& a, const PlumeFeather& b, const PlumeSettings& settings);

// Whether the swept boxes meet, the lower grown by boxMargin and down by its depth under it.
// Face axes only, so a few boxes that do not touch count as meeting.
bool boxesOverlap(const PlumeFeather& lower, const PlumeFeather& upper, float depth,
                  float boxMargin);

} // namespace velloran
