/*
 * Fetches a field input a node cannot do without; the index is checked before the access, so a
 * short input list ends in the same GraphError as a port without a field.
 */
#include "fields/requireFieldInput.h"

#include "graph/FieldValue.h"
#include "graph/GraphError.h"

namespace velloran {

std::shared_ptr<const FieldValue> requireFieldInput(const std::vector<PortValue>& inputs,
                                                    std::size_t index, const std::string& node,
                                                    const std::string& port) {
    std::shared_ptr<const FieldValue> field =
        index < inputs.size() ? sharedInput<FieldValue>(inputs[index]) : nullptr;
    if (!field)
        throw GraphError(node + ": connect a field to '" + port + "'");
    return field;
}

} // namespace velloran
