#pragma once

#include "exchange/gltf/GltfBuffer.h"
#include "exchange/gltf/GltfScene.h"

namespace velloran {

// Checks the scene value by value and returns its glTF 2.0 document, appending every vertex
// array and index list (and, with embedImages, every PNG) to the buffer, whose views become
// "bufferViews"; the caller adds "buffers". The buffer ends padded to a multiple of 4 bytes.
// Throws the first failing check through gltfCheck; the buffer is then the caller's to drop.
nlohmann::json gltfJson(const GltfScene& scene, GltfBuffer& buffer, bool embedImages);

} // namespace velloran
