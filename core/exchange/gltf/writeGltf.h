#pragma once

#include "exchange/gltf/GltfBuffer.h"
#include "exchange/gltf/GltfScene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// A .glb in memory as the three byte runs that follow each other in the file: the file header,
// the JSON chunk header and the space-padded JSON text; the BIN chunk header (empty with an
// empty buffer); the buffer, the BIN chunk's data.
struct GlbParts {
    std::vector<uint8_t> head;
    std::vector<uint8_t> binHeader;
    GltfBuffer buffer;
};

// The scene laid out as a .glb with its images embedded; writes nothing. Throws gltfJson's
// checks, "glTF: the file would be over 4 GB", or the JSON library's error for text that is not
// UTF-8.
GlbParts writeGlb(const GltfScene& scene);

// The whole .glb joined into one vector; writeGlb's errors.
std::vector<uint8_t> glbBytes(const GltfScene& scene);

// Writes the scene to target (UTF-8) and returns the files written, the target first: one .glb
// when glb is set, else the .gltf text with its stem's .bin and one PNG per texture beside it
// (stem + "_" + fileSafeName(texture name) + ".png"), named in the document by percent-encoded
// relative URIs. Every check and the serialisation come before any file is touched; every file
// is written to a temporary first and the files are moved onto their names only when all are
// written, the .gltf last, so a failed write keeps every old file. Throws writeGlb's errors,
// std::runtime_error "can't write " + a temporary path, or "cannot replace '...': ...".
std::vector<std::string> writeGltf(const std::string& target, const GltfScene& scene, bool glb);

namespace detail {

// The .glb's length from its padded JSON text and buffer lengths; throws "glTF: the file would
// be over 4 GB" beyond 4294967295 bytes.
uint32_t glbFileLength(uint64_t jsonLength, uint64_t bufferLength);

} // namespace detail
} // namespace velloran
