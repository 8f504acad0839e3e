#pragma once

#include <memory>
#include <vector>

namespace velloran {

struct FeatherLayer;
struct PlumeFeather;

// The layers with each moved feather's rachis samples turned with it. A layer without samples
// is handed on as the same record; one with samples is copied. Throws GraphError when a
// layer's feather id would pass what a float channel holds exactly.
std::vector<std::shared_ptr<const FeatherLayer>>
rewriteFeatherLayers(const std::vector<std::shared_ptr<const FeatherLayer>>& layers,
                     const std::vector<PlumeFeather>& feathers);

} // namespace velloran
