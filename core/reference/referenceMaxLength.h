#pragma once

namespace velloran {

struct GuidesFromReferenceOptions;

// The longest guide to trace: the maxLength option when above 0; below 0 its magnitude times
// the photos' edge length when there is one; else the photos' hair length, doubled for short
// hair (scalp size S / 7 above 1.2 times it) or times 1.2, clamped to [0.02 S, S]; S without
// any hair length.
float referenceMaxLength(const GuidesFromReferenceOptions& options, float scalpSize,
                         float edgeLength, float hairLength);

} // namespace velloran
