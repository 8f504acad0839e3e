#pragma once

namespace velloran {

class StrandSet;

// Fills in, inside joined = a followed by b, the look channels one side lacks and the other
// has: "melanin" 0.35 and "melaninRedness" 0.2; the per-strand colour from the side's own
// melanin (redness 0.2 without one) or defaultHairColor; the per-point colour from the side's
// per-strand colour, else the same. Other one-sided channels keep their declared default.
void carryLookChannels(const StrandSet& a, const StrandSet& b, StrandSet& joined);

} // namespace velloran
