#pragma once

#include "cards/detail/HairCards.h"

namespace velloran::detail {

// Over a budget above 0, drops crossed companions (cards after the first of their set) until
// `budget` cards remain or none is left: cards of no braid before braid cards, fewer strands
// first, the list order on ties. A set's first card always stays. The rest keep their order.
void cutCrossedCompanions(HairCards& hair, int budget);

} // namespace velloran::detail
