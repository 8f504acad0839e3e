#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class StrandSet;
struct IncrementalInput;

// Whether the caller may take arrays out of `previous`: the record hands its previous output
// over, that output is `previous`, and nothing holds it but the record and the caller (or only
// the record, when `previous` is the record's own pointer).
bool mayTakeOver(const IncrementalInput& record, const std::shared_ptr<const StrandSet>& previous);

// Gives `target` writable points holding previous's: previous's array is moved over when
// mayTakeOver allows it and nothing else shares the array, else copied. Returns the points.
// A caller that then writes every point of some strands (ascending) may list them: a copy
// leaves them out.
std::vector<Vec3f>& takeOrCopyPoints(StrandSet& target,
                                     const std::shared_ptr<const StrandSet>& previous,
                                     const IncrementalInput& record,
                                     const std::vector<uint32_t>* rewritten = nullptr);

// The same for the widths.
std::vector<float>& takeOrCopyWidths(StrandSet& target,
                                     const std::shared_ptr<const StrandSet>& previous,
                                     const IncrementalInput& record,
                                     const std::vector<uint32_t>* rewritten = nullptr);

// A new set equal to `strands`, sharing every array with it but the points and widths, which
// are private to the new set: moved out of `strands` under the rule of takeOrCopyPoints, else
// copied.
std::shared_ptr<StrandSet> writableCopy(const std::shared_ptr<const StrandSet>& strands,
                                        const IncrementalInput& record);

} // namespace velloran
