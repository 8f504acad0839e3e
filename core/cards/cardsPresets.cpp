/*
 * Holds the fixed level-of-detail tables for hair and feather cards and turns their rows into node
 * parameters. The tables are function-local statics, so the pointers from the find functions stay
 * valid while the program runs. cardsPresetParams takes the row of the same name from both tables,
 * divides a triangle budget by the triangles of one card and returns the settings with the
 * resulting cap on cards.
 */
#include "cards/cardsPresets.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {
namespace {

// The pointer leads into `rows`, so it lasts only as long as that vector is alive and unchanged.
template <class Row>
const Row* findRow(const std::vector<Row>& rows, const std::string& name) {
    for (const Row& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Division rounds down so the cards stay within the budget, but at least one card is always
// allowed, even for a zero or negative budget. `trianglesPerCard` must not be 0.
long long cardsFor(long long budget, long long trianglesPerCard) {
    return std::max(1LL, budget / trianglesPerCard);
}

} // namespace

const std::vector<CardsPreset>& cardsPresets() {
    // Values are matched to the struct's fields by position, so moving a field in CardsPreset
    // means moving its column here. "hero" reads as 50000 triangles, 6 cards per clump, 2 layers
    // and 200 flyaway cards, with 10 by 3 segments.
    static const std::vector<CardsPreset> presets = {
        {"hero", 50000, 6, 2, 200, 0.3, 10, 3, 0.35, 32, 4096, 1.0},
        {"mid", 15000, 2, 1, 0, 0.3, 8, 2, 0.3, 16, 2048, 1.0},
        {"low", 4000, 1, 1, 0, 0.0, 5, 1, 0.0, 8, 1024, 1.0},
    };
    return presets;
}

const std::vector<FeatherCardsPreset>& featherCardsPresets() {
    static const std::vector<FeatherCardsPreset> presets = {
        {"hero", 30000, 6, true, 0.0, 24, 4096},
        {"mid", 8000, 3, true, 0.15, 12, 2048},
        {"low", 2000, 1, true, 0.35, 6, 1024},
    };
    return presets;
}

const CardsPreset* findCardsPreset(const std::string& name) {
    return findRow(cardsPresets(), name);
}

const FeatherCardsPreset* findFeatherCardsPreset(const std::string& name) {
    return findRow(featherCardsPresets(), name);
}

int32_t featherCardTriangles(const FeatherCardsPreset& preset) {
    // "hero" has 6 segments and a spine: 6 x 2 x 2 = 24 triangles; "low" has 1 segment and a
    // spine, which makes 4.
    return preset.featherSegments * (preset.featherSpine ? 2 : 1) * 2;
}

std::vector<std::pair<std::string, ParamValue>>
cardsPresetParams(const std::string& preset, const std::string& target,
                  std::optional<int32_t> triangleBudget) {
    const CardsPreset* hair = findCardsPreset(preset);
    const FeatherCardsPreset* feathers = findFeatherCardsPreset(preset);
    // A name must be in both tables, whichever target is asked for. The message spells the names
    // out, so it has to follow any change to the rows.
    if (hair == nullptr || feathers == nullptr)
        throw std::invalid_argument("lod must be one of hero, low, mid, not '" + preset + "'");
    if (target != "hair" && target != "feathers" && target != "both")
        throw std::invalid_argument("a Cards node cards hair, feathers or both, not '" + target +
                                    "'");
    const long long perFeather = featherCardTriangles(*feathers);
    // For "hero" this is 30000 / 24 = 1250 cards.
    long long featherCards = cardsFor(feathers->triangleBudget, perFeather);
    std::vector<std::pair<std::string, ParamValue>> params;
    const auto whole = [](int32_t v) { return ParamValue(static_cast<long long>(v)); };
    if (target == "feathers") {
        if (triangleBudget)
            featherCards = cardsFor(*triangleBudget, perFeather);
        params = {{"featherSegments", whole(feathers->featherSegments)},
                  {"featherSpine", ParamValue(feathers->featherSpine)},
                  {"featherMinLength", ParamValue(feathers->featherMinLength)},
                  {"variations", whole(feathers->variations)},
                  {"atlasSize", whole(feathers->atlasSize)},
                  {"maxCards", ParamValue(featherCards)}};
        return params;
    }
    // The first factor is widened so the product is computed in long long. "hero" needs 10 x 3 x 2
    // = 60 triangles a card, so its own budget of 50000 allows 833.
    long long cards = cardsFor(triangleBudget.value_or(hair->triangleBudget),
                               static_cast<long long>(hair->segments) * hair->widthSegments * 2);
    params = {{"widthScale", ParamValue(hair->widthScale)},
              {"cardsPerClump", whole(hair->cardsPerClump)},
              {"layers", whole(hair->layers)},
              {"flyawayCards", whole(hair->flyawayCards)},
              {"ruffle", ParamValue(hair->ruffle)},
              {"segments", whole(hair->segments)},
              {"widthSegments", whole(hair->widthSegments)},
              {"curvature", ParamValue(hair->curvature)},
              {"variations", whole(hair->variations)},
              {"atlasSize", whole(hair->atlasSize)}};
    // Both kinds share one node, so variations and atlasSize stay those of the hair row and only
    // the feather-specific settings are added. With the "hero" budgets the cap becomes 833 + 1250
    // = 2083, which is why maxCards is appended after this.
    if (target == "both") {
        params.emplace_back("featherSegments", whole(feathers->featherSegments));
        params.emplace_back("featherSpine", ParamValue(feathers->featherSpine));
        params.emplace_back("featherMinLength", ParamValue(feathers->featherMinLength));
        cards += featherCards;
    }
    params.emplace_back("maxCards", ParamValue(cards));
    return params;
}

} // namespace velloran
