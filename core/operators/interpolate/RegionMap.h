#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <memory>
#include <string>

namespace velloran {

struct EvalContext;
class ScalpMesh;
class Texture;

// The paint a regionMap names: a texture map or image file laid over the scalp's UVs, or a
// corner colour set of the scalp (a vertex map or a colour set of that name).
class RegionMap {
public:
    // Finds the paint, in this order: the "maps" catalogue entry, a colour set of the scalp, an
    // image file of that name. Throws GraphError "Interpolate: regionMap '<name>': " and what is
    // wrong: no scalp, no image yet, no UVs, a vertex map of another scalp, a guide layer, or no
    // such map; or the image's read error.
    RegionMap(const EvalContext& context, const std::string& name,
              std::shared_ptr<const ScalpMesh> scalp);

    // The red, green and blue at a location on the scalp; false (colour unchanged) off it.
    bool colorAt(const StrandRoot& root, Vec3f& colour) const;

    const std::shared_ptr<const ScalpMesh>& scalp() const { return scalp_; }
    const std::shared_ptr<const Texture>& texture() const { return texture_; }
    const std::string& colorSet() const { return colorSet_; }

private:
    std::shared_ptr<const ScalpMesh> scalp_;
    std::shared_ptr<const Texture> texture_;
    std::string colorSet_;
};

} // namespace velloran
