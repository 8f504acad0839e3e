#pragma once

#include <cstdint>

namespace velloran {

// Where a card comes from: the request handed to the strip builder and the bookkeeping the card
// builder keeps beside each hair card.
struct CardOrigin {
    int32_t group = -1; // strand group (clump); -1 for braid and flyaway cards
    int32_t layer = 0;  // depth layer of the sub-group, 0 innermost; -1 for braids and flyaways
    int32_t set = -1;   // cards of one strip-builder call form a set; -1 until numbered
    int32_t indexInSet = 0;
    // 0: the strip builder decides how many crossed cards to make; 1 or more: it makes only card
    // `indexInSet` of a cross of this many.
    int32_t setSize = 0;
    int32_t ordinal = 0; // among the clump's sub-groups; odd ordinals are ruffled inward
    bool multi = false;  // the clump was split into two or more sub-groups
    bool flyaway = false;
    int32_t braid = -1;     // lower 32 bits of the braid id, -1 for other cards
    int32_t crossCount = 0; // braid requests: crossed cards wanted
};

} // namespace velloran
