#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

struct Binding;

// The strands an incremental evaluation must shape again, ascending: every strand of a chunk
// the cached binding lacks; in a chunk rebuilt since, the strands whose entries changed; in a
// chunk shared with it, the bound strands with an entry on a changed guide (one flag per guide).
std::vector<uint32_t> changedStrands(const Binding& binding, const Binding& cached,
                                     std::span<const uint8_t> guideChanged);

} // namespace velloran
