#pragma once

#include "strands/CardMesh.h"

#include <cstddef>
#include <vector>

namespace velloran {

class StrandSet;
struct CardShadingTable;
struct StrandShading;

// Values per card that say how alike two cards look: length, width, where their strands lie on
// them (6 rows by 4 columns) and their mean colour.
inline constexpr std::size_t kCardTextureFeatures = 29;

// Lets alike cards share one texture: every card's textureOwner and mirrored are reset, then,
// when 0 < variations < the card count, the cards are clustered into at most `variations`
// groups by their features; in each group the card nearest the group's mean owns the texture
// and the others (textureOwner = its index) alternate mirrored, not mirrored, ... in list order
// when `mirror` is on. A card reads its own strand set, else `strands`. Strand indices must be
// valid in the set a card reads.
void shareCardTextures(std::vector<CardMesh::Card>& cards, const StrandSet* strands, int variations,
                       bool mirror);

// The card's kCardTextureFeatures values from its strands in `source`, coloured by `shading`
// (the shading of that set): twice the logs of its length and width, the shares of its sampled
// strand points in each cell of the card scaled by 3 sqrt(24), and 4 times their mean colour.
std::vector<float> cardTextureFeatures(const CardMesh::Card& card, const StrandSet& source,
                                       const StrandShading& shading);

// cardTextureFeatures of every card into `features` (one entry per card, sized by the caller),
// 256 cards per task; a card without any strand source gets zeros.
void cardTextureFeaturesInParallel(const std::vector<CardMesh::Card>& cards,
                                   const StrandSet* strands, const CardShadingTable& table,
                                   std::vector<std::vector<float>>& features);

} // namespace velloran
