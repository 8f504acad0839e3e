/*
 * Builds the material's extras as a JSON value and returns it as text, which the glTF writer later
 * parses again and requires to be an object.
 */
#include "exchange/gltf/cardsMaterialExtras.h"

#include <nlohmann/json.hpp>

namespace velloran {

std::string cardsMaterialExtras(const GltfSceneOptions& options, const std::string& kind) {
    const nlohmann::json channels = {
        {"baseColor", "RGB: the strands' color (sRGB); A: coverage (opacity, cut at alphaCutoff)"},
        {"orm", "R: ambient occlusion (1 open); G, B: 1 (the roughness and metallic factors apply "
                "as they are)"},
        {"tint", "_TINT (vertex attribute, linear RGB, 0..2, 1 none): each card's own strands' "
                 "color over its shared texture's; multiply baseColor's RGB by it"}};
    const nlohmann::json hairLook = {{"roughness", double(options.roughness)},
                                     {"specular", double(options.specular)}};
    const nlohmann::json extras = {
        {"velloran", {{"channels", channels}, {"hairLook", hairLook}, {"kind", kind}}}};
    // An indent of -1 gives a single line. The strict handler throws on text that is not valid
    // UTF-8, which can only come from kind, as the other strings are literals.
    return extras.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

} // namespace velloran
