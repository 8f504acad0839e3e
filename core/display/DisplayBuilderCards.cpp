/*
 * Rebuilds the card layer when the cards' version or a setting that affects their mesh changes,
 * and updates its tint on every call.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/cardStrandsColor.h"
#include "display/cardsDisplayMesh.h"
#include "display/detail/strokeMode.h"
#include "strands/hash.h"

namespace velloran {

namespace {

constexpr uint32_t cardsGroup = 6;
constexpr uint32_t cardsLayer = 14;

} // namespace

void DisplayBuilder::buildCardLayer(const DisplayInputs& inputs, const DisplaySettings& settings) {
    // Flat cards in the strands' colour: the theme's tan, lit and tone-mapped by look-dev, drew
    // them white.
    frame_.layers[cardsLayer].color =
        inputs.cards ? cardStrandsColor(*inputs.cards, settings.cardColor) : settings.cardColor;
    const bool strokeHides = detail::hiddenByStroke(inputs, settings);
    // The option counts only while cards are shown, so switching it while they are hidden rebuilds
    // nothing: shown with the option gives 2 + 4 = 6, hidden gives 0 either way.
    const uint64_t bits = (strokeHides ? 1u : 0u) | (settings.showCards ? 2u : 0u) |
                          (settings.showCards && settings.cardOption ? 4u : 0u);
    // The cards enter the key only through cardsVersion, so changed cards need a new version to be
    // redrawn.
    if (!groupChanged(cardsGroup, hashCombine(hashMix(inputs.cardsVersion), bits)))
        return;
    // Stays empty when the cards are hidden or absent, and storing it clears the layer.
    DisplayGeometry cards;
    if (inputs.cards && settings.showCards && !strokeHides)
        cards = cardsDisplayMesh(*inputs.cards, settings.cardOption);
    storeLayer(cardsLayer, std::move(cards));
}

} // namespace velloran
