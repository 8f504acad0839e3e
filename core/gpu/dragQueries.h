#pragma once

#include "gpu/DragValues.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velloran {
struct GraphDocument;
class ParamSet;
} // namespace velloran

namespace velloran::gpu {

// The param is an exposed port connected to a node of type "Control".
bool fedByControl(const GraphDocument& doc, uint32_t node, const std::string& param);

// The node's affect is partial or fed through its port.
bool affectInUse(const GraphDocument& doc, uint32_t node);

// The param holds a map or a field is bound to it (the read is logged).
bool isMappedParam(const ParamSet& params, const std::string& param);

// The value dragged for the node's param, or null.
const DragValue* findDragValue(const GraphDocument& doc, const DragValues& values, uint32_t node,
                               const std::string& param);

// The number dragged for the node's param; none for another kind of value.
std::optional<double> findDragNumber(const GraphDocument& doc, const DragValues& values,
                                     uint32_t node, const std::string& param);

} // namespace velloran::gpu
