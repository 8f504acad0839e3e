#pragma once

#include <memory>

namespace velloran {

struct GuideSet;
class StrandSet;

// A strand per guide, in order: its id, points and root, widths of 1, and a float channel per
// guide attribute name (0 where a guide lacks the attribute, and on all points of a guide whose
// point attribute is not one value per point).
std::shared_ptr<const StrandSet> strandsFromGuides(const GuideSet& guides);

// A guide per strand, in order: its id, points and root, an attribute per per-strand channel
// and a point attribute per per-point channel. With onlyPreview, strands whose "_preview" value
// is below 0.5 are left out; "_preview" never becomes an attribute.
std::shared_ptr<const GuideSet> guidesFromStrands(const StrandSet& strands, bool onlyPreview);

} // namespace velloran
