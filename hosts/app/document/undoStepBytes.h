#pragma once

#include <cstdint>

namespace velloran::app {

struct UndoStep;

// The memory one undo step holds: the record, its JSON values and texts, and its stroke's
// section texts and texels. An estimate that follows the real size, for bounding the history.
uint64_t undoStepBytes(const UndoStep& step);

} // namespace velloran::app
