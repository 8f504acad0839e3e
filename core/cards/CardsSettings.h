#pragma once

#include "strands/Ramp.h"

#include <cstdint>
#include <string>

namespace velloran {

// How many ribbons a group gets: decided per group, always one, or a cross.
enum class CrossStyle : int32_t { automatic = 0, single = 1, cross = 2 };

// How feathers are carded.
enum class FeatherMode : int32_t { automatic = 0, perFeather = 1, perVane = 2, off = 3 };

// The Cards node's settings as the card builders read them. A plain value; the node fills every
// field from its parameter of the same name except `spacing`.
struct CardsSettings {
    std::string clumpChannel = "clumpId";
    int32_t maxCards = 0; // 0: no budget
    int32_t cardsPerClump = 1;
    int32_t layers = 1;
    float margin = 0.1f;
    float fitTwist = 1.0f;
    float ruffle = 0.3f;
    int32_t flyawayCards = 0;
    int32_t segments = 8;
    float widthScale = 1.0f;
    Ramp widthProfile{1.0f};
    float twist = 0.0f; // degrees from root to tip
    float curvature = 0.0f;
    int32_t widthSegments = 1;
    float minWidth = 0.002f;
    int32_t minStrands = 3;
    CrossStyle crossStyle = CrossStyle::automatic;
    int32_t crossCount = 2;
    bool braids = true;
    bool segmentsByLength = false;
    int32_t minSegments = 2;
    bool volumeNormals = true;
    // 0: every card its own texture (the node's parameter defaults to 16).
    int32_t variations = 0;
    bool mirror = true;
    float spacing = 0.004f; // the atlas gap that goes with these settings; no parameter sets it
    FeatherMode featherMode = FeatherMode::automatic;
    int32_t featherSegments = 6;
    float featherMinLength = 0.0f;
    bool featherSpine = true;
};

} // namespace velloran
