#pragma once

#include <cstdint>
#include <string>

namespace velloran {

class StrandSet;

// The per-strand channel's values when the set has it with one value per strand, else null.
const float* strandValues(const StrandSet& strands, const std::string& name);

// The "_preview" values, or null: strands below 0.5 take no part in picking centres or axes.
inline const float* previewValues(const StrandSet& strands) {
    return strandValues(strands, "_preview");
}

// Whether strand i takes part in previews (always without a "_preview" channel).
inline bool inPreview(const float* preview, uint64_t i) { return !preview || preview[i] >= 0.5f; }

} // namespace velloran
