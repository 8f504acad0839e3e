#pragma once

#include <memory>
#include <string>

namespace velloran {
struct CardMesh;
}

namespace velloran::app {

struct Surface;

// The cards as the drawable surface "cards": each quad (a, b, c, d) becomes the triangles
// (a, b, c) and (a, c, d); a corner takes its vertex's normal when the cards hold one per
// position, else (0, 1, 0), and its vertex's u and v only when they hold both per position.
// The material is white, not metallic, specular 0.3, cut out below alpha 0.5, coloured by the
// texture image, of the roughness given. Quad indices must name positions: ScalpMesh's
// std::out_of_range otherwise.
std::shared_ptr<const Surface> cardsSurface(const CardMesh& cards, const std::string& texture,
                                            float roughness);

} // namespace velloran::app
