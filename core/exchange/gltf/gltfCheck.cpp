#include "exchange/gltf/gltfCheck.h"

#include <stdexcept>

namespace velloran {

void gltfCheck(bool condition, const std::string& message) {
    if (!condition)
        throw std::invalid_argument("glTF: " + message);
}

} // namespace velloran
