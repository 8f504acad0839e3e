#pragma once

#include "expression/ExpressionMap.h"
#include "graph/ScalarField.h"

#include <memory>
#include <vector>

namespace velloran {

struct GuideSet;
struct MapRef;
class ScalpMesh;

namespace detail {

// A groom map an expression reads by name: one resolved field per channel (red, green, blue,
// alpha, luminance), keeping the scalp and guides alive.
class FieldMap final : public ExpressionMap {
public:
    // Throws the fields' GraphError, whose text names the parameter map.
    FieldMap(const MapRef& map, std::shared_ptr<const ScalpMesh> scalp,
             std::shared_ptr<const GuideSet> guides);

    // The channel clamped to 0 to 4, read at the root location on the scalp.
    float value(const StrandRoot& location, int channel) const override;

private:
    std::shared_ptr<const ScalpMesh> scalp_;
    std::shared_ptr<const GuideSet> guides_;
    std::vector<ScalarField> channels_;
};

} // namespace detail
} // namespace velloran
