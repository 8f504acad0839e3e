/*
 * Turns a failed condition into an exception, building the message string only then.
 */
#include "exchange/gltf/gltfCheck.h"

#include <stdexcept>
#include <string>

namespace velloran {

void gltfCheck(bool condition, std::string_view message) {
    if (!condition)
        throw std::invalid_argument("glTF: " + std::string(message));
}

} // namespace velloran
