/*
 * Adds up an undo step's size: the record once, then what its JSON values and texts hold on the
 * heap, then its stroke if it has one.
 */
#include "app/document/undoStepBytes.h"

#include "app/document/UndoStep.h"
#include "app/document/detail/jsonHeapBytes.h"
#include "brush/StrokeEdit.h"

namespace velloran::app {

uint64_t undoStepBytes(const UndoStep& step) {
    uint64_t bytes = sizeof(UndoStep) + detail::jsonHeapBytes(step.before) +
                     detail::jsonHeapBytes(step.after) + detail::jsonHeapBytes(step.graphBefore) +
                     detail::jsonHeapBytes(step.graphAfter);
    for (const std::string* text : {&step.node, &step.param, &step.label})
        bytes += detail::textHeapBytes(*text);
    // The stroke is held by pointer, so sizeof(UndoStep) leaves out the StrokeEdit object and it
    // is added here.
    return step.stroke ? bytes + sizeof(StrokeEdit) + step.stroke->byteSize() : bytes;
}

} // namespace velloran::app
