#pragma once

#include "graph/ParamValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velloran {

// A level-of-detail preset of the Cards node for hair; the fields after the budget are the
// node's parameter names.
struct CardsPreset {
    std::string name;
    int32_t triangleBudget = 0;
    int32_t cardsPerClump = 0;
    int32_t layers = 0;
    int32_t flyawayCards = 0;
    double ruffle = 0.0;
    int32_t segments = 0;
    int32_t widthSegments = 0;
    double curvature = 0.0;
    int32_t variations = 0;
    int32_t atlasSize = 0;
    double widthScale = 1.0;
};

// The same for feathers.
struct FeatherCardsPreset {
    std::string name;
    int32_t triangleBudget = 0;
    int32_t featherSegments = 0;
    bool featherSpine = false;
    double featherMinLength = 0.0;
    int32_t variations = 0;
    int32_t atlasSize = 0;
};

// "hero", "mid" and "low", in that order. Built once, read by any thread.
const std::vector<CardsPreset>& cardsPresets();
const std::vector<FeatherCardsPreset>& featherCardsPresets();

// The row of exactly that name, or null.
const CardsPreset* findCardsPreset(const std::string& name);
const FeatherCardsPreset* findFeatherCardsPreset(const std::string& name);

// Triangles of one feather card: segments x (spine ? 2 : 1) x 2.
int32_t featherCardTriangles(const FeatherCardsPreset& preset);

// The Cards node parameters the preset sets for "hair", "feathers" or "both", "maxCards" last,
// fitted to the budget (the preset's own when none is given). Throws std::invalid_argument
// "lod must be one of hero, low, mid, not '<name>'" or "a Cards node cards hair, feathers or
// both, not '<target>'".
std::vector<std::pair<std::string, ParamValue>>
cardsPresetParams(const std::string& preset, const std::string& target,
                  std::optional<int32_t> triangleBudget = std::nullopt);

} // namespace velloran
