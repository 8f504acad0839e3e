#pragma once

#include "strands/CardMesh.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct CardsSettings;
struct FeatherStrip;

// The feather cards of a strand set, in the order of their feathers: a strip along the shaft
// for a vaned feather (folded with featherSpine), a cross of crossCount (2 to 6) flat cards for a
// down feather. Feathers shorter than featherMinLength of the longest make no card, and under
// maxCards the shortest go first (the last one stays). With variations above 0 alike feathers
// share a texture (vaned and down feathers apart), some mirrored; textureOwner counts from the
// list's first card. Every feather strand is marked in `taken`, carded or not.
std::vector<CardMesh::Card> buildFeatherCards(const StrandSet& strands, const ScalpMesh* scalp,
                                              const CardsSettings& settings,
                                              std::vector<uint8_t>& taken);

// The values that tell alike feathers: length, the vanes' reach at 8 stations (the negative
// vane's only for a vaned feather; the two trade places when `flipped`), vane asymmetry, barb
// angles and mean colour. 23 values for a vaned strip, 15 for a down one.
std::vector<float> featherFeatures(const FeatherStrip& strip, bool flipped, const Vec3f& color);

// (sum of extentPositive - sum of extentNegative) / their total over the stations, in [-1, 1];
// 0 when the total is not above 0.
float vaneAsymmetry(const FeatherStrip& strip);

} // namespace velloran
